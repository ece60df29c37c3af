// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardTemplate.h"

#include "model/board/Combatant.h"
#include "storage/IniFile.h"
#include "storage/Keys.h"

namespace board {

void writeBoardTemplate(storage::IniFile& file)
{
    using namespace storage::keys;
    file.writeString(CsvSection, HttpUrl, QString());
    file.writeInteger(CsvSection, UseHttps, 0);
    file.writeString(CsvSection, CsvFilename, QString());
    file.writeInteger(CsvSection, CheckMonsterCol, 0);
    file.writeString(CsvSection, Trenner, QStringLiteral(";"));
    // The columns of the name and the seven values, each 0.
    file.writeInteger(CsvSection, Name.bestiaryKey.toString(), 0);
    for (const ValueFacts& value : Values)
        file.writeInteger(CsvSection, value.bestiaryKey.toString(), 0);
}

void createBoardFile(const QString& path)
{
    // Built in memory first: key by key on the disk, a full disk could leave half a template behind.
    storage::IniFile file;
    writeBoardTemplate(file);
    file.saveAs(path);
}

} // namespace board
