// SPDX-License-Identifier: GPL-3.0-or-later
// A second copy of the program for the shared board test, run as a process of its own on the same program folder
// and state folder:
//   second_copy <program folder> <state folder> <board file name> [wait]
// opens the board as the board window opens it, ticks the players' bold box in the setup window, steps player 2's
// hit points up once and closes the board window, which saves. Exits 0 when the board was saved and closed without
// a dialog on the way; every dialog it would have shown (a question, an error) goes to standard error and makes it
// exit 7. With "wait" it prints "ready" before it closes the window and waits for a line on its standard input, so
// that the other copy can close first.
#include "app/VitrackApp.h"
#include "model/board/BoardLayout.h"
#include "storage/Paths.h"
#include "support/FakeDialogs.h"
#include "windows/board/TForm1.h"
#include "windows/setup/TForm2.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTextStream>
#include <QtTest>

namespace {

int run(int argc, char* argv[])
{
    if (argc != 4 && !(argc == 5 && QByteArray(argv[4]) == "wait"))
        return 2;
    storage::setProgramFolder(QFile::decodeName(argv[1]));
    storage::setStateFolder(QFile::decodeName(argv[2]));

    VitrackApp windows;
    TForm1& board = windows.form1();
    board.boardFileName = QFile::decodeName(argv[3]);
    board.show();
    if (!board.boardLoaded())
        return 3;

    TForm2& setup = windows.form2();
    setup.show();
    setup.CheckBox1->click();
    setup.hide();

    QWidget* up = board.findControl(board::arrowName(board::Direction::Up, board::PlayerRow, 2));
    if (!up)
        return 4;
    QTest::mouseClick(up, Qt::LeftButton);
    if (argc == 5) {
        QTextStream(stdout) << "ready" << Qt::endl;
        if (QTextStream(stdin).readLine().isNull())
            return 6;
    }
    return board.close() ? 0 : 5;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    const int result = run(argc, argv);
    if (dialogs.shown.isEmpty())
        return result;
    QTextStream errors(stderr);
    for (const FakeDialogs::Shown& shown : dialogs.shown)
        errors << shown.kind << ": " << shown.title << ' ' << shown.text << Qt::endl;
    return 7;
}
