// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/board/Combatant.h"
#include "model/board/CombatantKind.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

#include <array>

// The fixed design of the board window. The window builds its 24 panels in loops from these tables, and every
// handler finds a panel's controls by the names built here. The colour scheme takes its control names and colour
// values from here too, and the kinds of combatant each row holds from CombatantKind.h. No widgets: plain values
// only.
namespace board {

inline constexpr int RowCount = 4;
inline constexpr int ColumnCount = 6;
// Row 1 holds the players, row 2 the NPCs, rows 3 and 4 the monsters (CombatantKind.h).
inline constexpr int PlayerRow = facts(CombatantKind::Player).firstRow;
inline constexpr int NpcRow = facts(CombatantKind::Npc).firstRow;
static_assert(Kinds.back().lastRow == RowCount);

inline constexpr QSize ClientSize(878, 687);

// Panels: 145 x 170, one pixel apart across, at fixed tops down.
inline constexpr int PanelWidth = 145;
inline constexpr int PanelHeight = 170;
inline constexpr int PanelPitch = 146;
inline constexpr std::array<int, RowCount> PanelTops = {1, 173, 344, 515};

constexpr QRect panelGeometry(int row, int column)
{
    return QRect(1 + PanelPitch * (column - 1), PanelTops[row - 1], PanelWidth, PanelHeight);
}

// Colour values as stored: red + 256 * green + 65536 * blue. The design colours of the panels are the colour
// scheme's defaults (CombatantKind.h); the value fields' text is black on every panel.
inline constexpr int DefaultFontColor = 0;

// A stored colour value as a colour. Only the low 24 bits are used: the program itself stores nothing else,
// and a hand-edited value outside 0..16777215 (negative, or with a top byte) still gives some colour.
QColor colorFromValue(int value);
// The value to store for a colour (its red, green and blue; alpha is dropped).
int valueOfColor(const QColor& color);

// Controls inside a panel; positions are relative to the panel.
inline constexpr QRect NameFieldGeometry(7, 4, 133, 22);   // row 1
inline constexpr QRect CreatureBoxGeometry(7, 5, 133, 23); // rows 2 to 4
inline constexpr QRect DownArrowGeometry(26, 32, 28, 24);
inline constexpr QRect HitPointsGeometry(57, 32, 32, 23);
inline constexpr QRect UpArrowGeometry(90, 32, 28, 24);

inline constexpr int NameMaxLength = 10;
inline constexpr int CreatureBoxVisibleItems = 20;

// Hit points move within these limits with the arrows.
inline constexpr int MinHitPoints = -15;
inline constexpr int MaxHitPoints = 999;

// The six icons, each under one of the frameless value fields.
enum class Icon { Schild, Schwert, Pfeil, INI, Zauber, Zielzauber };

// One value printed over its icon: the frameless field, the icon beneath it and the icon's picture.
struct IconSlot {
    Value value;
    Icon icon;
    QRect field;          // in every panel but Panel_1_1
    QRect referenceField; // in Panel_1_1, the reference panel
    QRect iconBox;
    const char* picture; // resource of the picture that Panel_1_1's icon carries
    bool stretch;        // stretched to the box exactly, else scaled keeping its proportions
};

inline constexpr std::array<IconSlot, 6> IconSlots = {{
    {Value::PA, Icon::Schild, QRect(9, 82, 31, 18), QRect(9, 82, 31, 16), QRect(3, 66, 46, 48), ":/pictures/shield.svg",
     true},
    {Value::S1, Icon::Schwert, QRect(58, 82, 30, 18), QRect(58, 82, 30, 16), QRect(50, 66, 46, 48),
     ":/pictures/sword.svg", false},
    {Value::S2, Icon::Pfeil, QRect(105, 82, 31, 18), QRect(105, 82, 31, 16), QRect(97, 66, 46, 48),
     ":/pictures/arrow.svg", false},
    {Value::INI, Icon::INI, QRect(10, 132, 30, 18), QRect(10, 131, 30, 16), QRect(2, 116, 46, 48),
     ":/pictures/initiative.svg", false},
    {Value::Zauber, Icon::Zauber, QRect(57, 132, 30, 18), QRect(57, 131, 30, 16), QRect(50, 116, 46, 48),
     ":/pictures/spell.svg", false},
    {Value::ZielZauber, Icon::Zielzauber, QRect(103, 132, 33, 18), QRect(103, 131, 33, 16), QRect(97, 116, 46, 48),
     ":/pictures/targeted-spell.svg", false},
}};

// The numbers in the object names of the down arrows, by row and column; each up arrow is the next number.
inline constexpr std::array<std::array<int, ColumnCount>, RowCount> DownArrowNumbers = {{
    {1, 3, 5, 25, 33, 41},
    {9, 13, 19, 27, 35, 43},
    {7, 15, 21, 29, 37, 45},
    {11, 17, 23, 31, 39, 47},
}};

enum class Direction { Down, Up };

QStringView iconName(Icon icon);

// Control names: prefix, row and column in decimal.
QString panelName(int row, int column);                      // Panel_2_3
QString nameFieldName(int column);                           // Edit_Name_4 (row 1)
QString creatureBoxName(int row, int column);                // ComboBox_1_3 for row 2, column 3
QString valueFieldName(Value value, int row, int column);    // Edit_ZielZauber_3_2
QString iconName(Icon icon, int row, int column);            // Image_Zielzauber_3_2
QString arrowName(Direction direction, int row, int column); // Arrow27 (row 2, column 4, down)

} // namespace board
