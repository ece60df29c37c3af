// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Keys.h"

namespace storage::keys {

// Column 3 gives "Panel 3"; the number is written in plain decimal.
QString panelSection(int column)
{
    return QStringLiteral("Panel ") + QString::number(column);
}

} // namespace storage::keys
