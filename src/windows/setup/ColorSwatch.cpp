// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/setup/ColorSwatch.h"

#include <QPainter>

namespace appearance {

// Keeps one colour and asks for a repaint only when setFillColor() brings a different one.
ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent) {}

void ColorSwatch::setFillColor(const QColor& color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Inset one pixel per side: 65 by 17 leaves 63 by 15.
    painter.fillRect(rect().adjusted(1, 1, -1, -1), m_fill);
}

} // namespace appearance
