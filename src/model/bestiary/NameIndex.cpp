// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/NameIndex.h"

#include "model/workers/Stop.h"

#include <algorithm>
#include <limits>

namespace board {

namespace {

int compareCaseless(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

// Whether name begins with prefix, case ignored, as NameIndex decides. QString folds the case of each code unit
// on its own (a low surrogate together with the high one before it), so a pair of ASCII units that differ
// after folding them as ASCII proves a mismatch, and a prefix of ASCII units equal so proves a match. Any other
// difference is left to QString.
bool startsWithCaseless(QStringView name, QStringView prefix)
{
    const qsizetype size = prefix.size();
    if (name.size() < size)
        return false;
    const char16_t* n = name.utf16();
    const char16_t* p = prefix.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t a = n[i];
        const char16_t b = p[i];
        // Equal units fold alike: every unit before them was equal too, or ASCII and so no high surrogate.
        if (a == b)
            continue;
        if ((a | b) >= 0x80)
            return name.left(size).compare(prefix, Qt::CaseInsensitive) == 0;
        if ((a | 0x20) != (b | 0x20) || (a | 0x20) < u'a' || (a | 0x20) > u'z')
            return false;
    }
    return true;
}

} // namespace

NameIndex::NameIndex(const QStringList& names, const std::stop_token& stop) : NameIndex(NameTable(names), stop) {}

NameIndex::NameIndex(NameTable names, const std::stop_token& stop) : m_names(std::move(names))
{
    const qsizetype n = m_names.size();
    m_tree.assign(size_t(2 * n), 0);
    const auto leaves = m_tree.begin() + n;
    for (qsizetype row = 0; row < n; ++row)
        leaves[row] = int(row);
    // Rows stay in list order among equal names, so the first of a run of duplicates is the first in the list.
    quint32 comparisons = 0;
    std::stable_sort(leaves, m_tree.end(), [this, &comparisons, &stop](int a, int b) {
        if ((++comparisons & 0xffff) == 0)
            stopIfAsked(stop);
        return compareCaseless(m_names.at(a), m_names.at(b)) < 0;
    });
    for (qsizetype i = n - 1; i > 0; --i)
        m_tree[size_t(i)] = std::min(m_tree[size_t(2 * i)], m_tree[size_t(2 * i + 1)]);
}

NameIndex::Run NameIndex::startingWith(QStringView prefix) const
{
    // QString::startsWith compares the name's first prefix.size() code units with the prefix, and cutting a
    // name there keeps the case-insensitive order, so these beginnings ascend with the positions.
    const auto beginning = [this, prefix](qsizetype position) {
        return compareCaseless(m_names.at(rowAt(position)).left(prefix.size()), prefix);
    };
    qsizetype first = 0;
    qsizetype count = m_names.size();
    while (count > 0) {
        const qsizetype half = count / 2;
        if (beginning(first + half) < 0) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    qsizetype last = first;
    count = m_names.size() - first;
    while (count > 0) {
        const qsizetype half = count / 2;
        if (beginning(last + half) <= 0) {
            last += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return {first, last};
}

NameIndex::Run NameIndex::equalTo(QStringView text) const
{
    const auto lower = std::partition_point(m_tree.begin() + m_names.size(), m_tree.end(), [this, text](int row) {
        return compareCaseless(m_names.at(row), text) < 0;
    });
    const auto upper = std::partition_point(
        lower, m_tree.end(), [this, text](int row) { return compareCaseless(m_names.at(row), text) == 0; });
    const auto leaves = m_tree.begin() + m_names.size();
    return {lower - leaves, upper - leaves};
}

int NameIndex::minimumRow(Run run) const
{
    if (run.first >= run.second)
        return -1;
    int result = std::numeric_limits<int>::max();
    const qsizetype n = m_names.size();
    for (qsizetype l = run.first + n, r = run.second + n; l < r; l /= 2, r /= 2) {
        if (l & 1)
            result = std::min(result, m_tree[size_t(l++)]);
        if (r & 1)
            result = std::min(result, m_tree[size_t(--r)]);
    }
    return result;
}

int NameIndex::firstFrom(Run run, int from) const
{
    if (from <= 0)
        return minimumRow(run);
    // The rows of a run are in no useful order here; going through them as plain integers is still far cheaper
    // than comparing names.
    int result = std::numeric_limits<int>::max();
    for (qsizetype position = run.first; position < run.second; ++position) {
        const int row = rowAt(position);
        if (row >= from && row < result)
            result = row;
    }
    return result != std::numeric_limits<int>::max() ? result : -1;
}

int NameIndex::firstStartingWith(QStringView prefix, int from) const
{
    return firstFrom(startingWith(prefix), from);
}

int NameIndex::firstEqualTo(QStringView text, int from) const
{
    return firstFrom(equalTo(text), from);
}

int NameIndex::nextStartingWith(QStringView prefix, int row) const
{
    const Run run = startingWith(prefix);
    int next = std::numeric_limits<int>::max();
    int first = std::numeric_limits<int>::max();
    for (qsizetype position = run.first; position < run.second; ++position) {
        const int candidate = rowAt(position);
        first = std::min(first, candidate);
        if (candidate > row)
            next = std::min(next, candidate);
    }
    const int result = next != std::numeric_limits<int>::max() ? next : first;
    return result == std::numeric_limits<int>::max() || result == row ? -1 : result;
}

int NameIndex::previousStartingWith(QStringView prefix, int row) const
{
    const Run run = startingWith(prefix);
    int previous = -1;
    int last = -1;
    for (qsizetype position = run.first; position < run.second; ++position) {
        const int candidate = rowAt(position);
        last = std::max(last, candidate);
        if (candidate < row)
            previous = std::max(previous, candidate);
    }
    const int result = previous != -1 ? previous : last;
    return result == row ? -1 : result;
}

namespace NameScan {

int firstStartingWith(const NameTable& names, QStringView prefix, int from)
{
    for (qsizetype row = std::max(from, 0); row < names.size(); ++row)
        if (startsWithCaseless(names.at(row), prefix))
            return int(row);
    return -1;
}

int firstEqualTo(const NameTable& names, QStringView text, int from)
{
    for (qsizetype row = std::max(from, 0); row < names.size(); ++row)
        if (names.at(row).size() == text.size() && startsWithCaseless(names.at(row), text))
            return int(row);
    return -1;
}

int completionOf(const NameTable& names, QStringView text)
{
    int first = -1;
    for (qsizetype row = 0; row < names.size(); ++row) {
        if (!startsWithCaseless(names.at(row), text))
            continue;
        if (names.at(row).size() == text.size())
            return int(row);
        if (first < 0)
            first = int(row);
    }
    return first;
}

int nextStartingWith(const NameTable& names, QStringView prefix, int row)
{
    int next = firstStartingWith(names, prefix, row + 1);
    if (next < 0)
        next = firstStartingWith(names, prefix, 0);
    return next == row ? -1 : next;
}

int previousStartingWith(const NameTable& names, QStringView prefix, int row)
{
    const auto lastBefore = [&](qsizetype end) {
        for (qsizetype at = std::min(end, qsizetype(names.size())) - 1; at >= 0; --at)
            if (startsWithCaseless(names.at(at), prefix))
                return int(at);
        return -1;
    };
    int previous = lastBefore(row);
    if (previous < 0)
        previous = lastBefore(names.size());
    return previous == row ? -1 : previous;
}

} // namespace NameScan

} // namespace board
