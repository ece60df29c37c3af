// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/board/BoardLayout.h"

#include <QString>

#include <array>
#include <cstddef>

// The fight on a board as plain values: what its 24 panels show and whose turn it is. The fight file, undo and
// the turn order all work on these.
namespace fight {

inline constexpr int PanelCount = board::RowCount * board::ColumnCount;

// What one panel shows. A player's panel: the name field and the seven value fields as typed. An NPC's or a
// monster's: the creature picked in its box (its name as the box shows it and its entry, 0 for the blank entry)
// and the seven value fields.
struct Panel {
    QString name;
    int entry = 0; // creature panels only
    std::array<QString, board::ValueCount> values;

    const QString& value(board::Value value) const { return values[static_cast<std::size_t>(value)]; }
    QString& value(board::Value value) { return values[static_cast<std::size_t>(value)]; }
    // A panel with a name takes part in the fight.
    bool hasName() const;

    friend bool operator==(const Panel&, const Panel&) = default;
};

// The last round a fight counts to: the turn stays in it rather than wrap, and a kept fight in a later round is
// damaged. Shown as "R" and the number in a corner of the acting panel, where four digits still fit; a round of
// a fight at the table takes minutes, so no fight comes near ten thousand of them.
inline constexpr int MaxRound = 9999;

// Whose turn it is: the round (0 while no turn is marked, 1 to MaxRound) and the panel that acts in it.
struct Turn {
    int round = 0;
    int panel = -1; // index into Snapshot::panels, -1 while no turn is marked

    bool isMarked() const { return round > 0 && panel >= 0; }
    friend bool operator==(const Turn&, const Turn&) = default;
};

struct Snapshot {
    std::array<Panel, PanelCount> panels;
    Turn turn;

    // Panels are numbered row by row: row 1 holds 0 to 5, row 4 holds 18 to 23.
    static constexpr int indexOf(int row, int column) { return (row - 1) * board::ColumnCount + (column - 1); }
    static constexpr int rowOf(int index) { return index / board::ColumnCount + 1; }
    static constexpr int columnOf(int index) { return index % board::ColumnCount + 1; }

    Panel& at(int row, int column) { return panels[static_cast<std::size_t>(indexOf(row, column))]; }
    const Panel& at(int row, int column) const { return panels[static_cast<std::size_t>(indexOf(row, column))]; }

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

} // namespace fight
