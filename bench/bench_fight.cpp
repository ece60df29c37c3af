// SPDX-License-Identifier: GPL-3.0-or-later
// What keeping the fight costs while a game master clicks an arrow ten times a second: the largest stall of the
// window (the longest gap between two turns of its event loop) with the fight kept and, as its floor, the same
// clicks with keeping stopped; and the time of one write of the fight file on the keeper's thread against writing
// the same bytes once through the safe writer. The sample board, opened through the start window as a user opens
// it, with a few creatures picked. Then what Ctrl+N costs in a big fight: all 24 panels named, five conditions on
// each, the overview open and a log of 1,000 lines, against its floor, Ctrl+N on the same board with neither
// conditions, nor log, nor overview. Phases take turns; medians over the rounds. Prints its figures; asserts
// nothing.
//
// Usage: bench_fight [rounds]   (default 5; the platform is QT_QPA_PLATFORM, or offscreen without DISPLAY)
#include "app/VitrackApp.h"
#include "model/board/BoardLayout.h"
#include "model/fight/FightController.h"
#include "model/fight/FightKeeper.h"
#include "storage/FileAccess.h"
#include "storage/Paths.h"
#include "ui/Translator.h"
#include "windows/board/BoardActions.h"
#include "windows/board/TForm1.h"
#include "windows/start/TForm4.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int ClicksPerPhase = 30;
constexpr int ClickEveryMs = 100;
constexpr double FrameMs = 1000.0 / 60.0;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            return false;
    return true;
}

// The window thread's own CPU time, in ms.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The window thread's CPU time during the last phase largestStall measured, in ms.
double g_phaseCpuMs = 0;

// The longest gap between two turns of the event loop while phase runs, in ms.
double largestStall(const std::function<void(std::function<void()> done)>& phase)
{
    const double cpuBefore = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 largest = 0;
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        largest = std::max(largest, now - last);
        last = now;
    });
    meter.start(1);
    bool finished = false;
    phase([&finished] { finished = true; });
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    g_phaseCpuMs = threadCpuMs() - cpuBefore;
    return double(largest) / 1e6;
}

// An arrow clicked ten times a second, ClicksPerPhase times, as a user clicks it.
void clickArrow(QWidget* arrow, std::function<void()> done)
{
    auto* timer = new QTimer;
    auto* clicks = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, clicks, arrow, done] {
        QTest::mouseClick(arrow, Qt::LeftButton);
        if (++*clicks == ClicksPerPhase) {
            timer->stop();
            timer->deleteLater();
            delete clicks;
            // The last write of the phase is part of it.
            QTimer::singleShot(2 * fight::FightKeeper::Delay, done);
        }
    });
    timer->start(ClickEveryMs);
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : QByteArray("?");
}

// Ctrl+N pressed ten times a second, ClicksPerPhase times, as a user presses it.
void pressNext(QWidget* board, std::function<void()> done)
{
    auto* timer = new QTimer;
    auto* presses = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, presses, board, done] {
        QTest::keyClick(board, Qt::Key_N, Qt::ControlModifier);
        if (++*presses == ClicksPerPhase) {
            timer->stop();
            timer->deleteLater();
            delete presses;
            QTimer::singleShot(2 * fight::FightKeeper::Delay, done);
        }
    });
    timer->start(ClickEveryMs);
}

// Every panel of the board named: the players typed, every creature box picked, each with an initiative.
void nameEveryPanel(TForm1& board)
{
    for (int row = 1; row <= board::RowCount; ++row) {
        for (int column = 1; column <= board::ColumnCount; ++column) {
            if (row == board::PlayerRow) {
                auto* name = board.findControl<QLineEdit>(board::nameFieldName(column));
                name->setText(QStringLiteral("Held %1").arg(column));
                Q_EMIT name->editingFinished();
            } else {
                auto* box = board.findControl<QComboBox>(board::creatureBoxName(row, column));
                box->setCurrentIndex(1 + (row * board::ColumnCount + column) % (box->count() - 1));
                Q_EMIT box->activated(box->currentIndex());
            }
            auto* initiative = board.findControl<QLineEdit>(board::valueFieldName(board::Value::INI, row, column));
            initiative->setText(QString::number(row * 7 + column));
            Q_EMIT initiative->editingFinished();
        }
    }
}

// Five conditions on every panel, and hit points typed until the log holds lines lines.
void fillTheFight(TForm1& board, int lines)
{
    fight::FightController& fight = board.fightController();
    const QStringList texts{QStringLiteral("Vergiftet"), QStringLiteral("Gesegnet"), QStringLiteral("Liegend"),
                            QStringLiteral("Geblendet"), QStringLiteral("Verängstigt")};
    for (int panel = 0; panel < fight::PanelCount; ++panel) {
        for (int i = 0; i < texts.size(); ++i) {
            fight::Condition condition;
            condition.text = texts.at(i);
            condition.turns = i == 0 ? 0 : 50 + i;
            condition.clock = (panel + i) % fight::PanelCount;
            condition.ending = i % 2 ? fight::Condition::Ending::Start : fight::Condition::Ending::End;
            fight.addCondition(panel, condition);
        }
    }
    for (int line = 0; fight.fight().log.size() < lines; ++line) {
        const int row = 1 + line % board::RowCount;
        const int column = 1 + (line / board::RowCount) % board::ColumnCount;
        auto* hitPoints = board.findControl<QLineEdit>(board::valueFieldName(board::Value::HP, row, column));
        hitPoints->setText(QString::number(10 + line % 40));
        Q_EMIT hitPoints->editingFinished();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    QTemporaryDir folder;
    if (!copyFolder(QStringLiteral(SAMPLE_DATA_DIR "/ini"), folder.filePath(QStringLiteral("ini"))) ||
        !copyFolder(QStringLiteral(SAMPLE_DATA_DIR "/csv"), folder.filePath(QStringLiteral("csv")))) {
        std::fprintf(stderr, "cannot lay out the sample board\n");
        return 1;
    }
    storage::setProgramFolder(folder.path());
    storage::setStateFolder(folder.filePath(QStringLiteral("state")));

    VitrackApp windows;
    windows.start();
    TForm4& start = windows.form4();
    TForm1& board = windows.form1();
    const auto open = [&] {
        start.ListBox1->setCurrentRow(0);
        QTest::keyClick(start.ListBox1, Qt::Key_Return);
        for (int column = 1; column <= 3; ++column) {
            auto* box = board.findControl<QComboBox>(board::creatureBoxName(3, column));
            box->setCurrentIndex(std::min(column, box->count() - 1));
            Q_EMIT box->activated(box->currentIndex());
        }
        // The board's first paint and the picks' writes are not part of what is measured.
        QTest::qWait(4 * fight::FightKeeper::Delay);
    };
    open();
    if (!board.isVisible()) {
        std::fprintf(stderr, "the sample board did not open\n");
        return 1;
    }
    QWidget* arrow = board.findControl(board::arrowName(board::Direction::Down, 3, 1));

    std::vector<double> kept, floor, writes;
    QObject::connect(&board.fightController().keeper(), &fight::FightKeeper::written,
                     [&] { writes.push_back(double(board.fightController().keeper().lastWriteNanoseconds()) / 1e6); });
    for (int round = 0; round < rounds; ++round) {
        kept.push_back(largestStall([&](std::function<void()> done) { clickArrow(arrow, done); }));
        board.fightController().keeper().stop();
        floor.push_back(largestStall([&](std::function<void()> done) { clickArrow(arrow, done); }));
        // Back to the start window and in again: the board keeps its fight again.
        QTest::keyClick(&board, Qt::Key_I, Qt::ControlModifier);
        open();
    }

    // Ctrl+N in a big fight, against Ctrl+N on the same board with nothing but the names.
    constexpr int LogLines = 1000;
    std::vector<double> big, bare, bigCpu, bareCpu;
    qsizetype logged = 0;
    const auto toggleOverview = [&] { board.actions().action(BoardActions::Id::Overview)->trigger(); };
    for (int round = 0; round < rounds; ++round) {
        nameEveryPanel(board);
        fillTheFight(board, LogLines);
        logged = board.fightController().fight().log.size();
        toggleOverview();
        QTest::qWait(4 * fight::FightKeeper::Delay);
        big.push_back(largestStall([&](std::function<void()> done) { pressNext(&board, done); }));
        bigCpu.push_back(g_phaseCpuMs / ClicksPerPhase);
        toggleOverview();
        QTest::keyClick(&board, Qt::Key_I, Qt::ControlModifier);
        open();
        nameEveryPanel(board);
        QTest::qWait(4 * fight::FightKeeper::Delay);
        bare.push_back(largestStall([&](std::function<void()> done) { pressNext(&board, done); }));
        bareCpu.push_back(g_phaseCpuMs / ClicksPerPhase);
        QTest::keyClick(&board, Qt::Key_I, Qt::ControlModifier);
        open();
    }

    // The same bytes written once, as the keeper writes them, on this thread.
    QFile file(board.fightController().keeper().path());
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QString copy = folder.filePath(QStringLiteral("state/once.json"));
    std::vector<double> once;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        storage::writeFileSafely(copy, bytes);
        once.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::printf("arrow clicked %d times a second, %d clicks a phase, %d rounds, %zu writes of %lld bytes\n",
                1000 / ClickEveryMs, ClicksPerPhase, rounds, writes.size(), static_cast<long long>(bytes.size()));
    std::printf("largest stall, fight kept:     median %6.2f ms, worst %6.2f ms (frame %.1f ms)\n", median(kept),
                *std::max_element(kept.begin(), kept.end()), FrameMs);
    std::printf("largest stall, keeping stopped: median %6.2f ms, worst %6.2f ms (floor)\n", median(floor),
                *std::max_element(floor.begin(), floor.end()));
    std::printf("ratio of the medians: %.2f\n", median(floor) > 0 ? median(kept) / median(floor) : 0.0);
    std::printf("one write of the fight file on the keeper's thread: median %.2f ms; the same bytes written once "
                "through the safe writer: median %.2f ms; ratio %.2f\n",
                median(writes), median(once), median(once) > 0 ? median(writes) / median(once) : 0.0);
    std::printf("Ctrl+N %d times a second, %d presses a phase, %d rounds; 24 panels named\n", 1000 / ClickEveryMs,
                ClicksPerPhase, rounds);
    std::printf("largest stall, 5 conditions a panel, overview open, log of %lld lines: median %6.2f ms, worst "
                "%6.2f ms (frame %.1f ms)\n",
                static_cast<long long>(logged), median(big), *std::max_element(big.begin(), big.end()), FrameMs);
    std::printf("largest stall, no conditions, no overview, no log:              median %6.2f ms, worst %6.2f ms "
                "(floor)\n",
                median(bare), *std::max_element(bare.begin(), bare.end()));
    std::printf("ratio of the medians: %.2f\n", median(bare) > 0 ? median(big) / median(bare) : 0.0);
    std::printf("the window thread's own CPU a press (painting included): %.2f ms in the big fight, %.2f ms on the "
                "bare board (floor), ratio %.2f; load average %s\n",
                median(bigCpu), median(bareCpu), median(bareCpu) > 0 ? median(bigCpu) / median(bareCpu) : 0.0,
                loadAverage().constData());
    return 0;
}
