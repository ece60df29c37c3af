// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/BestiarySettings.h"

#include "storage/IniFile.h"
#include "storage/Keys.h"
#include "storage/Paths.h"
#include "storage/Text.h"

namespace board {

// Each read passes its own fallback, so a board file without these keys yields the default name,
// separator and columns.
BestiarySettings BestiarySettings::fromBoardFile(const storage::IniFile& boardFile)
{
    namespace k = storage::keys;
    const QString& section = k::CsvSection;
    BestiarySettings s;
    s.csvFilename = storage::trimmedText(boardFile.readString(section, k::CsvFilename, k::DefaultCsvFilename));
    s.checkMonster = boardFile.readString(section, k::CheckMonster, QString());
    s.checkMonsterCol = boardFile.readInteger(section, k::CheckMonsterCol, 0);

    // The separator is the first character of "Trenner"; an empty value keeps the usual ";" rather than
    // splitting nothing.
    const QString trenner = boardFile.readString(section, k::Trenner, QStringLiteral(";"));
    // Separator text ",;" gives ",". A character outside the Basic Multilingual Plane takes two
    // UTF-16 units, so both are kept; half a surrogate pair would match no text.
    if (!trenner.isEmpty()) {
        const qsizetype length = trenner.at(0).isHighSurrogate() && trenner.size() > 1 ? 2 : 1;
        s.separator = trenner.left(length);
    }

    // The name is read apart because Values lists only the numeric fields. fieldOf() shifts those
    // by one: value 0 goes to columns[1], leaving columns[0] to the name.
    s.columns[NameField] = boardFile.readInteger(section, Name.bestiaryKey.toString(), Name.defaultColumn);
    for (const ValueFacts& value : Values)
        s.columns[fieldOf(value.value)] =
            boardFile.readInteger(section, value.bestiaryKey.toString(), value.defaultColumn);
    return s;
}

std::optional<QString> bestiaryRelativePath(QStringView csvFilename)
{
    // fromBoardFile() has trimmed its name already; trimming again changes nothing there and lets
    // a raw value give the same path.
    return storage::relativePathInFolder(storage::trimmedText(csvFilename));
}

} // namespace board
