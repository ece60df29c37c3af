/*
 * Paints a board's name in white, outlining the selected row.
 */
#include "start/TForm4.h"

#include <QListWidget>
#include <QPainter>

// Adding, deleting and drawing the boards of the list.

void TForm4::Image2Click() {}

void TForm4::Image3Click() {}

void TForm4::ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    painter.setPen(Qt::white);
    // An outline draws one pixel beyond its width and height, hence the shrinking.
    if (selected)
        painter.drawRoundedRect(rect.adjusted(0, 0, -1, -1), 2.5, 2.5);
    painter.drawText(rect.adjusted(3, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, ListBox1->item(index)->text());
}
