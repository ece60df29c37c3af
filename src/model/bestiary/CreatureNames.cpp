// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/CreatureNames.h"

#include <mutex>

namespace {

// Below this many names building the index takes well under a millisecond, less than starting a thread.
constexpr int BackgroundBuildRows = 4096;

} // namespace

CreatureNames::CreatureNames(QObject* parent) : QAbstractListModel(parent) {}

void CreatureNames::setNames(board::NameTable names)
{
    beginResetModel();
    m_names = std::move(names);
    // Before the views hear of it, so that the index is new when they look.
    invalidate();
    endResetModel();
}

int CreatureNames::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, so views find no children under a name.
    return parent.isValid() ? 0 : int(m_names.size());
}

Qt::ItemFlags CreatureNames::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsEditable : flags;
}

bool CreatureNames::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_names.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    // The names are unpacked, changed and packed into a new table, so even a single edit costs a
    // pass over the whole list.
    QStringList names = m_names.toStringList();
    names[index.row()] = value.toString();
    m_names = board::NameTable(names);
    invalidate();
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool CreatureNames::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to the row count is allowed and appends.
    if (count < 1 || row < 0 || row > rowCount(parent) || parent.isValid())
        return false;
    QStringList names = m_names.toStringList();
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        names.insert(row, QString());
    m_names = board::NameTable(names);
    // As in setNames(), the table and index are renewed before the views are told, since they may
    // ask for rows or search as soon as the insertion ends.
    invalidate();
    endInsertRows();
    return true;
}

bool CreatureNames::removeRows(int row, int count, const QModelIndex& parent)
{
    // With 5 rows, removing 2 from row 3 passes (3 + 2 = 5), while removing 3 is refused and
    // changes nothing.
    if (count < 1 || row < 0 || row + count > rowCount(parent) || parent.isValid())
        return false;
    QStringList names = m_names.toStringList();
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    names.remove(row, count);
    m_names = board::NameTable(names);
    invalidate();
    endRemoveRows();
    return true;
}

QVariant CreatureNames::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_names.at(index.row()).toString();
}

// A build no longer wanted is dropped, not waited for: it stops on its own and frees its index on the worker.
CreatureNames::~CreatureNames() = default;

// Call this after m_names has its new value: both the row count tested here and the copy given to
// the worker come from it.
void CreatureNames::invalidate()
{
    // Freeing a large index takes time, so a worker does it. Moving the contents out leaves the
    // optional engaged, hence the reset that follows.
    if (m_index && m_index->size() >= BackgroundBuildRows)
        board::BackgroundJob<board::NameIndex>::freeOnWorker(*QThreadPool::globalInstance(), std::move(*m_index));
    m_index.reset();
    // Needed for short lists as well: they start no new build, and names() would otherwise take an
    // index made from the old names.
    m_building.drop();
    if (rowCount() >= BackgroundBuildRows) {
        // The worker gets its own copy of the table and never touches this model, which may change
        // its names or be destroyed while the build runs.
        m_building.start(*QThreadPool::globalInstance(), [names = m_names](const std::stop_token& stop) {
            // One index is built at a time: the NPC and the monster lists are set together, and two builders
            // would take both cores from the board window while it paints.
            static std::mutex oneAtATime;
            const std::lock_guard lock(oneAtATime);
            // The build may have been dropped while it waited for the lock; looking now lets it
            // end before it does any work.
            board::stopIfAsked(stop);
            return board::NameIndex(names, stop);
        });
    }
}

bool CreatureNames::isIndexReady() const
{
    if (m_index)
        return true;
    return m_building.ready() != nullptr;
}

const board::NameIndex* CreatureNames::readyIndex() const
{
    // Null only while a build is under way, which sends callers to the scan. With no build started
    // the list is short, and names() makes the index on the spot.
    if (m_building.isStarted() && !isIndexReady())
        return nullptr;
    return &names();
}

// Both functions must give the same row for the same arguments, or an answer would change the
// moment the build finishes.
template <typename Argument> int CreatureNames::lookUp(int (board::NameIndex::*indexed)(QStringView, Argument) const,
                                                       int (*scanned)(const board::NameTable&, QStringView, Argument),
                                                       QStringView text, Argument argument) const
{
    if (const board::NameIndex* index = readyIndex())
        return (index->*indexed)(text, argument);
    return scanned(m_names, text, argument);
}

int CreatureNames::firstStartingWith(QStringView prefix, int from) const
{
    return lookUp(&board::NameIndex::firstStartingWith, &board::NameScan::firstStartingWith, prefix, from);
}

int CreatureNames::firstEqualTo(QStringView text, int from) const
{
    return lookUp(&board::NameIndex::firstEqualTo, &board::NameScan::firstEqualTo, text, from);
}

int CreatureNames::nextStartingWith(QStringView prefix, int row) const
{
    return lookUp(&board::NameIndex::nextStartingWith, &board::NameScan::nextStartingWith, prefix, row);
}

int CreatureNames::previousStartingWith(QStringView prefix, int row) const
{
    return lookUp(&board::NameIndex::previousStartingWith, &board::NameScan::previousStartingWith, prefix, row);
}

int CreatureNames::completionOf(QStringView typed) const
{
    if (const board::NameIndex* index = readyIndex()) {
        // The whole-name search goes first, and a beginning is tried only when it finds nothing.
        const int exact = index->firstEqualTo(typed);
        return exact >= 0 ? exact : index->firstStartingWith(typed);
    }
    return board::NameScan::completionOf(m_names, typed);
}

const board::NameIndex& CreatureNames::names() const
{
    // Fills the index on first need and keeps it until invalidate(), after which the returned
    // reference no longer holds. Should the build yield nothing, the index is made here on the
    // calling thread, so the optional is set on return.
    if (!m_index) {
        if (m_building.isStarted())
            m_index = m_building.take();
        if (!m_index)
            m_index.emplace(m_names);
    }
    return *m_index;
}

QModelIndexList CreatureNames::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                     Qt::MatchFlags flags) const
{
    const Qt::MatchFlags type = flags & Qt::MatchTypeMask;
    // The index ignores case and gives one row per search, so case-sensitive searches, requests
    // for several hits and other match types go to the base class.
    const bool indexed = (role == Qt::DisplayRole || role == Qt::EditRole) && hits == 1 && start.isValid() &&
                         start.model() == this && start.column() == 0 && !flags.testFlag(Qt::MatchCaseSensitive) &&
                         (type == Qt::MatchFixedString || type == Qt::MatchStartsWith);
    if (!indexed)
        return QAbstractListModel::match(start, role, value, hits, flags);

    const QString text = value.toString();
    const auto find = [&](int from) {
        return type == Qt::MatchFixedString ? firstEqualTo(text, from) : firstStartingWith(text, from);
    };
    // Starting at row 10 with wrapping, this looks from row 10 to the end; only if that fails does
    // a second search start at row 0. From row 0 the first search has already seen every row.
    int row = find(start.row());
    // A search with wrapping goes on at the top once it has passed the last row.
    if (row < 0 && start.row() > 0 && flags.testFlag(Qt::MatchWrap))
        row = find(0);
    if (row < 0)
        return {};
    return {this->index(row, 0)};
}
