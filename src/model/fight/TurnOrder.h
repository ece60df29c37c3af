// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/fight/Snapshot.h"

#include <QList>

// Whose turn it is, worked out from the panels as they stand at each step, so that a value typed or a creature picked
// mid-round takes effect from the next step on.
//
// The combatants are the panels with a name. They act in the order of their initiative (the INI field), highest
// first; a field that is not a whole number acts after all numbers; ties go players before NPCs before monsters,
// then by panel, row by row and left to right (which is the order of the panels' indexes).
namespace fight {

// The panels that take part, in the order they act.
QList<int> turnOrder(const Snapshot& snapshot);

// How a turn passes on: as the acting panel's turn ends (Ctrl+N), as it waits (Ctrl+D), or to a waiting panel that
// acts now, cutting into the acting one's turn (Ctrl+D on it).
enum class Passing { Next, Wait, ActNow };

// A condition that ran out at a step of the turn: the panel it was on and its id.
struct EndedCondition {
    int panel = -1;
    int id = 0;
    friend bool operator==(const EndedCondition&, const EndedCondition&) = default;
};

// A step of the turn: the fight it leads to, and what it did that the window tells.
struct TurnStep {
    Snapshot after;
    bool moved = false;            // false: nothing happened (nobody to pass the turn to)
    bool roundStarted = false;     // the step began a round
    QList<EndedCondition> ended;   // conditions that ran out at this step
    QList<EndedCondition> revived; // a step back: conditions that run again
    QList<int> stillWaiting;       // a round ended while these panels waited
};

// Ctrl+N: the acting panel has acted; the turn passes to the next in the order who has not acted this round and does
// not wait, after the acting panel's place (or the place of the panel whose turn it cut into). Past the last, the
// next round begins with the first who does not wait. Conditions count down on their panels' turns.
TurnStep passTurn(const Snapshot& snapshot);
// Ctrl+D on the acting panel: it waits, leaving the order until it acts; the turn passes on as Ctrl+N would, but the
// panel has not acted, and its turn has not ended for its conditions.
TurnStep waitTurn(const Snapshot& snapshot);
// Ctrl+D on a waiting panel: it acts now. The acting panel's turn ends (it has acted), and after the waiting one the
// order goes on from the acting one's place. Its turn had started before it waited, so it does not start again.
TurnStep actNow(const Snapshot& snapshot, int panel);
// Ctrl+Shift+N: back to the turn before, as it was left: who had acted and who waited, and every condition counted
// down at the step back up (one that ran out runs again).
TurnStep stepBack(const Snapshot& snapshot);
// The turn of after, a change of before, as a whole step: when the change left the acting panel without a name, the
// turn passes on (turnAfterChange), and the step counts like any other.
TurnStep stepAfterChange(const Snapshot& before, const Snapshot& after);

// The turn after the one marked (Ctrl+N): the first combatant of round 1 when none is marked; past the last
// combatant, the first of the next round. Unchanged when nobody takes part, and past the last combatant of round
// MaxRound.
Turn nextTurn(const Snapshot& snapshot);
// The turn before the one marked (Ctrl+Shift+N); back past the first combatant of round 1 no turn is marked.
Turn previousTurn(const Snapshot& snapshot);
// The combatant who acts after the one marked, in this round or the next; -1 when no turn is marked.
int nextCombatant(const Snapshot& snapshot);

// The turn of after, a change of before: when the change left the acting panel without a name, the turn passes on
// to the next combatant as the order stood before the change (into the next round past the last one); with nobody
// left, no turn is marked.
Turn turnAfterChange(const Snapshot& before, const Snapshot& after);

} // namespace fight
