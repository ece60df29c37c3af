// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/start/LanguageBox.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QTimer>

namespace start {

namespace {

const QColor Edge(0x40, 0x40, 0x40);
// The style sheet's drop-down part at the right, and its padding left and right of the entry.
constexpr int DropDownWidth = 16;
constexpr int Padding = 2;
constexpr int IconSpacing = 4;

} // namespace

LanguageBox::LanguageBox(QWidget* parent) : QComboBox(parent) {}

QString LanguageBox::lookStyleSheet()
{
    return QStringLiteral(
        "QComboBox { background: black; color: white; border: 1px solid #404040; padding: 0 2px; }"
        "QComboBox QAbstractItemView { background: black; color: white; selection-background-color: #404040; }");
}

void LanguageBox::setLookStyleSheet()
{
    if (m_styled)
        return;
    m_styled = true;
    setStyleSheet(lookStyleSheet());
}

void LanguageBox::showPopup()
{
    setLookStyleSheet();
    QComboBox::showPopup();
}

void LanguageBox::paintEvent(QPaintEvent*)
{
    if (!m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &LanguageBox::setLookStyleSheet);
    }
    QPainter painter(this);
    const QRect box = rect();
    painter.fillRect(box, Qt::black);
    // The edge is one pixel of the layout wide, whatever the screen's pixel ratio, and blends into its
    // neighbours where that is a fraction of a device pixel.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF edge(box);
    painter.fillRect(QRectF(edge.left(), edge.top(), edge.width(), 1), Edge);
    painter.fillRect(QRectF(edge.left(), edge.bottom() - 1, edge.width(), 1), Edge);
    painter.fillRect(QRectF(edge.left(), edge.top(), 1, edge.height()), Edge);
    painter.fillRect(QRectF(edge.right() - 1, edge.top(), 1, edge.height()), Edge);
    painter.restore();
    const QRect dropDown(box.right() - DropDownWidth, box.top() + 1, DropDownWidth, box.height() - 2);

    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The entry ends a pixel short of the drop-down part's padding.
    const QRect content(box.left() + 1 + Padding, box.top() + 1, dropDown.left() - box.left() - 2 - 2 * Padding,
                        box.height() - 2);
    int x = content.left();
    if (!option.currentIcon.isNull()) {
        const QPixmap icon = option.currentIcon.pixmap(option.iconSize, devicePixelRatioF());
        painter.drawPixmap(x, content.top() + (content.height() - option.iconSize.height()) / 2, icon);
        x += option.iconSize.width() + IconSpacing;
    }
    if (x <= content.right()) {
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(QRect(x, content.top(), content.right() - x + 1, content.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, option.currentText);
    }

    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = dropDown;
    arrow.palette.setColor(QPalette::ButtonText, Qt::white);
    arrow.palette.setColor(QPalette::WindowText, Qt::white);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

} // namespace start
