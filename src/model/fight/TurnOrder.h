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
