// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>

#include <optional>

namespace ui {

// The mouse cursor of the whole program: the hourglass while a long action runs, else the normal arrow.
void setWaitCursor();
void setNormalCursor();
bool isWaitCursorShown();

// Restores the normal cursor when it leaves scope, whatever path the handler took.
class WaitCursor {
public:
    WaitCursor() { setWaitCursor(); }
    ~WaitCursor() { setNormalCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Lets the window system process the pending messages inside a handler, so changes are painted now.
void processPendingEvents();

// Monitors as the board window sees them; tests install their own answer.
class Screens {
public:
    virtual ~Screens() = default;
    virtual int monitorCount() const;
    virtual QSize primaryScreenSize() const;

    static Screens& current();
    static void install(Screens* replacement); // not owned; nullptr restores the real screens
};

// Where a window's left and top edges go so that it stays on a single screen: a left edge right of the screen or
// left of it goes to 0, then a top edge below or above it.
QPoint keptOnScreen(QPoint leftTop, QSize screen);
// The same for a window whose frame the window system has drawn round its client area: the edges are the frame's,
// which lies frame's margins outside the client area. Nullopt when the frame stays where it is.
std::optional<QPoint> frameKeptOnScreen(QPoint clientLeftTop, QMargins frame, QSize screen);

} // namespace ui
