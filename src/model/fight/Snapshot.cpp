// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/Snapshot.h"

#include "storage/Text.h"

namespace fight {

bool Panel::hasName() const
{
    return !storage::trimmedText(name).isEmpty();
}

} // namespace fight
