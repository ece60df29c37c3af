// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bestiary/BestiaryPreload.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <optional>

class OverviewWindow;
class QWidget;
class TForm1;
class TForm2;
class TForm4;
struct BoardWindowContext;
struct SetupWindowContext;
struct StartWindowContext;

// The program's three windows: the start window (the main window), the board window (which hides itself) and
// the setup window. The windows do not know each other: this is the one place where they meet, each getting
// what it needs of the others as a context of callbacks.
//
// The start window is built at once. The hidden board and setup windows are built right after the start
// window's first paint, so the user sees the start window sooner, or earlier when something needs them; a
// window built late gets its context and the interface language in effect, and looks and behaves as if it had
// been built with the start window. The board window is built there in steps through the event loop, each well
// under a frame, so that the start window answers keys and clicks meanwhile; it is seen by nothing until it is
// whole, and form1() finishes it at once when it is needed before.
//
// While the start window is open, the bestiary of the board selected there is read ahead on a worker thread, so
// that Enter finds it read; the board window takes it only when it is true to the file.
class VitrackApp : public QObject {
public:
    VitrackApp();
    ~VitrackApp() override;

    TForm4& form4() { return *Form4; }
    // The board and setup windows, built now if they are not yet.
    TForm1& form1();
    TForm2& form2();

    // The fight's overview beside the board, built now if it is not yet.
    OverviewWindow& overview();

    // The windows an interface language applies to, every one of them built.
    QList<QWidget*> windows();

    // Shows the main window, which runs its show handler.
    void start();

    // The bestiary read ahead for the board selected in the start window.
    board::BestiaryPreload& bestiaryReadAhead() { return m_preload; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The windows built so far: a language goes on these, and a window built later takes it on then.
    QList<QWidget*> builtWindows() const;

    StartWindowContext startWindowContext();
    BoardWindowContext boardWindowContext();
    SetupWindowContext setupWindowContext();

    std::unique_ptr<TForm4> Form4;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;
    QPointer<OverviewWindow> m_overview; // a child of the board window
    // The board window while it is built in steps; it becomes Form1 when whole.
    std::unique_ptr<TForm1> m_boardBuilding;
    void buildBoardWindowStep();
    void boardWindowBuilt();
    // Where the start window placed the board window before it was built.
    std::optional<QPoint> m_boardPosition;

    // The bestiary of the board selected in the start window, read while the user chooses; started once the
    // start window is on the screen.
    void readAheadSelectedBoard();
    board::BestiaryPreload m_preload;
    QString m_selectedBoard;
    bool m_startWindowPainted = false;
};
