// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/PanelBadge.h"

#include "windows/board/TurnMarks.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QString suffixOf(PanelBadge::Kind kind)
{
    switch (kind) {
    case PanelBadge::Kind::Copy:
        return QStringLiteral("_Copy");
    case PanelBadge::Kind::Conditions:
        return QStringLiteral("_Conditions");
    case PanelBadge::Kind::Waiting:
        return QStringLiteral("_Waiting");
    case PanelBadge::Kind::Selected:
        break;
    }
    return QStringLiteral("_Selected");
}

} // namespace

QRect PanelBadge::boxOf(Kind kind)
{
    switch (kind) {
    case Kind::Copy:
        return CopyBox;
    case Kind::Conditions:
        return ConditionsBox;
    case Kind::Waiting:
        return WaitingBox;
    case Kind::Selected:
        break;
    }
    return SelectedBox;
}

PanelBadge::PanelBadge(Kind kind, QWidget* panel) : QWidget(panel), m_kind(kind)
{
    setObjectName(panel->objectName() + suffixOf(kind));
    setGeometry(boxOf(kind));
    // A click goes to the panel beneath; the tooltip still shows.
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void PanelBadge::showNumber(int number, const QString& toolTip, const QString& accessibleName)
{
    m_number = number;
    setToolTip(toolTip);
    setAccessibleName(accessibleName);
    setVisible(number > 0);
    if (number > 0) {
        raise();
        update();
    }
}

void PanelBadge::paintEvent(QPaintEvent*)
{
    const QColor background = parentWidget()->palette().color(QPalette::Window);
    const QColor ink = TurnMark::contrastingColour(background);
    const QColor paper = ink == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_kind == Kind::Selected) {
        // The selection's own colour, edged in the ink, so it shows on any panel colour.
        painter.setPen(QPen(ink, 1));
        painter.setBrush(palette().color(QPalette::Active, QPalette::Highlight));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setBrush(paper);
    // A sign for what the badge counts, then the number; the copy's number alone, after a "#".
    const qreal middle = height() / 2.0;
    const qreal reach = std::min(4.0, middle - 2);
    int textLeft = 10;
    if (m_kind == Kind::Conditions) {
        QPainterPath diamond;
        diamond.moveTo(5, middle - reach);
        diamond.lineTo(5 + reach, middle);
        diamond.lineTo(5, middle + reach);
        diamond.lineTo(5 - reach, middle);
        diamond.closeSubpath();
        painter.drawPath(diamond);
    } else if (m_kind == Kind::Waiting) {
        painter.drawRect(QRectF(3, middle - reach, 2, 2 * reach));
        painter.drawRect(QRectF(7, middle - reach, 2, 2 * reach));
    } else {
        textLeft = 0;
    }
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(std::min(11, height() - 1));
    const QString number = m_number > 99 ? QStringLiteral("99") : QString::number(m_number);
    painter.setFont(font);
    painter.setPen(paper);
    painter.drawText(QRect(textLeft, 0, width() - textLeft, height()), Qt::AlignCenter,
                     m_kind == Kind::Copy ? u'#' + number : number);
}
