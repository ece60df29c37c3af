// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/TurnMarks.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

namespace {

// The relative luminance of a colour, as contrast is measured for text on screen.
double luminance(const QColor& colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

} // namespace

TurnMark::TurnMark(Kind kind, QWidget* board) : QWidget(board), m_kind(kind)
{
    setObjectName(kind == Kind::Acting ? QStringLiteral("TurnMark") : QStringLiteral("NextMark"));
    // A mark is to be seen: clicks and the wheel go to the controls beneath it, and it never takes the focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

QColor TurnMark::contrastingColour(const QColor& background)
{
    const double l = luminance(background);
    // Contrast ratio against black is (l + 0.05) / 0.05, against white 1.05 / (l + 0.05).
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

void TurnMark::place(QWidget* panel, const QString& roundText)
{
    if (!panel) {
        hide();
        return;
    }
    const QColor background = panel->palette().color(QPalette::Window);
    m_colour = contrastingColour(background);
    m_inner = m_colour == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
    m_roundText = m_kind == Kind::Acting ? roundText : QString();
    if (parentWidget() != panel)
        setParent(panel);
    setGeometry(panel->rect());
    updateMask();
    show();
    raise();
    update();
}

void TurnMark::updateMask()
{
    const int width = m_kind == Kind::Acting ? ActingWidth : NextWidth;
    QRegion ring = QRegion(rect()) - QRegion(rect().adjusted(width, width, -width, -width));
    if (!m_roundText.isEmpty())
        ring += QRegion(RoundBox);
    setMask(ring);
}

void TurnMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_kind == Kind::Acting) {
        painter.fillRect(rect(), m_colour);
        // An inner line of the other colour keeps the frame apart from a panel of nearly its own colour.
        painter.setPen(QPen(m_inner, 1));
        painter.drawRect(rect().adjusted(ActingWidth - 1, ActingWidth - 1, -ActingWidth, -ActingWidth));
        if (!m_roundText.isEmpty()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colour);
            painter.drawRoundedRect(RoundBox, 4, 4);
            QFont font = this->font();
            font.setBold(true);
            font.setPixelSize(11);
            // Long rounds shrink to fit the corner.
            while (font.pixelSize() > 7 && QFontMetrics(font).horizontalAdvance(m_roundText) > RoundBox.width() - 2)
                font.setPixelSize(font.pixelSize() - 1);
            painter.setFont(font);
            painter.setPen(m_inner);
            painter.drawText(RoundBox, Qt::AlignCenter, m_roundText);
        }
        return;
    }
    QPen pen(m_colour, NextWidth, Qt::DashLine);
    pen.setDashPattern({3, 2});
    painter.setPen(pen);
    painter.drawRect(QRectF(rect()).adjusted(NextWidth / 2.0, NextWidth / 2.0, -NextWidth / 2.0, -NextWidth / 2.0));
}
