// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/PanelBadge.h"

#include "windows/board/TurnMarks.h"

#include <QPainter>
#include <QPainterPath>

PanelBadge::PanelBadge(Kind kind, QWidget* panel) : QWidget(panel), m_kind(kind)
{
    // The name is built from the panel's, so the panel must have its object name before the badge
    // is made.
    setObjectName(panel->objectName() +
                  (kind == Kind::Conditions ? QStringLiteral("_Conditions") : QStringLiteral("_Waiting")));
    setGeometry(kind == Kind::Conditions ? ConditionsBox : WaitingBox);
    // A click goes to the panel beneath; the tooltip still shows.
    setFocusPolicy(Qt::NoFocus);
    // An explicitly hidden child stays hidden when its panel is shown, so the badge waits for
    // showNumber() with a number above 0.
    hide();
}

void PanelBadge::showNumber(int number, const QString& toolTip, const QString& accessibleName)
{
    m_number = number;
    setToolTip(toolTip);
    setAccessibleName(accessibleName);
    // A negative number hides the badge just as 0 does.
    setVisible(number > 0);
    if (number > 0) {
        raise();
        // A badge that is already visible is not repainted by setVisible(), so a changed number
        // needs this.
        update();
    }
}

void PanelBadge::paintEvent(QPaintEvent*)
{
    // The colour is read from the panel at each painting, so the badge keeps no copy that could go
    // stale.
    const QColor background = parentWidget()->palette().color(QPalette::Window);
    const QColor ink = TurnMark::contrastingColour(background);
    const QColor paper = ink == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setBrush(paper);
    // A sign for what the badge counts, then the number.
    const qreal middle = height() / 2.0;
    // At a height of 17 the middle is 8.5, so the diamond reaches from 4.5 to 12.5 down and from 1
    // to 9 across, clear of the number, which starts at 10.
    if (m_kind == Kind::Conditions) {
        QPainterPath diamond;
        diamond.moveTo(5, middle - 4);
        diamond.lineTo(9, middle);
        diamond.lineTo(5, middle + 4);
        diamond.lineTo(1, middle);
        diamond.closeSubpath();
        painter.drawPath(diamond);
    } else {
        painter.drawRect(QRectF(3, middle - 4, 2, 8));
        painter.drawRect(QRectF(7, middle - 4, 2, 8));
    }
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(11);
    // Only two digits fit: 120 is drawn as "99", while the tooltip keeps the text it was given.
    const QString text = m_number > 99 ? QStringLiteral("99") : QString::number(m_number);
    painter.setFont(font);
    painter.setPen(paper);
    painter.drawText(QRect(10, 0, width() - 10, height()), Qt::AlignCenter, text);
}
