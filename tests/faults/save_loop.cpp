// SPDX-License-Identifier: GPL-3.0-or-later
// A child program for the kill test: saves again and again through the program's own code until it is killed.
//   save_loop board <program folder>      the board window's save of the player row (board file and settings)
//   save_loop bestiary <program folder>   the store of a downloaded bestiary
//   save_loop reference <program folder>  saves the board's two states once each and copies them beside it
//   save_loop list <program folder>       lists the boards, as the start window does, and prints them
//   save_loop fight <program folder> <state folder> <seed> [<board name>]
//                                         opens the board (Kampf unless named), restores the fight a kill cut
//                                         short (answering Yes),
//                                         then changes panels through the window again and again (arrows, picks,
//                                         typed values, turn steps) and now and then saves the board; it prints the fight's
//                                         digest once the board is open ("restored <digest>", or "opened <digest>"
//                                         when there was no fight to restore), then "changing",
//                                         then "<milliseconds> <digest>" after every change, the milliseconds on
//                                         the system's monotonic clock
// The first two print "saving" once the first save is done, so the killer knows the loop is running.
#include "app/VitrackApp.h"
#include "model/board/BoardLayout.h"
#include "model/board/BoardName.h"
#include "model/download/BestiaryDownload.h"
#include "model/fight/FightController.h"
#include "model/fight/FightFile.h"
#include "storage/Paths.h"
#include "ui/Dialogs.h"
#include "windows/board/ArrowButton.h"
#include "windows/board/TForm1.h"
#include "windows/start/BoardList.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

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

// Restores a fight that a kill cut short; any other dialog ends the child, which the killer sees.
class RestoringDialogs final : public ui::Dialogs {
public:
    void message(QWidget*, const QString& text) override { fail(text); }
    bool question(QWidget*, const QString&, const QString&) override
    {
        asked = true;
        return true;
    }
    bool confirm(QWidget*, const QString& text) override { return fail(text); }
    std::optional<QString> inputText(QWidget*, const QString&, const QString& text) override
    {
        fail(text);
        return std::nullopt;
    }
    std::optional<QColor> chooseColor(QWidget*, const QColor&, const QList<QColor>&) override { return std::nullopt; }
    void error(QWidget*, const QString& text) override { fail(text); }

    // Whether the program offered a fight to restore.
    bool asked = false;

private:
    static bool fail(const QString& text)
    {
        std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(text));
        std::exit(6);
    }
};

long long monotonicMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The fight on the board, in a few letters: equal for equal fights.
QByteArray digest(const TForm1& board)
{
    const fight::KeptFight kept{board.fight(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC), false};
    return QCryptographicHash::hash(fight::toJson(kept, board.boardFileName), QCryptographicHash::Sha1).toHex();
}

// One change of the fight as a user makes it: an arrow, a pick, a value typed and finished with Enter, a step of the
// turn (Ctrl+N, now and then Ctrl+Shift+N or Ctrl+D), or a condition given for a few turns.
void changePanel(TForm1& board, QRandomGenerator& random)
{
    const int column = int(random.bounded(board::ColumnCount)) + 1;
    const int row = int(random.bounded(board::RowCount)) + 1;
    switch (random.bounded(5)) {
    case 3: {
        const quint32 which = random.bounded(6);
        const Qt::KeyboardModifiers back = which == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, which == 1 ? Qt::Key_D : Qt::Key_N, Qt::ControlModifier | back);
        QApplication::sendEvent(&board, &press);
        break;
    }
    case 4: {
        fight::Condition condition;
        condition.text = QStringLiteral("Gift %1").arg(random.bounded(100));
        condition.turns = int(random.bounded(4));
        condition.clock = int(random.bounded(fight::PanelCount));
        condition.ending = random.bounded(2) ? fight::Condition::Ending::Start : fight::Condition::Ending::End;
        board.fightController().addCondition(fight::Snapshot::indexOf(row, column), condition);
        break;
    }
    case 0: {
        const auto direction = random.bounded(2) == 0 ? board::Direction::Down : board::Direction::Up;
        auto* arrow = board.findControl<ArrowButton>(board::arrowName(direction, row, column));
        Q_EMIT arrow->mouseDown(Qt::LeftButton, Qt::NoModifier, QPoint());
        break;
    }
    case 1:
        if (row != board::PlayerRow) {
            auto* box = board.findControl<QComboBox>(board::creatureBoxName(row, column));
            const int entry = int(random.bounded(box->count()));
            box->setCurrentIndex(entry);
            Q_EMIT box->activated(entry);
            break;
        }
        [[fallthrough]];
    default: {
        const board::Value value = board::AllValues[random.bounded(int(board::ValueCount))];
        auto* field = board.findControl<QLineEdit>(board::valueFieldName(value, row, column));
        field->setText(QString::number(random.bounded(100)));
        Q_EMIT field->editingFinished();
        break;
    }
    }
}

int fightLoop(const QString& stateFolder, quint32 seed, const QString& boardName)
{
    storage::setStateFolder(stateFolder);
    RestoringDialogs dialogs;
    ui::Dialogs::install(&dialogs);
    VitrackApp windows;
    TForm1& board = windows.form1();
    board.boardFileName = board::boardFileName(boardName);
    board.show();
    if (!board.boardLoaded())
        return 3;
    std::printf("%s %s\nchanging\n", dialogs.asked ? "restored" : "opened", digest(board).constData());
    std::fflush(stdout);
    QRandomGenerator random(seed);
    int changes = 0;
    QTimer step;
    step.setSingleShot(true);
    QObject::connect(&step, &QTimer::timeout, &board, [&] {
        changePanel(board, random);
        std::printf("%lld %s\n", monotonicMilliseconds(), digest(board).constData());
        std::fflush(stdout);
        if (++changes % 16 == 0)
            board.SAVE_PANELS();
        step.start(int(random.bounded(1, 30)));
    });
    step.start(0);
    return QApplication::exec();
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
    if (argc != 3 && argc != 5 && argc != 6)
        return 2;
    const QByteArray mode = argv[1];
    storage::setProgramFolder(QFile::decodeName(argv[2]));
    if (mode == "fight" && argc >= 5)
        return fightLoop(QFile::decodeName(argv[3]), QByteArray(argv[4]).toUInt(),
                         argc == 6 ? QString::fromUtf8(argv[5]) : QStringLiteral("Kampf"));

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
