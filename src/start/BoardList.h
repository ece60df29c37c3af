#pragma once

#include <QListWidgetItem>
#include <QString>
#include <QStringList>

class QListWidget;

namespace start {

// An entry of the board list; entries sort alphabetically without regard to case, in the user's collation.
class BoardListItem : public QListWidgetItem {
public:
    explicit BoardListItem(const QString& text) : QListWidgetItem(text, nullptr, QListWidgetItem::UserType) {}
    bool operator<(const QListWidgetItem& other) const override;
};

// The board names of the board files ("*.ini", matched case-sensitively) directly in folder, unsorted. Only
// regular files and links to regular files count.
QStringList boardNamesIn(const QString& folder);

// Adds name to a sorted list at its sorted place.
void addBoardName(QListWidget& list, const QString& name);

} // namespace start
