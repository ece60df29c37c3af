// SPDX-License-Identifier: GPL-3.0-or-later
// What keeping the fight costs while a game master clicks an arrow ten times a second: the largest stall of the
// window (the longest gap between two turns of its event loop) with the fight kept and, as its floor, the same
// clicks with keeping stopped; and the time of one write of the fight file on the keeper's thread against writing
// the same bytes once through the safe writer. The sample board, opened through the start window as a user opens
// it, with a few creatures picked. Phases take turns; medians over the rounds. Prints its figures; asserts nothing.
//
// Usage: bench_fight [rounds]   (default 5; the platform is QT_QPA_PLATFORM, or offscreen without DISPLAY)
#include "app/VitrackApp.h"
#include "model/board/BoardLayout.h"
#include "model/fight/FightKeeper.h"
#include "storage/FileAccess.h"
#include "storage/Paths.h"
#include "ui/Translator.h"
#include "windows/board/TForm1.h"
#include "windows/start/TForm4.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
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

// The longest gap between two turns of the event loop while phase runs, in ms.
double largestStall(const std::function<void(std::function<void()> done)>& phase)
{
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
    return 0;
}
