// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/board/BoardLayout.h"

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

// The kinds of combatant and their default backgrounds are the board's design (board/CombatantKind.h), as are
// the colour values and the default font colour (board/BoardLayout.h).
inline constexpr bool DefaultBold = false;

// The keys of one kind in section "Colors", named after the kind: "Background NPC", "Font NPC", "Font NPC Bold".
QString backgroundKey(board::CombatantKind kind);
QString fontKey(board::CombatantKind kind);
QString boldKey(board::CombatantKind kind);

// The three settings of one kind, each read with its default: a missing or non-numeric colour gives the
// default, the bold flag is set exactly when its value starts with "1".
struct KindScheme {
    QColor background;
    QColor font;
    bool bold = DefaultBold;
};

// Reads background colour, font colour and bold flag of kind, in that order.
KindScheme readKindScheme(const storage::IniFile& boardFile, board::CombatantKind kind);

// The twenty custom colours the colour chooser offers, in their order (black, maroon, green, olive, ...).
QList<QColor> presetCustomColors();

} // namespace appearance
