#pragma once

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
    // Column indexes of the eight creature fields, in TCharacter order.
    enum Field { Name, HP, PA, S1, S2, INI, Zauber, ZielZauber, FieldCount };

    QString csvFilename = storage::keys::DefaultCsvFilename; // trimmed of characters 0-32
    QString checkMonster;                                    // as stored; compared trimmed, ASCII upper case
    int checkMonsterCol = 0;
    QString separator = QStringLiteral(";"); // one character (a whole code point)
    std::array<int, FieldCount> columns{1, 2, 3, 4, 5, 6, 7, 8};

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
