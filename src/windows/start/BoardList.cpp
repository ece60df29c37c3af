// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/start/BoardList.h"

#include "model/board/BoardName.h"
#include "storage/FileAccess.h"
#include "storage/FileNames.h"

#include <QCollator>
#include <QListWidget>

namespace start {

namespace {
const QCollator& collator()
{
    static const QCollator instance = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return instance;
}
} // namespace

BoardListItem::BoardListItem(const QString& boardName)
    : QListWidgetItem(storage::readableFileName(boardName), nullptr, QListWidgetItem::UserType)
{
    setData(Qt::UserRole, boardName);
}

QString BoardListItem::boardNameOf(const QListWidgetItem& entry)
{
    const QVariant name = entry.data(Qt::UserRole);
    return name.isValid() ? name.toString() : entry.text();
}

bool BoardListItem::operator<(const QListWidgetItem& other) const
{
    const int order = collator().compare(text(), other.text());
    if (order != 0)
        return order < 0;
    return text() < other.text();
}

QStringList boardNamesIn(const QString& folder)
{
    QStringList names;
    // Listing is using the folder: what a killed save left there goes now.
    storage::removeStaleTemporaryFiles(folder);
    // Matched here rather than by a name filter, which would compile a pattern on every listing. Listed as bytes,
    // so that a board whose name is no UTF-8 is listed and opened too.
    for (const QString& fileName : storage::folderEntries(folder)) {
        if (!board::isBoardFileName(fileName))
            continue;
        // Only regular files and links to them: opening a FIFO or a device as a board would block or never end.
        if (!storage::isRegularFile(folder + u'/' + fileName))
            continue;
        names.append(board::boardNameOfFile(fileName));
    }
    return names;
}

void addBoardName(QListWidget& list, const QString& name)
{
    list.addItem(new BoardListItem(name));
    list.sortItems();
}

} // namespace start
