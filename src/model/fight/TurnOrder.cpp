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

Turn nextTurn(const Snapshot& snapshot)
{
    const QList<int> order = turnOrder(snapshot);
    const Turn& turn = snapshot.turn;
    if (order.isEmpty())
        return turn;
    if (!turn.isMarked())
        return Turn{1, order.first()};
    // A marked panel that no longer takes part (its name was cleared) is past the last one.
    const qsizetype at = order.indexOf(turn.panel);
    if (at < 0 || at + 1 >= order.size()) {
        // Past the last combatant of the last round a fight counts to, the turn stays.
        if (turn.round >= MaxRound)
            return turn;
        return Turn{turn.round + 1, order.first()};
    }
    return Turn{turn.round, order.at(at + 1)};
}

Turn previousTurn(const Snapshot& snapshot)
{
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
