#include "storage/Keys.h"

namespace storage::keys {

QString panelSection(int column)
{
    return QStringLiteral("Panel ") + QString::number(column);
}

} // namespace storage::keys
