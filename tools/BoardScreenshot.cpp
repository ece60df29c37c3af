// SPDX-License-Identifier: GPL-3.0-or-later
// Lays out a temporary program folder from the sample data, opens the sample board through the start window as
// a user would, stages a fight and saves a picture of the board window, and of the setup window that Ctrl+S opens.
//
// Usage: vitrack-screenshot <board.png> [--start <start.png>] [--setup <setup.png>] [--pictures <sheet.png>]
//                           [--long-list <start.png>] [--restore <question.png>] [--turn <board.png>]
//                           [--keys <help.png>] [--story <board.png>] [--conditions <window.png>]
//                           [--overview <window.png>] [--no-module <message.png>] [--data <folder>]
// --long-list pictures the start window once more, with more boards than its list shows at once; --restore pictures
// the question that a board asks when it opens after its program ended without closing it; --turn pictures the
// board once more, mid-round (Ctrl+N three times), and --keys the window that F1 opens; --story the board with
// conditions, a panel waiting and panels that have acted, --conditions the conditions window (Ctrl+E) and
// --overview the fight's overview (Ctrl+O); --no-module the message of a download whose module is missing.

#include "app/VitrackApp.h"
#include "model/board/BoardLayout.h"
#include "model/download/DownloadModule.h"
#include "model/fight/FightController.h"
#include "storage/IniFile.h"
#include "storage/Paths.h"
#include "ui/Dialogs.h"
#include "ui/Translator.h"
#include "windows/board/ConditionDialog.h"
#include "windows/board/TForm1.h"
#include "windows/overview/OverviewWindow.h"
#include "windows/setup/DownloadFlow.h"
#include "windows/setup/TForm2.h"
#include "windows/start/TForm4.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// No dialog may wait for a click here: messages go to the console, an error fails the run.
class ConsoleDialogs final : public ui::Dialogs {
public:
    bool failed = false;

    void message(QWidget*, const QString& text) override { print("message", text); }
    bool question(QWidget*, const QString&, const QString& text) override
    {
        print("question", text);
        return false;
    }
    bool confirm(QWidget*, const QString& text) override
    {
        print("question", text);
        return false;
    }
    std::optional<QString> inputText(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QColor> chooseColor(QWidget*, const QColor&, const QList<QColor>&) override { return std::nullopt; }
    void error(QWidget*, const QString& text) override
    {
        print("error", text);
        failed = true;
    }

private:
    static void print(const char* kind, const QString& text)
    {
        std::fprintf(stderr, "%s: %s\n", kind, qPrintable(text));
    }
};

bool copyFiles(const QString& from, const QString& nameFilter, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList({nameFilter}, QDir::Files))
        if (!QFile::copy(source.filePath(name), to + u'/' + name))
            return false;
    return true;
}

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// The board in the middle of a fight: some NPCs and monsters chosen, some hit points lost. Creatures are picked
// only where the bestiary offers them, and only combatants on the board take hits.
void stageFight(TForm1& board)
{
    struct Combatant {
        int row, column, item, hits;
    };
    const Combatant fight[] = {{1, 1, 0, 7},  {1, 3, 0, 12}, {2, 1, 2, 0}, {2, 2, 5, 4},  {2, 3, 9, 0},
                               {3, 1, 3, 9},  {3, 2, 3, 3},  {3, 3, 3, 0}, {3, 4, 7, 15}, {3, 5, 11, 0},
                               {4, 1, 14, 6}, {4, 2, 14, 0}, {4, 4, 20, 2}};
    for (const Combatant& combatant : fight) {
        if (combatant.row > board::PlayerRow) {
            auto* box = board.findControl<QComboBox>(board::creatureBoxName(combatant.row, combatant.column));
            if (!box || box->count() <= combatant.item)
                continue;
            box->setCurrentIndex(combatant.item);
            Q_EMIT box->activated(combatant.item);
        }
        QWidget* down = board.findControl(board::arrowName(board::Direction::Down, combatant.row, combatant.column));
        for (int i = 0; i < combatant.hits; ++i)
            QTest::mouseClick(down, Qt::LeftButton);
    }
}

// The turn's story on the board that --turn left mid-round: conditions on four combatants (one counting another's
// turns), the acting one waiting, a step on; then the board, the conditions window of the first player and the
// fight's overview, each a picture.
bool pictureStory(VitrackApp& windows, TForm1& board, const QString& boardPath, const QString& conditionsPath,
                  const QString& overviewPath)
{
    fight::FightController& fight = board.fightController();
    const auto give = [&](int row, int column, const QString& text, int turns, int clock, bool atStart) {
        fight::Condition condition;
        condition.text = text;
        condition.turns = turns;
        condition.clock = clock;
        condition.ending = atStart ? fight::Condition::Ending::Start : fight::Condition::Ending::End;
        fight.addCondition(fight::Snapshot::indexOf(row, column), condition);
    };
    const int acting = fight.fight().turn.panel;
    give(3, 1, QStringLiteral("Brennend"), 3, fight::Snapshot::indexOf(3, 1), false);
    give(1, 1, QStringLiteral("Gesegnet"), 2, fight::Snapshot::indexOf(1, 4), false);
    give(4, 1, QStringLiteral("Vergiftet"), 0, -1, false);
    if (acting >= 0)
        give(fight::Snapshot::rowOf(acting), fight::Snapshot::columnOf(acting), QStringLiteral("Betäubt"), 1, acting,
             true);
    QTest::keyClick(&board, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(&board, Qt::Key_N, Qt::ControlModifier);
    QTest::qWait(300);
    if (!boardPath.isEmpty() && !board.grab().save(boardPath))
        return false;
    if (!conditionsPath.isEmpty()) {
        board.activateWindow();
        // Without a window manager the board may never count as active; the focus is given below anyway.
        (void)QTest::qWaitForWindowActive(&board);
        board.focusPanel(0);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : board.findControl(board::nameFieldName(1)), Qt::Key_E, Qt::ControlModifier);
        QTest::qWait(300);
        if (!board.conditionDialog() || !board.conditionDialog()->grab().save(conditionsPath))
            return false;
        board.conditionDialog()->close();
    }
    if (!overviewPath.isEmpty()) {
        windows.overview().toggle();
        QTest::qWait(300);
        if (!windows.overview().grab().save(overviewPath))
            return false;
        windows.overview().toggle();
    }
    return true;
}

// Every picture of the board at three times its size, on the three panel colours, with a value over the icons.
QImage pictureSheet()
{
    const int scale = 3;
    const QStringList pictures = {
        QStringLiteral("shield"),      QStringLiteral("sword"),     QStringLiteral("arrow"),
        QStringLiteral("initiative"),  QStringLiteral("spell"),     QStringLiteral("targeted-spell"),
        QStringLiteral("button-down"), QStringLiteral("button-up"), QStringLiteral("add"),
        QStringLiteral("delete"),      QStringLiteral("vitrack")};
    const int cell = 48 * scale + 12;
    QImage sheet(cell * static_cast<int>(pictures.size()), cell * 3, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 3; ++row) {
        const QColor color = board::colorFromValue(board::defaultBackground(board::kindOfRow(row + 1)));
        painter.fillRect(0, row * cell, sheet.width(), cell, color);
        for (int i = 0; i < pictures.size(); ++i) {
            QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(pictures[i]));
            QSizeF size = renderer.defaultSize();
            const QRectF box(i * cell + 6, row * cell + 6, size.width() * scale, size.height() * scale);
            renderer.render(&painter, box);
            if (i < 6) {
                const board::IconSlot& slot = board::IconSlots[static_cast<std::size_t>(i)];
                const QRect field = slot.field.translated(-slot.iconBox.topLeft());
                const QRectF fieldBox(box.x() + field.x() * scale, box.y() + field.y() * scale, field.width() * scale,
                                      field.height() * scale);
                painter.fillRect(fieldBox, color);
                QFont font(QStringLiteral("Liberation Sans"));
                font.setPixelSize(13 * scale);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(fieldBox, Qt::AlignCenter, QStringLiteral("12"));
            }
        }
    }
    return sheet;
}

// Ctrl+S on the board opens the setup window modally; it is pictured and closed with its OK button from inside
// its own event loop.
bool pictureSetup(TForm1& board, TForm2& setup, const QString& path)
{
    bool saved = false;
    bool shown = false;
    QTimer::singleShot(300, &setup, [&] {
        shown = setup.isVisible();
        if (shown)
            saved = setup.grab().save(path);
        QTest::mouseClick(setup.SpeedButton1, Qt::LeftButton);
    });
    QTest::keyClick(&board, Qt::Key_S, Qt::ControlModifier);
    if (!shown)
        std::fprintf(stderr, "Ctrl+S did not open the setup window\n");
    else if (!saved)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return shown && saved && !setup.isVisible();
}

// More boards than the start window's list shows at once, beside the sample board.
bool addManyBoards(const QString& folder)
{
    const char* const names[] = {"Drachenhort", "Goblinhöhle",   "Gruft",     "Hafenviertel", "Kaiserstadt",
                                 "Katakomben",  "Mondtempel",    "Nebelmoor", "Orklager",     "Räuberwald",
                                 "Sumpfdorf",   "Tiefe Minen",   "Turm",      "Wüstenfort",   "Zwergenbinge",
                                 "Eisfestung",  "Geisterschiff", "Hexenkate", "Schattenpass", "Trollbrücke"};
    const QString sample = folder + QStringLiteral("/ini/Abenteuer.ini");
    for (const char* name : names)
        if (!QFile::copy(sample, folder + QStringLiteral("/ini/") + QString::fromUtf8(name) + QStringLiteral(".ini")))
            return false;
    return true;
}

// Opens the sample board in a fresh run of the program after the last one ended without closing it, and pictures
// the question that offers the fight back, then answers it No.
bool pictureRestoreQuestion(const QString& path)
{
    // The real question, not the console's answer.
    ui::Dialogs::install(nullptr);
    bool saved = false;
    VitrackApp windows;
    windows.start();
    TForm4& start = windows.form4();
    if (!waitFor([&] { return start.isVisible() && start.ListBox1->count() > 0; }))
        return false;
    QTimer::singleShot(500, [&] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!question)
            return;
        saved = question->grab().save(path);
        question->button(QMessageBox::No)->click();
    });
    const auto items = start.ListBox1->findItems(QStringLiteral("Abenteuer"), Qt::MatchExactly);
    if (!items.isEmpty())
        start.ListBox1->setCurrentItem(items.first());
    QTest::keyClick(start.ListBox1, Qt::Key_Return);
    return saved;
}

// A download started while the download module is missing from an installed program folder, in the interface
// language of a first start (German): the message it shows is pictured, then answered.
bool pictureMissingModule(const QString& folder, const QString& path)
{
    ui::Dialogs::install(nullptr);
    appearance::downloadModule::setPath(QStringLiteral("/home/spielleiter/.local/share/vitrack/vitrack-download.so"));
    VitrackApp windows;
    windows.start();
    TForm4& start = windows.form4();
    if (!waitFor([&] { return start.isVisible() && start.ListBox1->count() > 0; }))
        return false;
    storage::IniFile boardFile(folder + QStringLiteral("/ini/Abenteuer.ini"));
    appearance::DownloadFlowContext context;
    context.parent = &start;
    context.address = QStringLiteral("https://example.org/Vitrack.csv");
    context.boardFile = &boardFile;
    bool saved = false;
    QTimer::singleShot(500, [&] {
        auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!message)
            return;
        saved = message->grab().save(path);
        message->accept();
    });
    const appearance::DownloadOutcome outcome = appearance::runBestiaryDownload(context);
    appearance::downloadModule::setPath({});
    return saved && outcome == appearance::DownloadOutcome::NoModule;
}

// The start window of a fresh run of the program, pictured once it lists its boards.
bool pictureStartWindow(const QString& path)
{
    VitrackApp windows;
    windows.start();
    TForm4& start = windows.form4();
    if (!waitFor([&] { return start.isVisible() && start.ListBox1->count() > 0; }))
        return false;
    QTest::qWait(200);
    return start.grab().save(path);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QString boardPicture, startPicture, setupPicture, sheetPicture, longListPicture, restorePicture, turnPicture,
        keysPicture, storyPicture, conditionsPicture, overviewPicture, noModulePicture;
    QString dataFolder = QStringLiteral(VITRACK_DATA_DIR);
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--start" && i + 1 < args.size())
            startPicture = args[++i];
        else if (args[i] == u"--setup" && i + 1 < args.size())
            setupPicture = args[++i];
        else if (args[i] == u"--turn" && i + 1 < args.size())
            turnPicture = args[++i];
        else if (args[i] == u"--keys" && i + 1 < args.size())
            keysPicture = args[++i];
        else if (args[i] == u"--story" && i + 1 < args.size())
            storyPicture = args[++i];
        else if (args[i] == u"--conditions" && i + 1 < args.size())
            conditionsPicture = args[++i];
        else if (args[i] == u"--overview" && i + 1 < args.size())
            overviewPicture = args[++i];
        else if (args[i] == u"--restore" && i + 1 < args.size())
            restorePicture = args[++i];
        else if (args[i] == u"--no-module" && i + 1 < args.size())
            noModulePicture = args[++i];
        else if (args[i] == u"--long-list" && i + 1 < args.size())
            longListPicture = args[++i];
        else if (args[i] == u"--pictures" && i + 1 < args.size())
            sheetPicture = args[++i];
        else if (args[i] == u"--data" && i + 1 < args.size())
            dataFolder = args[++i];
        else
            boardPicture = args[i];
    }
    if (boardPicture.isEmpty()) {
        std::fprintf(stderr, "usage: vitrack-screenshot <board.png> [--start <start.png>] [--setup <setup.png>] "
                             "[--pictures <sheet.png>] [--long-list <start.png>] [--restore <question.png>] "
                             "[--turn <board.png>] [--keys <help.png>] [--story <board.png>] "
                             "[--conditions <window.png>] [--overview <window.png>] [--no-module <message.png>] "
                             "[--data <folder>]\n");
        return 2;
    }

    if (!sheetPicture.isEmpty() && !pictureSheet().save(sheetPicture)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(sheetPicture));
        return 1;
    }

    QTemporaryDir folder;
    const auto layOut = [&](const char* sub, const char* filter) {
        const QString name = QString::fromLatin1(sub);
        return copyFiles(dataFolder + u'/' + name, QString::fromLatin1(filter), folder.filePath(name));
    };
    if (!folder.isValid() || !layOut("ini", "*.ini") || !layOut("csv", "*.csv") || !layOut("languages", "*.po")) {
        std::fprintf(stderr, "cannot lay out a program folder from %s\n", qPrintable(dataFolder));
        return 1;
    }
    storage::setProgramFolder(folder.path());
    // The fight the pictures stage is kept in this folder too, not in the home of whoever runs the tool.
    storage::setStateFolder(folder.filePath(QStringLiteral("state")));
    // The translations are named after the program, not after this tool.
    ui::Translator::setProgramName(QStringLiteral("vitrack"));
    ConsoleDialogs dialogs;
    ui::Dialogs::install(&dialogs);

    int result = 1;
    {
        VitrackApp windows;
        windows.start();
        TForm4& start = windows.form4();
        TForm1& board = windows.form1();
        if (!waitFor([&] { return start.isVisible() && start.ListBox1->count() > 0; })) {
            std::fprintf(stderr, "the start window lists no board\n");
        } else {
            QTest::qWait(200);
            if (!startPicture.isEmpty())
                start.grab().save(startPicture);
            const auto items = start.ListBox1->findItems(QStringLiteral("Abenteuer"), Qt::MatchExactly);
            if (!items.isEmpty())
                start.ListBox1->setCurrentItem(items.first());
            QTest::keyClick(start.ListBox1, Qt::Key_Return);
            if (!waitFor([&] { return board.isVisible() && board.boardLoaded(); }) || dialogs.failed) {
                std::fprintf(stderr, "the board did not open\n");
            } else {
                stageFight(board);
                QTest::qWait(300);
                if (board.grab().save(boardPicture))
                    result = dialogs.failed ? 1 : 0;
                else
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(boardPicture));
                if (result == 0 && !setupPicture.isEmpty() && !pictureSetup(board, windows.form2(), setupPicture))
                    result = 1;
                if (result == 0 && !turnPicture.isEmpty()) {
                    for (int step = 0; step < 3; ++step)
                        QTest::keyClick(&board, Qt::Key_N, Qt::ControlModifier);
                    QTest::qWait(300);
                    if (!board.grab().save(turnPicture))
                        result = 1;
                }
                if (result == 0 && !keysPicture.isEmpty()) {
                    QTest::keyClick(&board, Qt::Key_F1);
                    QTest::qWait(300);
                    if (!board.keysHelp() || !board.keysHelp()->grab().save(keysPicture))
                        result = 1;
                    if (board.keysHelp())
                        board.keysHelp()->close();
                }
                const bool story =
                    !storyPicture.isEmpty() || !conditionsPicture.isEmpty() || !overviewPicture.isEmpty();
                if (result == 0 && story &&
                    !pictureStory(windows, board, storyPicture, conditionsPicture, overviewPicture))
                    result = 1;
            }
        }
    }
    // The run above ended without closing the board: its fight is offered back when the board opens next.
    if (result == 0 && !restorePicture.isEmpty() && !pictureRestoreQuestion(restorePicture)) {
        std::fprintf(stderr, "cannot picture the question that offers the fight back in %s\n",
                     qPrintable(restorePicture));
        result = 1;
    }
    if (result == 0 && !noModulePicture.isEmpty() && !pictureMissingModule(folder.path(), noModulePicture)) {
        std::fprintf(stderr, "cannot picture the message of a missing download module in %s\n",
                     qPrintable(noModulePicture));
        result = 1;
    }
    ui::Dialogs::install(&dialogs);
    if (result == 0 && !longListPicture.isEmpty() &&
        (!addManyBoards(folder.path()) || !pictureStartWindow(longListPicture) || dialogs.failed)) {
        std::fprintf(stderr, "cannot picture the start window with many boards in %s\n", qPrintable(longListPicture));
        result = 1;
    }
    ui::Dialogs::install(nullptr);
    return result;
}
