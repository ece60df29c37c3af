// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace storage {

// The text without blanks and control characters (codes 0 to 32) at either end: how names, file names and
// addresses from the files and the fields are cleaned before use.
QString trimmedText(QStringView text);

} // namespace storage
