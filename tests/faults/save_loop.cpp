// A child program for the kill test: saves again and again through the program's own code until it is killed.
//   save_loop board <program folder>      the board window's save of the player row (board file and settings)
//   save_loop bestiary <program folder>   the store of a downloaded bestiary
//   save_loop reference <program folder>  saves the board's two states once each and copies them beside it
//   save_loop list <program folder>       lists the boards, as the start window does, and prints them
// The first two print "saving" once the first save is done, so the killer knows the loop is running.
#include "app/VitrackApp.h"
#include "appearance/BestiaryDownload.h"
#include "board/BoardLayout.h"
#include "board/TForm1.h"
#include "start/BoardList.h"
#include "storage/Paths.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <cstdio>

namespace {

// One state of the player row; the two states differ in every field.
void fillPlayerRow(TForm1& board, int state)
{
    for (int column = 1; column <= board::ColumnCount; ++column) {
        board.findControl<QLineEdit>(board::nameFieldName(column))
            ->setText(
                QStringLiteral("Held %1 %2").arg(column).arg(state == 0 ? QStringLiteral("A") : QStringLiteral("B")));
        int n = 0;
        for (board::Value value : board::AllValues)
            board.findControl<QLineEdit>(board::valueFieldName(value, board::PlayerRow, column))
                ->setText(QString::number(state * 100 + column * 10 + n++));
    }
    board.move(state == 0 ? QPoint(10, 20) : QPoint(30, 40));
}

void ready()
{
    std::puts("saving");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray mode = argv[1];
    storage::setProgramFolder(QFile::decodeName(argv[2]));

    if (mode == "list") {
        for (const QString& name : start::boardNamesIn(storage::folderPath(storage::Folder::Ini)))
            std::puts(qPrintable(name));
        return 0;
    }
    if (mode == "bestiary") {
        const QString path = storage::filePath(storage::Folder::Csv, QStringLiteral("Vitrack.csv"));
        QByteArray states[2] = {QByteArray(), QByteArray()};
        for (int i = 0; i < 2000; ++i)
            states[0] += "Goblin " + QByteArray::number(i) + ";7;1;2;3;4;5;6\r\n";
        states[1] = QByteArray(states[0]).replace("Goblin", "Troll ");
        for (int i = 1;; ++i) {
            appearance::storeBestiary(path, states[i % 2]);
            if (i == 1)
                ready();
        }
    }

    VitrackApp windows;
    TForm1& board = windows.form1();
    board.boardFileName = QStringLiteral("Kampf.ini");
    board.show();
    if (!board.boardLoaded())
        return 3;
    if (mode == "reference") {
        for (int state : {0, 1}) {
            fillPlayerRow(board, state);
            board.SAVE_PANELS();
            const QString suffix = QStringLiteral(".state%1").arg(state);
            const QString boardFile = storage::boardFilePath(board.boardFileName);
            QFile::remove(boardFile + suffix);
            QFile::remove(storage::settingsFilePath() + suffix);
            if (!QFile::copy(boardFile, boardFile + suffix) ||
                !QFile::copy(storage::settingsFilePath(), storage::settingsFilePath() + suffix))
                return 4;
        }
        return 0;
    }
    if (mode != "board")
        return 2;
    for (int i = 1;; ++i) {
        fillPlayerRow(board, i % 2);
        board.SAVE_PANELS();
        if (i == 1)
            ready();
    }
}
