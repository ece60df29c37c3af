// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/board/BoardLayout.h"
#include "ui/PictureBox.h"

#include <QPoint>

// A hit-point arrow: reacts the moment any mouse button goes down on it, once per press (no repeat while held),
// and never takes the keyboard focus from the field being edited.
class ArrowButton : public ui::PictureBox {
    Q_OBJECT
public:
    ArrowButton(board::Direction direction, QWidget* parent = nullptr);

    board::Direction direction() const { return m_direction; }

Q_SIGNALS:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    board::Direction m_direction;
    bool m_pressed = false;
    bool m_hovered = false;
};
