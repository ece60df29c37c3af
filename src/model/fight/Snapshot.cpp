// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/Snapshot.h"

#include "storage/MessageTexts.h"
#include "storage/Text.h"

namespace fight {

// Answers questions about single panels and words their conditions for a reader. A panel's shown
// part (name, entry, values) is copied and compared apart from its conditions, which the controls
// don't carry.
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
    // Conditions are left out, so panels that differ only in them show as the same.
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

QString combatantName(const Snapshot& fight, int panel)
{
    // The turn and a condition's clock use -1 for no panel, which gives an empty name here.
    if (panel < 0 || panel >= PanelCount)
        return QString();
    return fight.panels[std::size_t(panel)].name;
}

storage::Message describeCondition(const Condition& condition, int holder, const Snapshot& fight)
{
    namespace texts = storage::texts;
    if (condition.turns <= 0)
        return storage::Message(QStringLiteral("%1")).arg(condition.text);
    const int left = condition.turnsLeft();
    // Another panel is named only when the clock points to one. With three turns and one counted,
    // two are left.
    if (condition.clock == holder || condition.clock < 0 || condition.clock >= PanelCount)
        return left == 1 ? storage::Message(texts::ConditionOneTurnLeft).arg(condition.text)
                         : storage::Message(texts::ConditionTurnsLeft).arg(condition.text).arg(left);
    const QString clock = combatantName(fight, condition.clock);
    return left == 1 ? storage::Message(texts::ConditionOneTurnOfLeft).arg(condition.text).arg(clock)
                     : storage::Message(texts::ConditionTurnsOfLeft).arg(condition.text).arg(left).arg(clock);
}

} // namespace fight
