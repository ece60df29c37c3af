#pragma once

#include "board/NameIndex.h"

#include <QStringListModel>

#include <future>
#include <optional>

// The names offered by the creature boxes of one row kind, shared by those boxes, with an index that finds a
// name by its beginning or as a whole without going through the whole list.
//
// A large list gets its index built on a worker thread as soon as it is set, while the board is being shown;
// whoever needs the index before it is ready waits for it. A small list builds it when first asked.
class CreatureNames : public QStringListModel {
    Q_OBJECT
public:
    explicit CreatureNames(QObject* parent = nullptr);
    ~CreatureNames() override;

    // The index of the current names.
    const board::NameIndex& names() const;
    // Whether names() can answer without building or waiting.
    bool isIndexReady() const;

    // Finding a whole name or a beginning, case ignored, from the top or from a row on, takes the index;
    // QComboBox::findText and a list's type-ahead search both come this way.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    void invalidate();

    mutable std::optional<board::NameIndex> m_index;
    mutable std::future<board::NameIndex> m_building;
};
