// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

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

} // namespace ui
