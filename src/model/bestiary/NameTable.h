// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bestiary/CreatureList.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace board {

// The names a creature box lists, row by row, read where they are kept: an optional first entry (the blank
// entry) and the names of a CreatureList, whose pool this shares rather than copying; the few names a box must
// show otherwise (a line break shown as a blank) are kept apart. Copies share everything.
class NameTable {
public:
    NameTable() = default;
    // The names of a plain list, copied into a pool of their own.
    explicit NameTable(const QStringList& names);
    // first (unless null) followed by the creatures' names; shown holds the rows whose name shows otherwise.
    NameTable(const QString& first, CreatureList creatures, QHash<qsizetype, QString> shown = {});

    qsizetype size() const { return m_lead + m_creatures.size(); }
    QStringView at(qsizetype row) const
    {
        if (!m_shown.isEmpty()) {
            const auto found = m_shown.constFind(row);
            if (found != m_shown.constEnd())
                return *found;
        }
        return row < m_lead ? QStringView(m_first) : m_creatures.nameAt(row - m_lead);
    }
    // The rows as a plain list (for Qt's models that want one).
    QStringList toStringList() const;

private:
    QString m_first;
    qsizetype m_lead = 0;
    CreatureList m_creatures;
    QHash<qsizetype, QString> m_shown;
};

} // namespace board
