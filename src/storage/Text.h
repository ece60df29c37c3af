// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace storage {

// The text without blanks and control characters (codes 0 to 32) at either end: how names, file names and
// addresses from the files and the fields are cleaned before use.
QString trimmedText(QStringView text);

// A line break in a text: CR, LF, U+2028 (line separator) or U+2029 (paragraph separator). A CR followed by an LF
// is one line break, as the readers of the program's files take it (a board or bestiary line ends at CR, LF or CR
// LF).
bool isLineBreak(QChar c);
bool holdsLineBreak(QStringView text);
// The text on one line: each line break becomes one blank, which keeps apart the words it separated.
QString withoutLineBreaks(QStringView text);

} // namespace storage
