// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/ArrowButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ArrowButton::ArrowButton(board::Direction direction, QWidget* parent) : ui::PictureBox(parent), m_direction(direction)
{
    setScaling(Scaling::Stretch);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    loadPicture(direction == board::Direction::Down ? QStringLiteral(":/pictures/button-down.svg")
                                                    : QStringLiteral(":/pictures/button-up.svg"));
}

void ArrowButton::mousePressEvent(QMouseEvent* event)
{
    // Any button steps: a game master may hit the arrow with whichever button is at hand.
    m_pressed = true;
    update();
    event->accept();
    Q_EMIT mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void ArrowButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    update();
    event->accept();
}

void ArrowButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    ui::PictureBox::enterEvent(event);
}

void ArrowButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    ui::PictureBox::leaveEvent(event);
}

void ArrowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed, the button sinks by a pixel and darkens; under the mouse it lightens.
    painter.drawPixmap(0, m_pressed ? 1 : 0, renderedPicture());
    if (!m_pressed && !m_hovered)
        return;
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()).adjusted(0.5, m_pressed ? 1.5 : 0.5, -0.5, -0.5), 4.5, 4.5);
    painter.fillPath(face, m_pressed ? QColor(0, 0, 0, 40) : QColor(255, 255, 255, 70));
}
