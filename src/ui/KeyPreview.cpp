// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KeyPreview.h"

#include <QCoreApplication>
#include <QKeyEvent>

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    // A filter on the application sees a key press before the control it is sent to, wherever the focus is.
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    QWidget* window = receiver->window();
    // An open drop-down list is a pop-up window of its own that belongs to a control of this window.
    if (window != m_window && window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    if (window != m_window)
        return false;
    // A key press that a control leaves alone travels on to the control's parent, and this filter sees it again
    // there. Only its first receiver counts: the focus may have moved meanwhile (a command may even have closed a
    // dialog or hidden the window), so the way up is told by the event and the parent, not by the focus.
    const bool onItsWayUp = event == m_lastEvent && m_lastReceiver && m_lastReceiver->parentWidget() == receiver;
    m_lastEvent = event;
    m_lastReceiver = receiver;
    if (onItsWayUp)
        return false;
    return m_handler(*static_cast<const QKeyEvent*>(event));
}
