// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidgetItem>
#include <QString>
#include <QStringList>

class QListWidget;

namespace start {

// An entry of the board list, showing its board name as storage::readableFileName shows it ("K\xE4mpfer" of an
// older system as "Kämpfer") and holding the name itself; entries sort alphabetically without regard to case, in
// the user's collation.
class BoardListItem : public QListWidgetItem {
public:
    explicit BoardListItem(const QString& boardName);
    bool operator<(const QListWidgetItem& other) const override;
    // The board name of an entry, which leads to its board file (storage::fileNameBytes).
    static QString boardNameOf(const QListWidgetItem& entry);
};

// The board names of the board files (board::isBoardFileName) directly in folder, unsorted, as
// storage::fileNameFromBytes gives them. Only regular files and links to regular files count.
QStringList boardNamesIn(const QString& folder);

// Adds name to a sorted list at its sorted place.
void addBoardName(QListWidget& list, const QString& name);

} // namespace start
