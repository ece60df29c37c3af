// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Application.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>

namespace ui {

void setWaitCursor()
{
    // One override at most, so a single call to setNormalCursor() always brings the arrow back.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void setNormalCursor()
{
    // Override cursors form a stack, so the loop also removes those pushed by other code.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool isWaitCursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

void processPendingEvents()
{
    // AllEvents includes user input, so other handlers can run before this returns; callers must
    // expect state to change.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
// Null means the real screens are in use.
Screens* g_screens = nullptr;
}

int Screens::monitorCount() const
{
    return static_cast<int>(QGuiApplication::screens().size());
}

QSize Screens::primaryScreenSize() const
{
    // Without a primary screen the answer is an invalid size of -1 by -1, which makes
    // keptOnScreen() return (0, 0) for every position.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

Screens& Screens::current()
{
    static Screens real;
    return g_screens ? *g_screens : real;
}

// The replacement must live until another one or nullptr is installed, since current() hands out a
// reference to it.
void Screens::install(Screens* replacement)
{
    g_screens = replacement;
}

QPoint keptOnScreen(QPoint leftTop, QSize screen)
{
    // Each coordinate is judged alone: (2000, 50) on a 1920x1080 screen becomes (0, 50).
    QPoint kept = leftTop;
    if (kept.x() > screen.width() || kept.x() < 0)
        kept.setX(0);
    if (kept.y() > screen.height() || kept.y() < 0)
        kept.setY(0);
    return kept;
}

std::optional<QPoint> frameKeptOnScreen(QPoint clientLeftTop, QMargins frame, QSize screen)
{
    // A client area at (3, 100) with margins of 8 left and 31 top has its frame at (-5, 69). The
    // result is then (0, 69), a position for the frame, not for the client area.
    const QPoint frameLeftTop = clientLeftTop - QPoint(frame.left(), frame.top());
    const QPoint kept = keptOnScreen(frameLeftTop, screen);
    return kept == frameLeftTop ? std::nullopt : std::optional(kept);
}

} // namespace ui
