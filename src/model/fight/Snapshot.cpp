// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/Snapshot.h"

#include "storage/Text.h"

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

} // namespace fight
