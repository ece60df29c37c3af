// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/board/Combatant.h"
#include "storage/Keys.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace storage {
class IniFile;
}

namespace board {

// How a board reads its bestiary: the file name and the column layout from section "CSV Reading Defaults".
struct BestiarySettings {
    // Column indexes of the eight creature fields: the name's, then the values' in the order of board::Values.
    static constexpr std::size_t NameField = 0;
    static constexpr std::size_t FirstValueField = 1;
    static constexpr std::size_t FieldCount = 1 + ValueCount;
    static constexpr std::size_t fieldOf(Value value) { return FirstValueField + static_cast<std::size_t>(value); }

    QString csvFilename = storage::keys::DefaultCsvFilename; // trimmed of characters 0-32
    QString checkMonster;                                    // as stored; compared trimmed, ASCII upper case
    int checkMonsterCol = 0;
    QString separator = QStringLiteral(";"); // one character (a whole code point)
    std::array<int, FieldCount> columns = defaultColumns();

    static constexpr std::array<int, FieldCount> defaultColumns()
    {
        std::array<int, FieldCount> columns{};
        columns[NameField] = board::Name.defaultColumn;
        for (const ValueFacts& value : Values)
            columns[fieldOf(value.value)] = value.defaultColumn;
        return columns;
    }

    bool operator==(const BestiarySettings&) const = default;

    // Reads the settings from a board file, each with its default.
    static BestiarySettings fromBoardFile(const storage::IniFile& boardFile);
};

// The bestiary file that a "CSV Filename" value names, as a path relative to the folder csv with "/" between its
// parts: the value trimmed of characters 0-32 at both ends, then storage::relativePathInFolder. "" when it names
// the folder csv itself (an empty value, "."), nullopt when it would lead out of csv. The bestiary reader and the
// download both take the file from here, so they always mean the same file.
std::optional<QString> bestiaryRelativePath(QStringView csvFilename);

} // namespace board
