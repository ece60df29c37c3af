#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace storage {
class IniFile;
}

// The colour scheme of a board: background colour, font colour and bold flag for each of the three kinds of
// combatant, stored in section "Colors" of the board file. No widgets here; the board window and the setup
// window turn these values into looks.
namespace appearance {

enum class CombatantKind { Player, Npc, Monster };

// Colour values as stored: red + 256 * green + 65536 * blue.
inline constexpr int DefaultPlayerBackground = 7790271;   // light green
inline constexpr int DefaultNpcBackground = 16759413;     // light blue
inline constexpr int DefaultMonsterBackground = 9812223;  // light red
inline constexpr int DefaultFontColor = 0;                 // black
inline constexpr bool DefaultBold = false;

// Row 1 holds players, row 2 NPCs, rows 3 and 4 monsters.
CombatantKind kindOfRow(int row);

// The keys of one kind in section "Colors", and its background default.
const QString& backgroundKey(CombatantKind kind);
const QString& fontKey(CombatantKind kind);
const QString& boldKey(CombatantKind kind);
int defaultBackground(CombatantKind kind);

// A stored colour value as a colour. Only the low 24 bits are used: the program itself stores nothing else,
// and a hand-edited value outside 0..16777215 (negative, or with a top byte) still gives some colour.
QColor colorFromValue(int value);
// The value to store for a colour (its red, green and blue; alpha is dropped).
int valueOfColor(const QColor& color);

// The three settings of one kind, each read with its default: a missing or non-numeric colour gives the
// default, the bold flag is set exactly when its value starts with "1".
struct KindScheme {
    QColor background;
    QColor font;
    bool bold = DefaultBold;
};

// Reads background colour, font colour and bold flag of kind, in that order.
KindScheme readKindScheme(const storage::IniFile& boardFile, CombatantKind kind);

// The twenty custom colours the colour chooser offers, in their order (black, maroon, green, olive, ...).
QList<QColor> presetCustomColors();

} // namespace appearance
