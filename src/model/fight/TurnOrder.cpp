// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/TurnOrder.h"

#include "storage/IniFile.h"
#include "storage/Text.h"

#include <algorithm>
#include <optional>

namespace fight {

namespace {

std::optional<int> initiative(const Panel& panel)
{
    return storage::IniFile::parseInteger(storage::trimmedText(panel.value(board::Value::INI)));
}

} // namespace

QList<int> turnOrder(const Snapshot& snapshot)
{
    QList<int> order;
    for (int index = 0; index < PanelCount; ++index)
        if (snapshot.panels[std::size_t(index)].hasName())
            order.append(index);
    std::stable_sort(order.begin(), order.end(), [&snapshot](int a, int b) {
        const std::optional<int> x = initiative(snapshot.panels[std::size_t(a)]);
        const std::optional<int> y = initiative(snapshot.panels[std::size_t(b)]);
        // Numbers before anything else, the highest first; the indexes keep the rest in panel order.
        if (x.has_value() != y.has_value())
            return x.has_value();
        return x && *x > *y;
    });
    return order;
}

namespace {

constexpr quint32 bit(int panel)
{
    return panel >= 0 ? 1U << panel : 0U;
}

// Counts down the conditions whose turn ended or began at step label: the turn of from ended (not when it waits) and
// the turn of to began (not when it comes back from waiting).
void countDown(Snapshot& snapshot, int label, int from, int to, Passing passing, QList<EndedCondition>& ended)
{
    for (int index = 0; index < PanelCount; ++index) {
        for (Condition& condition : snapshot.panels[std::size_t(index)].conditions) {
            if (!condition.isRunning() || condition.turns <= 0)
                continue;
            // Given in the turn that ends now, the condition lasts past it: "to the end of its next turn".
            const bool turnEnds = condition.ending == Condition::Ending::End && condition.clock == from &&
                                  passing != Passing::Wait && condition.given < label - 1;
            const bool turnBegins =
                condition.ending == Condition::Ending::Start && condition.clock == to && passing != Passing::ActNow;
            if (!turnEnds && !turnBegins)
                continue;
            condition.counted.append(label);
            if (condition.turnsLeft() <= 0) {
                condition.ended = label;
                ended.append(EndedCondition{index, condition.id});
            }
        }
    }
}

// The step's counting undone: what counted down at step label counts up again, and what ran out there runs again.
void countUp(Snapshot& snapshot, int label, QList<EndedCondition>& revived)
{
    for (int index = 0; index < PanelCount; ++index) {
        for (Condition& condition : snapshot.panels[std::size_t(index)].conditions) {
            if (!condition.counted.isEmpty() && condition.counted.last() == label)
                condition.counted.removeLast();
            if (condition.ended == label) {
                condition.ended = 0;
                revived.append(EndedCondition{index, condition.id});
            }
        }
    }
}

// The turn moved to target: the step counts one up, what it leaves behind is kept for a step back, and the
// conditions count down.
TurnStep movedTo(const Snapshot& before, Turn target, Progress progress, Passing passing)
{
    TurnStep step;
    step.after = before;
    step.moved = true;
    const Progress& was = before.progress;
    progress.trail = was.trail;
    progress.trail.append(Progress::Frame{before.turn.round, before.turn.isMarked() ? before.turn.panel : -1, was.step,
                                          was.acted, was.waiting, was.anchor});
    progress.step = was.step + 1;
    step.roundStarted = target.round != before.turn.round;
    if (step.roundStarted && before.turn.isMarked() && !was.waiting.isEmpty())
        step.stillWaiting = was.waiting;
    step.after.turn = target;
    step.after.progress = progress;
    countDown(step.after, progress.step, before.turn.isMarked() ? before.turn.panel : -1, target.panel, passing,
              step.ended);
    return step;
}

TurnStep unmoved(const Snapshot& snapshot)
{
    TurnStep step;
    step.after = snapshot;
    return step;
}

// The turn after the acting panel, which ends its turn (Next) or waits (Wait).
TurnStep passOn(const Snapshot& snapshot, Passing passing)
{
    const QList<int> order = turnOrder(snapshot);
    const Turn& turn = snapshot.turn;
    Progress progress = snapshot.progress;
    progress.anchor = -1;
    const auto free = [&progress](int panel) { return !progress.isWaiting(panel); };
    if (!turn.isMarked()) {
        const auto first = std::find_if(order.cbegin(), order.cend(), free);
        if (first == order.cend())
            return unmoved(snapshot);
        progress.acted = 0;
        return movedTo(snapshot, Turn{1, *first}, progress, passing);
    }
    const int acting = turn.panel;
    if (passing == Passing::Wait)
        progress.waiting.append(acting);
    else
        progress.acted |= bit(acting);
    // On from the acting panel's place in the order, or from the place of the panel whose turn it cut into.
    const int place = snapshot.progress.anchor >= 0 ? snapshot.progress.anchor : acting;
    // A place that no longer takes part (its name was cleared) is past the last one.
    const qsizetype at = order.indexOf(place);
    if (at >= 0) {
        for (qsizetype next = at + 1; next < order.size(); ++next) {
            const int panel = order.at(next);
            if (panel != acting && free(panel) && !progress.hasActed(panel))
                return movedTo(snapshot, Turn{turn.round, panel}, progress, passing);
        }
    }
    // Past the last combatant of the last round a fight counts to, the turn stays.
    if (turn.round >= MaxRound)
        return unmoved(snapshot);
    const auto first = std::find_if(order.cbegin(), order.cend(), free);
    if (first == order.cend())
        return unmoved(snapshot);
    progress.acted = 0;
    return movedTo(snapshot, Turn{turn.round + 1, *first}, progress, passing);
}

} // namespace

TurnStep passTurn(const Snapshot& snapshot)
{
    return passOn(snapshot, Passing::Next);
}

TurnStep waitTurn(const Snapshot& snapshot)
{
    if (!snapshot.turn.isMarked())
        return unmoved(snapshot);
    TurnStep step = passOn(snapshot, Passing::Wait);
    // Nobody else to act: waiting would leave the round without anyone.
    if (step.moved && step.after.turn.panel == snapshot.turn.panel)
        return unmoved(snapshot);
    return step;
}

TurnStep actNow(const Snapshot& snapshot, int panel)
{
    const Turn& turn = snapshot.turn;
    if (!turn.isMarked() || !snapshot.progress.isWaiting(panel) || !snapshot.panels[std::size_t(panel)].hasName())
        return unmoved(snapshot);
    Progress progress = snapshot.progress;
    progress.waiting.removeAll(panel);
    progress.acted |= bit(turn.panel);
    progress.anchor = snapshot.progress.anchor >= 0 ? snapshot.progress.anchor : turn.panel;
    return movedTo(snapshot, Turn{turn.round, panel}, progress, Passing::ActNow);
}

TurnStep stepBack(const Snapshot& snapshot)
{
    TurnStep step;
    step.after = snapshot;
    Progress& progress = step.after.progress;
    if (!snapshot.turn.isMarked() && progress.trail.isEmpty())
        return step;
    step.moved = true;
    countUp(step.after, progress.step, step.revived);
    if (!progress.trail.isEmpty()) {
        const Progress::Frame frame = progress.trail.takeLast();
        step.after.turn = frame.panel >= 0 ? Turn{frame.round, frame.panel} : Turn{};
        progress.step = frame.step;
        progress.acted = frame.acted;
        progress.waiting = frame.waiting;
        progress.anchor = frame.anchor;
    } else {
        // A fight kept before its steps were: back along the order as the board stands.
        step.after.turn = previousTurn(snapshot);
        progress.step = std::max(progress.step - 1, 0);
        progress.acted = 0;
        progress.anchor = -1;
        const QList<int> order = turnOrder(snapshot);
        for (const int panel : order) {
            if (panel == step.after.turn.panel)
                break;
            if (!progress.isWaiting(panel))
                progress.acted |= bit(panel);
        }
    }
    step.roundStarted = step.after.turn.round != snapshot.turn.round;
    // A turn on a panel emptied since is no turn to go back to: further back.
    if (step.after.turn.isMarked() && !step.after.panels[std::size_t(step.after.turn.panel)].hasName()) {
        TurnStep further = stepBack(step.after);
        further.revived = step.revived + further.revived;
        further.roundStarted = further.after.turn.round != snapshot.turn.round;
        return further;
    }
    if (!step.after.turn.isMarked())
        step.after.progress = Progress{0, 0, {}, -1, progress.trail};
    return step;
}

TurnStep stepAfterChange(const Snapshot& before, const Snapshot& after)
{
    const Turn turn = turnAfterChange(before, after);
    if (turn == after.turn)
        return unmoved(after);
    Progress progress = after.progress;
    progress.anchor = -1;
    if (turn.round != after.turn.round)
        progress.acted = 0;
    if (!turn.isMarked()) {
        // Nobody left: the fight has no turn until the next Ctrl+N.
        TurnStep step = movedTo(after, Turn{}, Progress{}, Passing::Next);
        step.after.progress = Progress{};
        return step;
    }
    return movedTo(after, turn, progress, Passing::Next);
}

Turn nextTurn(const Snapshot& snapshot)
{
    return passTurn(snapshot).after.turn;
}

Turn previousTurn(const Snapshot& snapshot)
{
    if (!snapshot.progress.trail.isEmpty())
        return stepBack(snapshot).after.turn;
    const QList<int> order = turnOrder(snapshot);
    const Turn& turn = snapshot.turn;
    if (!turn.isMarked() || order.isEmpty())
        return Turn{};
    // A marked panel that no longer takes part counts as the first one.
    const qsizetype at = order.indexOf(turn.panel);
    if (at > 0)
        return Turn{turn.round, order.at(at - 1)};
    if (turn.round <= 1)
        return Turn{};
    return Turn{turn.round - 1, order.last()};
}

int nextCombatant(const Snapshot& snapshot)
{
    if (!snapshot.turn.isMarked())
        return -1;
    return nextTurn(snapshot).panel;
}

Turn turnAfterChange(const Snapshot& before, const Snapshot& after)
{
    const Turn& turn = after.turn;
    if (!turn.isMarked() || after.panels[std::size_t(turn.panel)].hasName())
        return turn;
    const QList<int> order = turnOrder(before);
    // -1 when the acting panel had no name before the change either: the turn goes to the first with one.
    const qsizetype at = order.indexOf(turn.panel);
    int round = turn.round;
    for (qsizetype step = 1; step <= order.size(); ++step) {
        const qsizetype next = at < 0 ? step - 1 : (at + step) % order.size();
        if (at >= 0 && at + step == order.size())
            round = std::min(round + 1, MaxRound);
        const int panel = order.at(next);
        if (panel != turn.panel && after.panels[std::size_t(panel)].hasName())
            return Turn{round, panel};
    }
    return Turn{};
}

} // namespace fight
