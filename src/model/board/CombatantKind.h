// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <array>
#include <cstddef>

// The three kinds of combatant and the one home of the facts about them: the rows of the board that hold them,
// the name the board file's colour keys and the setup window's labels give them ("Background NPC", "Background
// Color NPC"), the design colour of their panels, which is the colour scheme's default, and the word a screen
// reader says for them ("NSC 3, Initiative", "Fett NSC"). The colour scheme, the setup window and the names for
// screen readers all read them from here, in this order.
namespace board {

enum class CombatantKind { Player, Npc, Monster };
inline constexpr std::size_t KindCount = 3;

struct KindFacts {
    CombatantKind kind;
    int firstRow; // the rows of the board that hold this kind
    int lastRow;
    QStringView name;      // as the colour keys of the board file and the setup window spell it
    int defaultBackground; // colour value (red + 256 * green + 65536 * blue) of the panels' design
    QStringView word;      // what a screen reader calls one of them, a word of the design (German)
};

inline constexpr std::array<KindFacts, KindCount> Kinds = {{
    {CombatantKind::Player, 1, 1, u"Player", 7790271, u"Spieler"},   // light green
    {CombatantKind::Npc, 2, 2, u"NPC", 16759413, u"NSC"},            // light blue
    {CombatantKind::Monster, 3, 4, u"Monster", 9812223, u"Monster"}, // light red
}};

constexpr const KindFacts& facts(CombatantKind kind)
{
    return Kinds[static_cast<std::size_t>(kind)];
}

// The kind of combatant that row holds.
constexpr CombatantKind kindOfRow(int row)
{
    for (const KindFacts& kind : Kinds)
        if (row <= kind.lastRow)
            return kind.kind;
    return Kinds.back().kind;
}

constexpr int defaultBackground(CombatantKind kind)
{
    return facts(kind).defaultBackground;
}

// The table lists the kinds in the order of the enumeration, which indexes it, and their rows one after another
// from the first.
static_assert([] {
    int row = 1;
    for (std::size_t i = 0; i < KindCount; ++i) {
        if (static_cast<std::size_t>(Kinds[i].kind) != i || Kinds[i].firstRow != row || Kinds[i].lastRow < row)
            return false;
        row = Kinds[i].lastRow + 1;
    }
    return true;
}());

} // namespace board
