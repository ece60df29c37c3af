// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/start/TForm4.h"

#include "model/board/BoardName.h"
#include "model/board/BoardTemplate.h"
#include "model/fight/FightController.h"
#include "storage/FileNames.h"
#include "storage/IniFile.h"
#include "storage/Paths.h"
#include "ui/Dialogs.h"
#include "ui/PictureBox.h"
#include "windows/start/BoardList.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScopeGuard>

#include <optional>

// Adding, deleting and drawing the boards of the list.

namespace {

bool listHasBoard(const QListWidget& list, const QString& name)
{
    for (int row = 0; row < list.count(); ++row)
        if (start::BoardListItem::boardNameOf(*list.item(row)) == name)
            return true;
    return false;
}

} // namespace

void TForm4::addBoard()
{
    // Whatever comes of it, the user goes on in the list.
    const auto focusList = qScopeGuard([this] { ListBox1->setFocus(); });

    const std::optional<QString> typed = ui::Dialogs::current().inputText(this, Label7->text(), Label6->text());
    if (!typed)
        return;
    const QString name = board::newBoardName(*typed);
    // The name becomes a file name: nothing that could leave the board folder or that no file can be called.
    if (!board::isValidBoardName(name)) {
        ui::Dialogs::current().message(this, Label11->text());
        return;
    }
    const QString path = storage::boardFilePath(board::boardFileName(name));
    const QFileInfo info(path);
    // A link counts even when it leads nowhere: writing through it would create a file somewhere else.
    if (info.exists() || info.isSymLink()) {
        ui::Dialogs::current().message(this, Label8->text());
        return;
    }

    board::createBoardFile(path);

    // The entry may still be listed when its file was removed behind the program's back.
    if (!listHasBoard(*ListBox1, name))
        start::addBoardName(*ListBox1, name);
}

void TForm4::deleteSelectedBoard()
{
    // The first entry cannot be deleted from here.
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item || !item->isSelected() || ListBox1->row(item) < 1)
        return;
    const auto focusList = qScopeGuard([this] { ListBox1->setFocus(); });

    const QString entry = item->text();
    const QString text = Label9->text() + QChar(13) + QChar(13) + u'"' + entry + u'"';
    if (!ui::Dialogs::current().question(this, Label10->text(), text))
        return;
    // A file that cannot be deleted leaves the list all the same; it is listed again the next time. The fight
    // kept for the board goes with it.
    const QString boardFileName = board::boardFileName(start::BoardListItem::boardNameOf(*item));
    storage::removeFile(storage::boardFilePath(boardFileName));
    fight::FightController::forgetFight(boardFileName);
    delete ListBox1->takeItem(ListBox1->row(item));
}

void TForm4::ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    QWidget* viewport = ListBox1->viewport();

    // After a scroll every visible entry is drawn again, each over the background of its new place.
    const int top = listTopIndex();
    if (top != lastTopIndex) {
        lastTopIndex = top;
        viewport->update();
        return;
    }

    // The list's pixels lie over these pixels of the background picture.
    const QPoint offset = Image1->mapFrom(this, viewport->mapTo(this, QPoint(0, 0)));
    const QPixmap background = Image1->renderedPicture();
    const qreal ratio = background.devicePixelRatio();
    const auto inPicture = [&](const QRect& r) {
        const QRectF moved(r.translated(offset));
        return QRectF(moved.topLeft() * ratio, moved.size() * ratio);
    };

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(QRectF(rect), background, inPicture(rect));

    // The space below the last entry shows the background too, from a slightly taller piece squeezed into it.
    const int stripTop = rect.y() + rect.height();
    if (index == ListBox1->count() - 1 && stripTop < viewport->height()) {
        const QRect strip(rect.x(), stripTop, rect.width(), viewport->height() - stripTop);
        painter.drawPixmap(QRectF(strip), background, inPicture(strip.adjusted(0, 0, 0, 15)));
    }

    if (selected) {
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(0, 0, -1, -1), 2.5, 2.5);
    }

    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(Qt::white);
    painter.setFont(ListBox1->font());
    painter.drawText(rect.adjusted(3, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     ListBox1->item(index)->text());
}
