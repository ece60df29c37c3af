// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bestiary/NameTable.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <stop_token>
#include <utility>
#include <vector>

namespace board {

// Finds names by their beginning or as a whole, letter case ignored, and answers with the first row in list
// order, as a scan from the top with QString::startsWith or QString::compare and Qt::CaseInsensitive does,
// but without looking at every name.
//
// The names are kept in the order of that case-insensitive comparison, so the names that match form one run,
// found by binary search; a tree of row minimums over that order gives the run's first row in list order.
// Null strings count as empty names.
class NameIndex {
public:
    NameIndex() = default;
    // A build whose stop is asked for ends with board::Stopped.
    explicit NameIndex(const QStringList& names, const std::stop_token& stop = {});
    // The same for names where they are kept, shared rather than copied.
    explicit NameIndex(NameTable names, const std::stop_token& stop = {});

    qsizetype size() const { return m_names.size(); }

    // The first row from row from on whose name begins with prefix, or -1.
    int firstStartingWith(QStringView prefix, int from = 0) const;
    // The first row from row from on whose name equals text, or -1.
    int firstEqualTo(QStringView text, int from = 0) const;
    // The next (or previous) row after (before) row whose name begins with prefix, wrapping around at the end
    // (start) of the list; -1 when no other row matches.
    int nextStartingWith(QStringView prefix, int row) const;
    int previousStartingWith(QStringView prefix, int row) const;

private:
    using Run = std::pair<qsizetype, qsizetype>; // positions [first, last) in the case-insensitive order

    Run startingWith(QStringView prefix) const;
    Run equalTo(QStringView text) const;
    int minimumRow(Run run) const;
    int firstFrom(Run run, int from) const;
    int rowAt(qsizetype position) const { return m_tree[size_t(m_names.size() + position)]; }

    NameTable m_names;
    // m_tree[n + p] is the row at position p; m_tree[i] for 0 < i < n the smaller row of its two children.
    std::vector<int> m_tree;
};

// The same answers as NameIndex gives, found by going through the names in list order: for a list whose index is
// not built yet. Most names are told apart from the text by a plain ASCII comparison; where that cannot decide,
// QString's own case-insensitive comparison does.
namespace NameScan {
int firstStartingWith(const NameTable& names, QStringView prefix, int from = 0);
int firstEqualTo(const NameTable& names, QStringView text, int from = 0);
int nextStartingWith(const NameTable& names, QStringView prefix, int row);
int previousStartingWith(const NameTable& names, QStringView prefix, int row);
// The first row whose name equals text, else the first row whose name begins with it, in one pass; -1 if none.
int completionOf(const NameTable& names, QStringView text);
} // namespace NameScan

} // namespace board
