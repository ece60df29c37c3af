// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bestiary/NameIndex.h"
#include "model/bestiary/NameTable.h"
#include "model/workers/BackgroundJob.h"

#include <QAbstractListModel>
#include <QStringList>

#include <optional>

// The names offered by the creature boxes of one row kind, shared by those boxes, with an index that finds a
// name by its beginning or as a whole without going through the whole list. The names are read where the
// creature list keeps them (a NameTable), never copied into strings of their own, and the index shares them.
//
// A large list gets its index built on a worker thread as soon as it is set, while the board is being shown;
// until it is ready, names are found by going through the list, which a user typing right away would wait for
// far less than for the index. A small list builds its index when first asked. A list replaced while its index
// is being built tells that build to stop without waiting for it.
class CreatureNames : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CreatureNames(QObject* parent = nullptr);
    ~CreatureNames() override;

    // Replaces the names: views see a reset.
    void setNames(board::NameTable names);
    void setStringList(const QStringList& names) { setNames(board::NameTable(names)); }
    const board::NameTable& nameTable() const { return m_names; }
    QStringList stringList() const { return m_names.toStringList(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Items added, changed or removed through a box (never by the board, which sets whole lists) change a copy of
    // the names, as a QStringListModel would.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The index of the current names, waiting for it if it is being built (for tests: the boxes never wait).
    const board::NameIndex& names() const;
    // Whether names() can answer without building or waiting.
    bool isIndexReady() const;

    // As the index's functions of the same names, without waiting for the index.
    int firstStartingWith(QStringView prefix, int from = 0) const;
    int firstEqualTo(QStringView text, int from = 0) const;
    int nextStartingWith(QStringView prefix, int row) const;
    int previousStartingWith(QStringView prefix, int row) const;
    // The row that typed text completes to: the first name equal to it, case ignored, else the first name that
    // begins with it; -1 when there is none. A name typed whole is never completed to a longer one that sorts
    // before it ("Ork" stays Ork beside "Ork-Häuptling").
    int completionOf(QStringView typed) const;

    // Finding a whole name or a beginning, case ignored, from the top or from a row on, takes the index;
    // QComboBox::findText and a list's type-ahead search both come this way.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    void invalidate();
    // The index when it can answer at once, else null.
    const board::NameIndex* readyIndex() const;
    // Asks the index when it is ready, else goes through the list.
    template <typename Argument> int lookUp(int (board::NameIndex::*indexed)(QStringView, Argument) const,
                                            int (*scanned)(const board::NameTable&, QStringView, Argument),
                                            QStringView text, Argument argument) const;

    board::NameTable m_names;

    mutable std::optional<board::NameIndex> m_index;
    mutable board::BackgroundJob<board::NameIndex> m_building;
};
