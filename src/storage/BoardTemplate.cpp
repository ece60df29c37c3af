#include "storage/BoardTemplate.h"

#include "storage/IniFile.h"
#include "storage/Keys.h"

namespace storage {

void writeBoardTemplate(IniFile& file)
{
    using namespace keys;
    file.writeString(CsvSection, HttpUrl, QString());
    file.writeInteger(CsvSection, UseHttps, 0);
    file.writeString(CsvSection, CsvFilename, QString());
    file.writeInteger(CsvSection, CheckMonsterCol, 0);
    file.writeString(CsvSection, Trenner, QStringLiteral(";"));
    for (const QString& column : {ColName, ColLebenskraft, ColAbwehr, ColSchlagen, ColSchiessen, ColInitiative,
                                  ColZauber, ColZielzauber})
        file.writeInteger(CsvSection, column, 0);
}

} // namespace storage
