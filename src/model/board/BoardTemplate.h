// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace storage {
class IniFile;
}

namespace board {

// Writes the template of a new board file into file, key by key in the template's order.
void writeBoardTemplate(storage::IniFile& file);

// Creates the board file at path from the template, written to the disk at once as a whole (never a partial or
// empty file); a missing folder on the path is created. Throws storage::IoError naming path when it cannot be written.
void createBoardFile(const QString& path);

} // namespace board
