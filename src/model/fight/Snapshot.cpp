// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/Snapshot.h"

#include "storage/MessageTexts.h"
#include "storage/Text.h"

#include <QHash>
#include <QSet>

namespace fight {

bool Panel::hasName() const
{
    return !storage::trimmedText(name).isEmpty();
}

void Panel::takeShown(const Panel& shown)
{
    name = shown.name;
    entry = shown.entry;
    values = shown.values;
}

bool Panel::showsAs(const Panel& shown) const
{
    return name == shown.name && entry == shown.entry && values == shown.values;
}

QList<Condition> Panel::runningConditions() const
{
    QList<Condition> running;
    for (const Condition& condition : conditions)
        if (condition.isRunning())
            running.append(condition);
    return running;
}

int shownCopyNumber(const Snapshot& fight, int panel)
{
    if (panel < 0 || panel >= PanelCount || !isCreaturePanel(panel))
        return 0;
    const Panel& shown = fight.panels[std::size_t(panel)];
    if (shown.copy <= 0 || !shown.hasName())
        return 0;
    for (int other = 0; other < PanelCount; ++other)
        if (other != panel && isCreaturePanel(other) && fight.panels[std::size_t(other)].hasName() &&
            fight.panels[std::size_t(other)].name == shown.name)
            return shown.copy;
    return 0;
}

QString combatantName(const Snapshot& fight, int panel)
{
    if (panel < 0 || panel >= PanelCount)
        return QString();
    const int copy = shownCopyNumber(fight, panel);
    const QString& name = fight.panels[std::size_t(panel)].name;
    return copy > 0 ? name + u' ' + QString::number(copy) : name;
}

void numberCopies(const Snapshot& before, Snapshot& after)
{
    QHash<QString, QList<int>> copies; // the creature panels of each creature, in panel order
    for (int panel = 0; panel < PanelCount; ++panel) {
        Panel& now = after.panels[std::size_t(panel)];
        const Panel& was = before.panels[std::size_t(panel)];
        if (!isCreaturePanel(panel) || !now.hasName()) {
            now.copy = 0;
            continue;
        }
        // Another creature picked into the panel is a new copy.
        if (!was.hasName() || was.name != now.name)
            now.copy = 0;
        copies[now.name].append(panel);
    }
    for (const QList<int>& panels : std::as_const(copies)) {
        QSet<int> taken;
        for (const int panel : panels) {
            int& copy = after.panels[std::size_t(panel)].copy;
            if (copy > 0 && taken.contains(copy))
                copy = 0;
            else if (copy > 0)
                taken.insert(copy);
        }
        for (const int panel : panels) {
            int& copy = after.panels[std::size_t(panel)].copy;
            if (copy > 0)
                continue;
            int lowest = 1;
            while (taken.contains(lowest))
                ++lowest;
            copy = lowest;
            taken.insert(lowest);
        }
    }
}

storage::Message describeCondition(const Condition& condition, int holder, const Snapshot& fight)
{
    namespace texts = storage::texts;
    if (condition.turns <= 0)
        return storage::Message(QStringLiteral("%1")).arg(condition.text);
    const int left = condition.turnsLeft();
    if (condition.clock == holder || condition.clock < 0 || condition.clock >= PanelCount)
        return left == 1 ? storage::Message(texts::ConditionOneTurnLeft).arg(condition.text)
                         : storage::Message(texts::ConditionTurnsLeft).arg(condition.text).arg(left);
    const QString clock = combatantName(fight, condition.clock);
    return left == 1 ? storage::Message(texts::ConditionOneTurnOfLeft).arg(condition.text).arg(clock)
                     : storage::Message(texts::ConditionTurnsOfLeft).arg(condition.text).arg(left).arg(clock);
}

} // namespace fight
