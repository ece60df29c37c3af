#pragma once

#include <QString>

namespace storage {

class IniFile;

// Writes the template of a new board file into file, key by key in the template's order.
void writeBoardTemplate(IniFile& file);

} // namespace storage
