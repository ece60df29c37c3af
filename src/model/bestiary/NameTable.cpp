// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/NameTable.h"

namespace board {

// Adds up the UTF-16 lengths first so that the builder can reserve its space before any name is
// appended. There is no lead row, so row numbers equal the positions in names.
NameTable::NameTable(const QStringList& names)
{
    CreatureList::Builder builder;
    std::size_t units = 0;
    for (const QString& name : names)
        units += std::size_t(name.size());
    builder.reserve(std::size_t(names.size()), units);
    for (const QString& name : names)
        builder.append(name, {});
    m_creatures = builder.finish();
}

// Only a null first leaves out the lead row; an empty, non-null one takes row 0 and moves creature
// i to row i + 1. The keys of shown count rows of this table, lead row included.
NameTable::NameTable(const QString& first, CreatureList creatures, QHash<qsizetype, QString> shown)
    : m_first(first), m_lead(first.isNull() ? 0 : 1), m_creatures(std::move(creatures)), m_shown(std::move(shown))
{
}

QStringList NameTable::toStringList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        list.append(at(row).toString());
    return list;
}

} // namespace board
