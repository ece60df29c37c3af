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
    for (const QString& column :
         {ColName, ColLebenskraft, ColAbwehr, ColSchlagen, ColSchiessen, ColInitiative, ColZauber, ColZielzauber})
        file.writeInteger(CsvSection, column, 0);
}

void createBoardFile(const QString& path)
{
    // Built in memory first: key by key on the disk, a full disk could leave half a template behind.
    IniFile file;
    writeBoardTemplate(file);
    file.saveAs(path);
}

} // namespace storage
