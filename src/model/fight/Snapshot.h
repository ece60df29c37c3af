// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/board/BoardLayout.h"
#include "model/fight/FightLog.h"
#include "storage/Message.h"

#include <QList>
#include <QString>

#include <array>
#include <cstddef>

// The fight on a board as plain values: what its 24 panels show, the conditions on them, whose turn it is, who has
// acted and who waits, and the fight's log. The fight file, undo and the turn order all work on these.
namespace fight {

inline constexpr int PanelCount = board::RowCount * board::ColumnCount;

// A condition on a combatant ("Vergiftet", "Betäubt"): until it is removed, or for a number of turns of one panel
// (its own, or another's, such as the caster's), ending at the start or at the end of that panel's turn.
//
// Turns are counted by the fight's turn steps: every step that passes the turn on has a number (Progress::step),
// and a condition notes the steps at which it counted down, so that a step back counts up again exactly.
struct Condition {
    enum class Ending { Start, End };

    QString text;
    int turns = 0;  // 0: until removed
    int clock = -1; // the panel whose turns count (for turns > 0)
    Ending ending = Ending::End;
    bool hidden = false; // kept from the players
    int id = 0;          // tells the conditions of a fight apart
    int given = 0;       // the step of the turn it was given in (0: before the first turn)
    QList<int> counted;  // the steps at which it counted down
    int ended = 0;       // the step at which its last turn ran out; 0 while it runs

    bool isRunning() const { return ended == 0; }
    // Turns still to run, for a condition with a number of turns.
    int turnsLeft() const { return turns - int(counted.size()); }

    friend bool operator==(const Condition&, const Condition&) = default;
};

// What one panel shows. A player's panel: the name field and the seven value fields as typed. An NPC's or a
// monster's: the creature picked in its box (its name as the box shows it and its entry, 0 for the blank entry)
// and the seven value fields. Beside them, the conditions on the combatant.
struct Panel {
    QString name;
    int entry = 0; // creature panels only
    std::array<QString, board::ValueCount> values;
    QList<Condition> conditions; // in the order given; those that ran out stay for a step back

    const QString& value(board::Value value) const { return values[static_cast<std::size_t>(value)]; }
    QString& value(board::Value value) { return values[static_cast<std::size_t>(value)]; }
    // A panel with a name takes part in the fight.
    bool hasName() const;
    // What the panel's controls show (name, creature, values) taken from shown; the rest stays.
    void takeShown(const Panel& shown);
    bool showsAs(const Panel& shown) const;
    // The conditions that still run.
    QList<Condition> runningConditions() const;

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

// Where a fight stands beyond whose turn it is. The turn steps number: each step that passes the turn on counts one
// up, and a step back one down. Panels that have acted this round look quieter; panels that wait have left the order
// until they act, in the order they began to wait. A panel that acts out of its turn (from waiting) leaves the
// order's place at the panel whose turn it cut into (anchor). Every step forward keeps what it left behind (trail),
// so that a step back puts it back exactly, however the order has changed since.
struct Progress {
    int step = 0;
    quint32 acted = 0; // a bit per panel
    QList<int> waiting;
    int anchor = -1;

    struct Frame {
        int round = 0;
        int panel = -1;
        int step = 0;
        quint32 acted = 0;
        QList<int> waiting;
        int anchor = -1;
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    QList<Frame> trail;

    bool hasActed(int panel) const { return (acted >> panel) & 1U; }
    bool isWaiting(int panel) const { return waiting.contains(panel); }

    friend bool operator==(const Progress&, const Progress&) = default;
};

struct Snapshot {
    std::array<Panel, PanelCount> panels;
    Turn turn;
    Progress progress;
    Log log;

    // Panels are numbered row by row: row 1 holds 0 to 5, row 4 holds 18 to 23.
    static constexpr int indexOf(int row, int column) { return (row - 1) * board::ColumnCount + (column - 1); }
    static constexpr int rowOf(int index) { return index / board::ColumnCount + 1; }
    static constexpr int columnOf(int index) { return index % board::ColumnCount + 1; }

    Panel& at(int row, int column) { return panels[static_cast<std::size_t>(indexOf(row, column))]; }
    const Panel& at(int row, int column) const { return panels[static_cast<std::size_t>(indexOf(row, column))]; }

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// The combatant of a panel as every list, the log, a screen reader and the players name it: its name, which tells
// it apart from other copies of the same creature.
QString combatantName(const Snapshot& fight, int panel);

// A running condition of the combatant in panel holder as a reader sees it: its text and, with a number of turns,
// how many are left (and whose, when they are another panel's).
storage::Message describeCondition(const Condition& condition, int holder, const Snapshot& fight);

} // namespace fight
