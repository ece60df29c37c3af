// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

// Lets a window see every key press meant for one of its controls before the control does, whichever control
// has the focus. The key still reaches the control afterwards, unless the handler takes it.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    // Returns true to take the key: the control then never sees it.
    using Handler = std::function<bool(const QKeyEvent& event)>;

    // Watches the key presses of window (which owns this object) and hands each one to handler once.
    KeyPreview(QWidget* window, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    Handler m_handler;
    // The key press seen last and the control it was seen at, to tell a new key press from one on its way up.
    const QEvent* m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
};
