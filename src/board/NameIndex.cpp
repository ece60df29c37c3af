/*
 * Finds list rows by name or beginning, ignoring case, without scanning the whole list. One array
 * holds the rows sorted by name in its upper half and a tree of minimums over them below. A search
 * first narrows to a run, a half-open range of sorted positions, and then picks the wanted row
 * from that run, since callers want list order and not name order.
 */
#include "board/NameIndex.h"

#include <algorithm>
#include <limits>

namespace board {

namespace {

int compareCaseless(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

} // namespace

NameIndex::NameIndex(const QStringList& names) : m_names(names)
{
    const qsizetype n = m_names.size();
    // With n names, the leaves are entries n to 2n-1, the parent of entry i is i/2, and entry 0
    // stays unused. For "Orc", "Elf", "orc" the leaves are 1, 0, 2.
    m_tree.assign(size_t(2 * n), 0);
    const auto leaves = m_tree.begin() + n;
    for (qsizetype row = 0; row < n; ++row)
        leaves[row] = int(row);
    // Rows stay in list order among equal names, so the first of a run of duplicates is the first in the list.
    std::stable_sort(leaves, m_tree.end(),
                     [this](int a, int b) { return compareCaseless(m_names.at(a), m_names.at(b)) < 0; });
    // Runs downwards so that both children are final before their parent is computed. In the
    // example entry 2 becomes min(0, 2) = 0 and entry 1 becomes min(0, 1) = 0.
    for (qsizetype i = n - 1; i > 0; --i)
        m_tree[size_t(i)] = std::min(m_tree[size_t(2 * i)], m_tree[size_t(2 * i + 1)]);
}

NameIndex::Run NameIndex::startingWith(QStringView prefix) const
{
    // QString::startsWith compares the name's first prefix.size() code units with the prefix, and cutting a
    // name there keeps the case-insensitive order, so these beginnings ascend with the positions.
    const auto beginning = [this, prefix](qsizetype position) {
        return compareCaseless(QStringView(m_names.at(rowAt(position))).left(prefix.size()), prefix);
    };
    // The first search finds where beginnings stop being smaller than the prefix, the second where
    // they start being greater. An empty prefix matches every name.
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
    // From lower on no name is smaller than the text, so the equal ones come first and testing for
    // equality is enough to partition.
    const auto upper = std::partition_point(
        lower, m_tree.end(), [this, text](int row) { return compareCaseless(m_names.at(row), text) == 0; });
    const auto leaves = m_tree.begin() + m_names.size();
    return {lower - leaves, upper - leaves};
}

int NameIndex::minimumRow(Run run) const
{
    if (run.first >= run.second)
        return -1;
    // Climbs from both ends of the run, taking an entry only where its parent would also cover
    // rows outside the run. For "ORC" above, the run {1, 3} starts with l = 4 and r = 6; one level
    // up r = 3 is odd, so entry 2 is taken, giving row 0.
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
    // Past the last match the search wraps to the first. With matches in rows 2, 5 and 9, row 5
    // leads to 9 and row 9 to 2; a row that is the only match gives -1.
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
    // Wraps the other way: with the same matches, row 5 leads to 2 and row 2 to 9. Without a match
    // both values are still -1.
    const int result = previous != -1 ? previous : last;
    return result == row ? -1 : result;
}

} // namespace board
