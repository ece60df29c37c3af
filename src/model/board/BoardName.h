// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace start {

// The board name of a name typed for a new board: the typed text without its extension. Only a "." after the
// last path separator ("/" or "\") counts, and not one that is the first character after it (or of the
// text): "Orks.ini" and "Orks.txt" give "Orks", "Ork.Lager" gives "Ork", ".hidden" stays ".hidden".
QString boardNameOf(const QString& typed);

// Whether name can be a board name, that is whether name + ".ini" is a plain file name in the board folder:
// not empty, not "." or "..", no path separator, no control character, valid Unicode, and short enough for
// the file system (including the temporary file a board file is written through).
bool isValidBoardName(const QString& name);

// The longest board file name (name + ".ini") in UTF-8 bytes that can be written.
constexpr qsizetype MaxBoardFileNameBytes = 255 - 7;

} // namespace start
