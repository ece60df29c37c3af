// SPDX-License-Identifier: GPL-3.0-or-later
// What a user waits for, each beside its floor from the same run: start-up to the start window's first paint,
// Enter to the board window's first paint, picks and keystrokes in a large creature box, and peak memory.
// Every case that a user meets in a fresh process runs in a fresh child process; the cases take turns, and the
// figures are medians. A board is opened as a user opens it, selected some time before the Enter, which gives the
// program time to read its bestiary ahead; the same opens with the board selected by the Enter itself show what
// is left without that time. Prints its figures; asserts nothing.
//
// The floor of an open is reading and sorting its bestiary alone: in a warm process (the median of five reads
// after a first), and once in a fresh process, as the program reads it.
//
// The start window's first paint is held against a window of its size that shows one label, painted whole and
// timed the same way (bench_empty text): both read the font configuration and shape text before their first paint.
// An empty window (bench_empty) is printed beside them; it paints no text and so never reads the fonts.
//
// Usage: bench_wait [runs]            (default 11; the platform is QT_QPA_PLATFORM, or offscreen without DISPLAY)
//        bench_wait start [runs]      the start window's first paint beside its floors alone (default 21 runs)
//        bench_wait prepare <folder>  lays out the program folders alone, for a profiler to run one case:
//                                     bench_wait open <folder>/65536 bench, bench_wait box <folder>/box, ...;
//                                     the start window alone: bench_start <folder>/1024
//        bench_wait stalls-only [rounds]  the stalls and the bytes held per creature alone
#include "GeneratedBestiary.h"
#include "ProcessFigures.h"

#include "app/VitrackApp.h"
#include "model/bestiary/BestiaryLoad.h"
#include "model/bestiary/BestiaryPreload.h"
#include "model/bestiary/BestiarySettings.h"
#include "model/bestiary/CreatureNames.h"
#include "model/bestiary/LineCollation.h"
#include "model/board/BoardLayout.h"
#include "storage/Paths.h"
#include "ui/Application.h"
#include "ui/Translator.h"
#include "windows/board/TForm1.h"
#include "windows/setup/TForm2.h"
#include "windows/start/TForm4.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QStringListModel>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

const int OpenSizes[] = {1024, 8192, 65536, 1048576};
constexpr int BoxEntries = 65536;
// A user selects a board, by a click or the arrow keys, some time before pressing Enter on it.
constexpr int SelectedBeforeEnterMs = 300;

using bench::cpuMs;
using bench::peakMiB;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, double wallMs, double cpu)
{
    std::printf("%s %.3f %.3f %.2f\n", what, wallMs, cpu, peakMiB());
    std::fflush(stdout);
}

// Calls done once the watched window has been painted whole, its children included: the window's first paint
// event starts a paint pass that paints the children after it and puts the pixels on the screen; done is queued
// there and so runs right after that pass.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* widget, std::function<void()> done) : m_done(std::move(done))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !m_done)
            return false;
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                const auto done = std::move(m_done);
                m_done = nullptr;
                done();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> m_done;
};

// The longest gap between two turns of the event loop while it runs: a timer asks for a turn every millisecond
// and notes how long each one took to come.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_largest = 0;
        m_largestCpu = 0;
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_timer.start(1);
    }
    // The largest gap since start, in ms; the meter goes on.
    double largest()
    {
        tick();
        return double(m_largest) / 1e6;
    }
    // The most processor time the window's thread took within one gap, in ms: what the gap would be on a machine
    // that runs nothing else.
    double largestCpu() const { return double(m_largestCpu) / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_largest = std::max(m_largest, now - m_last);
        m_largestCpu = std::max(m_largestCpu, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_largest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_largestCpu = 0;
};

// The program's start-up as main() runs it, on a program folder.
struct Program {
    explicit Program(const QString& folder)
    {
        QApplication::setApplicationName(QStringLiteral("Vitrack"));
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/vitrack.svg")));
        QApplication::setQuitOnLastWindowClosed(false);
        storage::setProgramFolder(folder);
        // Fights kept by a child are its own: a later child never meets them as a crashed fight to restore.
        storage::setStateFolder(stateFolder.path());
        // The translations are named after the program, not after this tool.
        ui::Translator::setProgramName(QStringLiteral("vitrack"));
        windows.emplace();
    }
    QTemporaryDir stateFolder;
    std::optional<VitrackApp> windows;
};

// Selects a board in the start window, as a user does by clicking it or with the arrow keys.
void selectBoard(TForm4& start, const QString& board)
{
    const auto items = start.ListBox1->findItems(board, Qt::MatchExactly);
    if (items.isEmpty())
        std::abort();
    start.ListBox1->setCurrentItem(items.first());
}

// Selects a board in the start window and presses Enter.
void pressEnterOn(TForm4& start, const QString& board)
{
    selectBoard(start, board);
    QTest::keyClick(start.ListBox1, Qt::Key_Return);
}

// Child: Enter in the start window to the board window's first paint. The user reads the list, selects the
// board, and presses Enter selectedMs later (0: selects it with the Enter, leaving no time to read ahead).
int childOpen(const QString& folder, const QString& board, int selectedMs)
{
    Program program(folder);
    QElapsedTimer timer;
    double cpuStart = 0;
    std::optional<FirstPaint> boardPainted;
    const auto enter = [&] {
        boardPainted.emplace(&program.windows->form1(), [&] {
            report("opened", double(timer.nsecsElapsed()) / 1e6, cpuMs() - cpuStart);
            QCoreApplication::quit();
        });
        cpuStart = cpuMs();
        timer.start();
        pressEnterOn(program.windows->form4(), board);
    };
    FirstPaint startPainted(&program.windows->form4(), [&] {
        QTimer::singleShot(300, [&] {
            if (selectedMs <= 0)
                return enter();
            selectBoard(program.windows->form4(), board);
            QTimer::singleShot(selectedMs, enter);
        });
    });
    program.windows->start();
    return QApplication::exec();
}

// Child: the floor of an open, reading and sorting the board's bestiary alone (file cached, collation ready), in
// a warm process: the median of five reads after a first one.
// With once, the file is read a single time, as the program reads it, in a process that has not read it before.
int childRead(const QString& folder, bool once)
{
    storage::setProgramFolder(folder);
    board::BestiarySettings settings;
    settings.csvFilename = QStringLiteral("bench.csv");
    settings.checkMonster = QStringLiteral("Monster");
    // The program has its collation ready when a board opens.
    board::LineCollation::forLocale(QLocale::system().collation());
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < (once ? 1 : 6); ++i) {
        QElapsedTimer timer;
        const double cpuStart = cpuMs();
        timer.start();
        const board::BestiaryLoad load = board::BestiaryLoad::load(settings);
        if (load.status != board::BestiaryLoad::Loaded)
            std::abort();
        if (i > 0 || once) {
            wall.push_back(double(timer.nsecsElapsed()) / 1e6);
            cpu.push_back(cpuMs() - cpuStart);
        }
    }
    report(once ? "once" : "read", median(wall), median(cpu));
    return 0;
}

// Measures action several times; between runs, reset.
template <typename Action, typename Reset> double timeMedian(int runs, Action action, Reset reset)
{
    std::vector<double> wall;
    for (int i = 0; i < runs; ++i) {
        reset();
        QElapsedTimer timer;
        timer.start();
        action();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(wall);
}

// Child: picks and keystrokes in a creature box of 65,536 entries, each beside its floor.
int childBox(const QString& folder)
{
    Program program(folder);
    TForm1& board = program.windows->form1();
    program.windows->start();
    QTest::qWait(300);
    pressEnterOn(program.windows->form4(), QStringLiteral("bench"));
    ui::processPendingEvents();
    if (!board.boardLoaded() || !board.isVisible())
        std::abort();

    constexpr int row = board::NpcRow + 1;
    auto* box = board.findControl<QComboBox>(board::creatureBoxName(row, 1));
    auto* hp = board.findControl<QLineEdit>(board::valueFieldName(board::Value::HP, row, 1));
    if (!box || !hp || box->count() != BoxEntries)
        std::abort();
    const int runs = 7;
    // Every pick or first keystroke after a board was read meets the completion's caches empty, as here.
    auto* names = qobject_cast<CreatureNames*>(box->model());
    if (!names)
        std::abort();
    const auto forgetCompletions = [names] { names->setNames(names->nameTable()); };

    // A pick: the popup is open at the entry, the user clicks it; the panel is filled and repainted.
    const auto pick = [&](int item) {
        return timeMedian(
            runs,
            [&] {
                QAbstractItemView* view = box->view();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(view->model()->index(item, 0)).center());
                ui::processPendingEvents();
                if (box->currentIndex() != item || box->view()->isVisible())
                    std::abort();
            },
            [&] {
                forgetCompletions();
                box->setCurrentIndex(0);
                // The panel is empty, so that the pick fills and repaints every field.
                for (board::Value value : board::AllValues)
                    board.findControl<QLineEdit>(board::valueFieldName(value, row, 1))->clear();
                ui::processPendingEvents();
                // The user clicks the box's arrow: the box takes the focus and opens its list.
                QStyleOptionComboBox option;
                option.initFrom(box);
                option.editable = true;
                const QRect arrow =
                    box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
                QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
                if (!box->view()->isVisible() || board.focusWidget() != box)
                    std::abort();
                box->view()->scrollTo(box->view()->model()->index(item, 0));
                // A click right after the popup opened would be taken for the opening click's release.
                QTest::qWait(QApplication::doubleClickInterval() + 50);
            });
    };
    const double pickTop = pick(1);
    const double pickMiddle = pick(BoxEntries / 2);
    const double pickEnd = pick(BoxEntries - 1);

    // The floor: seven fields filled and the board repainted.
    QList<QLineEdit*> fields;
    for (board::Value value : board::AllValues)
        fields.append(board.findControl<QLineEdit>(board::valueFieldName(value, row, 2)));
    int round = 0;
    const double fill = timeMedian(
        runs * 3,
        [&] {
            for (QLineEdit* field : fields)
                field->setText(QString::number(10 + round));
            ui::processPendingEvents();
        },
        [&] { ++round; });

    // Keystrokes: the first into an empty box (a match near the end, none at all), then later ones.
    QLineEdit* edit = box->lineEdit();
    const auto type = [&](const QString& before, QChar key) {
        return timeMedian(
            runs * 3,
            [&] {
                // Keys go to the box, as a user's keys do: the box keeps the focus and hands them to its edit line.
                QTest::keyClick(box, key.toLatin1());
                ui::processPendingEvents();
            },
            [&] {
                forgetCompletions();
                box->setCurrentIndex(0);
                edit->setText(QString());
                box->setFocus();
                for (const QChar c : before)
                    QTest::keyClick(box, c.toLatin1());
                ui::processPendingEvents();
            });
    };
    const double firstEnd = type(QString(), u'y');
    if (!edit->text().startsWith(u'y', Qt::CaseInsensitive) || edit->text().size() < 3) {
        std::fprintf(stderr, "typing did not complete: \"%s\"\n", qPrintable(edit->text()));
        std::abort();
    }
    const double firstNone = type(QString(), u'q');
    const double later = type(QStringLiteral("yr"), u'w');

    // The floor: a plain scan of the names for the first that begins with the text typed.
    const QStringList list = names->stringList();
    const auto scan = [&](const QString& prefix) {
        volatile qsizetype found = -1;
        return timeMedian(
            runs * 3,
            [&] {
                qsizetype at = -1;
                for (qsizetype i = 0; i < list.size() && at < 0; ++i)
                    if (list.at(i).startsWith(prefix, Qt::CaseInsensitive))
                        at = i;
                found = at;
            },
            [] {});
    };
    const double scanEnd = scan(QStringLiteral("y"));
    const double scanNone = scan(QStringLiteral("q"));

    std::printf("box pick_top %.3f pick_middle %.3f pick_end %.3f fill %.3f key_first_end %.3f key_first_none %.3f "
                "key_later %.3f scan_end %.3f scan_none %.3f peak %.2f\n",
                pickTop, pickMiddle, pickEnd, fill, firstEnd, firstNone, later, scanEnd, scanNone, peakMiB());
    std::fflush(stdout);
    return 0;
}

// The boards of the stall child: two of 65,536 and two of 1,048,576 lines, taking turns in the list, each with
// a bestiary of its own, and one of 65,536 monsters for the creature box.
const std::pair<const char*, int> StallBoards[] = {
    {"s1", 65536}, {"s2", 1048576}, {"s3", 65536}, {"s4", 1048576}, {"sbox", BoxEntries + 1}};

// Child: the longest stall of the window during each thing a user does, one after the other in one process as a
// user does them. Prints "stall <what> <ms>" lines and ends with "stalls done".
int childStalls(const QString& folder)
{
    Program program(folder);
    StallMeter meter;
    const auto say = [&meter](const char* what, double ms) {
        std::printf("stall %s %.3f %.3f\n", what, ms, meter.largestCpu());
        std::fflush(stdout);
    };
    // Runs the event loop for ms, the meter going. Not QTest::qWait, which sleeps 10 ms between its turns of the
    // loop and so would show as a stall of its own in every action.
    const auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // Runs action from the event loop, as an event of the user's, then the loop for settleMs more; the stall
    // is the longest gap from the action to the end.
    const auto measure = [&](const char* what, const std::function<void()>& action, int settleMs) {
        meter.start();
        QTimer::singleShot(0, action);
        runFor(settleMs);
        say(what, meter.largest());
    };
    // Does action every everyMs, count times, the meter going throughout.
    const auto repeat = [&](const char* what, int count, int everyMs, const std::function<void(int)>& action) {
        meter.start();
        for (int i = 0; i < count; ++i) {
            QTimer::singleShot(0, [&action, i] { action(i); });
            runFor(everyMs);
        }
        runFor(300);
        say(what, meter.largest());
    };

    TForm4& start = program.windows->form4();
    bool painted = false;
    FirstPaint startPainted(&start, [&] {
        painted = true;
        meter.start();
    });
    program.windows->start();
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // What follows the first paint: the board and setup windows built, the read ahead started.
    runFor(500);
    say("after_first_paint", meter.largest());
    board::BestiaryPreload& readAhead = program.windows->bestiaryReadAhead();
    const auto readAheadEnded = [&] {
        while (readAhead.isReading())
            runFor(20);
    };

    QListWidget* list = start.ListBox1;
    list->setFocus();
    list->setCurrentRow(0);
    readAheadEnded();
    // The list holds the sample board and the five stall boards; Down and Up walk the first five.
    const auto walk = [list](int i) { QTest::keyClick(list, (i / 4) % 2 == 0 ? Qt::Key_Down : Qt::Key_Up); };
    repeat("select_every_100ms", 16, 100, walk);
    readAheadEnded();
    repeat("select_key_repeat", 32, 33, walk);
    readAheadEnded();

    // Enter on a board of 65,536 lines whose bestiary was read ahead, then Ctrl+I, then the same for 1,048,576.
    TForm1& board = program.windows->form1();
    const auto openBoard = [&](const char* what, const QString& name) {
        selectBoard(start, name);
        readAheadEnded();
        runFor(300);
        measure(
            what, [list] { QTest::keyClick(list, Qt::Key_Return); }, 500);
        if (!board.isVisible() || !board.boardLoaded())
            std::abort();
    };
    const auto backToStart = [&](const char* what) {
        measure(
            what, [&board] { QTest::keyClick(&board, Qt::Key_I, Qt::ControlModifier); }, 500);
        if (board.isVisible() || !start.isVisible())
            std::abort();
    };
    openBoard("enter_65536", QStringLiteral("s1"));
    backToStart("ctrl_i_65536");
    openBoard("enter_1048576", QStringLiteral("s2"));
    backToStart("ctrl_i_1048576");

    // A language switch in the start window: English, then German again.
    auto* languages = start.findControl<QComboBox>(u"ComboBoxEx1");
    const auto pickLanguage = [&](const char* what, int index) {
        languages->showPopup();
        runFor(200);
        QAbstractItemView* view = languages->view();
        view->setCurrentIndex(view->model()->index(index, 0));
        measure(
            what, [view] { QTest::keyClick(view, Qt::Key_Return); }, 500);
    };
    pickLanguage("language_english", 1);
    pickLanguage("language_german", 0);

    // The creature box of 65,536 entries: its list opened the first time, typing, a pick.
    openBoard("enter_box", QStringLiteral("sbox"));
    runFor(1500); // the name index is built meanwhile
    constexpr int row = board::NpcRow + 1;
    auto* box = board.findControl<QComboBox>(board::creatureBoxName(row, 1));
    if (!box || box->count() != BoxEntries)
        std::abort();
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    const QPoint arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center();
    measure(
        "list_first_open", [box, arrow] { QTest::mouseClick(box, Qt::LeftButton, {}, arrow); }, 500);
    QAbstractItemView* view = box->view();
    if (!view->isVisible())
        std::abort();
    const int item = BoxEntries / 2;
    view->scrollTo(view->model()->index(item, 0));
    runFor(300);
    measure(
        "pick",
        [view, item] {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(item, 0)).center());
        },
        500);
    if (box->currentIndex() != item)
        std::abort();
    box->lineEdit()->clear();
    box->setFocus();
    repeat("typing", 6, 150, [box](int i) { QTest::keyClick(box, "yrw"[i % 3]); });

    // Ctrl+S: the setup window, closed again after a while.
    measure(
        "ctrl_s",
        [&] {
            QTimer::singleShot(300, [&program] { program.windows->form2().reject(); });
            QTest::keyClick(&board, Qt::Key_S, Qt::ControlModifier);
        },
        800);

    // An arrow clicked ten times a second.
    QWidget* up = board.findControl(board::arrowName(board::Direction::Up, board::PlayerRow, 1));
    repeat("arrow_10_per_second", 20, 100, [up](int) { QTest::mouseClick(up, Qt::LeftButton); });

    std::printf("stalls done\n");
    std::fflush(stdout);
    return 0;
}

// The heap in use, mapped blocks included.
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// Child: the bytes the program holds for each creature of a bestiary of 1,048,576 lines while its board is open
// and the boxes' name indexes are built, against the compact floor (the name in UTF-8 and seven 32-bit values).
// The heap with the sample board open (a few creatures) is taken off.
int childHeld(const QString& folder)
{
    Program program(folder);
    program.windows->start();
    QTest::qWait(300);
    TForm1& board = program.windows->form1();
    const auto openAndSettle = [&](const QString& name) {
        selectBoard(program.windows->form4(), name);
        while (program.windows->bestiaryReadAhead().isReading())
            QTest::qWait(20);
        QTest::keyClick(program.windows->form4().ListBox1, Qt::Key_Return);

        if (!board.isVisible())
            std::abort();
        for (int row : {board::NpcRow, board::NpcRow + 1}) {
            auto* names =
                qobject_cast<CreatureNames*>(board.findControl<QComboBox>(board::creatureBoxName(row, 1))->model());
            // A small list builds its index when first asked.
            while (!names->isIndexReady() && names->rowCount() >= 4096)
                QTest::qWait(20);
        }
        // Lists let go on workers are gone by now.
        QTest::qWait(500);
        malloc_trim(0);
        const double heap = heapBytes();
        QTest::keyClick(&board, Qt::Key_I, Qt::ControlModifier);
        return heap;
    };
    const double large = openAndSettle(QStringLiteral("bench"));
    const qsizetype creatures = board.NPC_LIST.size() + board.MONSTER_LIST.size();
    double floor = 0;
    for (const board::CreatureList* list : {&board.NPC_LIST, &board.MONSTER_LIST})
        for (qsizetype i = 0; i < list->size(); ++i)
            floor += double(list->nameAt(i).toUtf8().size()) + 7 * 4;
    const double small = openAndSettle(QStringLiteral("Abenteuer"));
    const qsizetype few = board.NPC_LIST.size() + board.MONSTER_LIST.size();
    std::printf("held %.1f floor %.1f creatures %lld\n", (large - small) / double(creatures - few),
                floor / double(creatures), static_cast<long long>(creatures));
    std::fflush(stdout);
    return 0;
}

// A program folder with the sample board and translations, and one generated board per bestiary size.
bool layOutFolder(const QString& root, int lines, bool monstersOnly)
{
    for (const char* sub : {"ini", "csv", "setup", "languages"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    const QString data = QStringLiteral(SAMPLE_DATA_DIR);
    bool ok = QFile::copy(data + QStringLiteral("/ini/Abenteuer.ini"), root + QStringLiteral("/ini/Abenteuer.ini")) &&
              QFile::copy(data + QStringLiteral("/csv/Vitrack.csv"), root + QStringLiteral("/csv/Vitrack.csv"));
    for (const char* po : {"vitrack.de.po", "vitrack.en.po"})
        ok = ok && QFile::copy(data + QStringLiteral("/languages/") + QString::fromLatin1(po),
                               root + QStringLiteral("/languages/") + QString::fromLatin1(po));
    QFile csv(root + QStringLiteral("/csv/bench.csv"));
    QFile ini(root + QStringLiteral("/ini/bench.ini"));
    ok = ok && csv.open(QIODevice::WriteOnly) && csv.write(bench::generateBestiary(lines, monstersOnly)) > 0 &&
         ini.open(QIODevice::WriteOnly) &&
         ini.write("[CSV Reading Defaults]\nCSV Filename=bench.csv\nCheck Monster=Monster\nCheck Monster COL=0\n"
                   "[Panel 1]\nName=Alrik\nHP=30\n") > 0;
    return ok;
}

// A program folder with the sample board and translations and the stall child's boards, each on a bestiary
// of its own.
bool layOutStallFolder(const QString& root)
{
    bool ok = layOutFolder(root, 1024, false);
    for (const auto& [name, lines] : StallBoards) {
        const QByteArray board(name);
        QFile csv(root + QStringLiteral("/csv/") + QString::fromLatin1(name) + QStringLiteral(".csv"));
        QFile ini(root + QStringLiteral("/ini/") + QString::fromLatin1(name) + QStringLiteral(".ini"));
        const bool monstersOnly = board == "sbox";
        ok = ok && csv.open(QIODevice::WriteOnly) &&
             csv.write(bench::generateBestiary(lines - 1, monstersOnly) + "Monster;Einzig " + board +
                       ";1;2;3;4;5;6;7\n") > 0 &&
             ini.open(QIODevice::WriteOnly) &&
             ini.write("[CSV Reading Defaults]\nCSV Filename=" + board +
                       ".csv\nCheck Monster=Monster\nCheck Monster COL=0\n[Panel 1]\nName=Alrik\nHP=30\n") > 0;
    }
    return ok;
}

struct Result {
    double wall = 0;
    double cpu = 0;
    double peak = 0;
};

// Runs one child; its wall time is the child's own for "opened" and "read", and the whole process's life up to
// its report for a first paint.
std::optional<Result> runChild(const QStringList& arguments, QByteArray* line = nullptr,
                               const QString& program = QCoreApplication::applicationFilePath())
{
    QProcess child;
    // Warnings of a child that quits in the middle of painting say nothing about the figures.
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    QByteArray out;
    while (!out.contains('\n') && child.waitForReadyRead(120000))
        out += child.readAllStandardOutput();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    child.waitForFinished(120000);
    if (!out.contains('\n')) {
        std::fprintf(stderr, "%s failed\n", qPrintable(arguments.join(u' ')));
        return std::nullopt;
    }
    if (line)
        *line = out.trimmed();
    const QList<QByteArray> parts = out.trimmed().split(' ');
    if (parts.size() < 4 || parts[0] == "box")
        return Result{};
    Result result{parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()};
    if (parts[0] == "painted")
        result.wall = elapsed;
    return result;
}

// Runs the stall child on folder; what it reports, by action.
QMap<QString, double> runStalls(const QString& folder)
{
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("stalls"), folder});
    QByteArray out;
    while (!out.contains("stalls done") && child.waitForReadyRead(300000))
        out += child.readAllStandardOutput();
    child.waitForFinished(60000);
    QMap<QString, double> stalls;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 4 && parts[0] == "stall") {
            stalls[QString::fromLatin1(parts[1])] = parts[2].toDouble();
            stalls[QString::fromLatin1(parts[1]) + QStringLiteral(" (cpu)")] = parts[3].toDouble();
        }
    }
    if (!out.contains("stalls done"))
        std::fprintf(stderr, "the stall child did not finish\n");
    return stalls;
}

struct Series {
    std::vector<double> wall, cpu, peak;
    void add(const Result& r)
    {
        wall.push_back(r.wall);
        cpu.push_back(r.cpu);
        peak.push_back(r.peak);
    }
    // The processor time of each step of a start-up, from the steps a child printed after its figures.
    QMap<QByteArray, std::vector<double>> steps;
    void addSteps(const QByteArray& line)
    {
        const QList<QByteArray> parts = line.split(' ');
        double before = 0;
        for (qsizetype i = 4; i + 1 < parts.size(); i += 2) {
            const double at = parts[i + 1].toDouble();
            steps[parts[i]].push_back(at - before);
            before = at;
        }
    }
};

// The steps of a start-up as bench_start and bench_empty mark them, with what each holds.
const std::pair<const char*, const char*> StartSteps[] = {
    {"main", "to main(): program and libraries loaded"},
    {"application", "QApplication: the platform plugin"},
    {"set-up", "the window icon, the folders"},
    {"built", "the window built"},
    {"shown", "shown: the show handler"},
    {"paint", "until the paint begins"},
    {"painted", "the paint pass, children included"},
};

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform says so at every popup.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.startsWith(QStringLiteral("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == u"stalls")
        return childStalls(args[2]);
    if (args.size() >= 3 && args[1] == u"held")
        return childHeld(args[2]);
    if (args.size() >= 4 && args[1] == u"open")
        return childOpen(args[2], args[3], args.size() >= 5 ? args[4].toInt() : SelectedBeforeEnterMs);
    if (args.size() >= 3 && args[1] == u"read")
        return childRead(args[2], false);
    if (args.size() >= 3 && args[1] == u"once")
        return childRead(args[2], true);
    if (args.size() >= 3 && args[1] == u"box")
        return childBox(args[2]);

    if (args.size() >= 3 && args[1] == u"prepare") {
        for (const int lines : OpenSizes)
            if (!layOutFolder(args[2] + u'/' + QString::number(lines), lines, false))
                return 1;
        return layOutFolder(args[2] + QStringLiteral("/box"), BoxEntries + 1, true) &&
                       layOutStallFolder(args[2] + QStringLiteral("/stalls"))
                   ? 0
                   : 1;
    }
    // Only the stalls and the bytes held: bench_wait stalls-only [rounds]
    const bool stallsOnly = args.size() >= 2 && args[1] == u"stalls-only";
    // Only the start window's first paint beside its floors: bench_wait start [runs]
    const bool startOnly = args.size() >= 2 && args[1] == u"start";

    const int runs = stallsOnly || startOnly ? 0 : args.size() >= 2 ? std::max(1, args[1].toInt()) : 11;
    const int stallRounds = stallsOnly && args.size() >= 3 ? std::max(1, args[2].toInt()) : 3;
    const QString platform = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    std::printf("What a user waits for (%s; medians of %d interleaved runs; wall ms, cpu ms in brackets)\n",
                qPrintable(platform.isEmpty() ? QStringLiteral("xcb") : platform),
                startOnly && args.size() >= 3 ? std::max(1, args[2].toInt())
                : startOnly                   ? 21
                                              : runs);
    std::fflush(stdout);

    QTemporaryDir root;
    QMap<int, QString> folders;
    for (const int lines : OpenSizes) {
        // The start window alone needs the smallest folder only.
        if (startOnly && lines != OpenSizes[0])
            continue;
        folders[lines] = root.filePath(QString::number(lines));
        if (!layOutFolder(folders[lines], lines, false))
            return 1;
    }
    const QString boxFolder = root.filePath(QStringLiteral("box"));
    if (!startOnly && !layOutFolder(boxFolder, BoxEntries + 1, true))
        return 1;

    const QString stallFolder = root.filePath(QStringLiteral("stalls"));
    if (!startOnly && !layOutStallFolder(stallFolder))
        return 1;
    // The stalls: the worst of each action over the rounds, and their median; the bytes held per creature.
    const auto stallSection = [&] {
        QMap<QString, std::vector<double>> stalls;
        QStringList order;
        for (int round = 0; round < stallRounds; ++round) {
            const QMap<QString, double> one = runStalls(stallFolder);
            for (auto it = one.begin(); it != one.end(); ++it)
                stalls[it.key()].push_back(it.value());
        }
        std::printf("largest stall of the window per action (ms; frame 16.7), median and worst of %d rounds\n",
                    stallRounds);
        for (auto it = stalls.begin(); it != stalls.end(); ++it)
            std::printf("  %-22s %8.1f %8.1f\n", qPrintable(it.key()), median(it.value()),
                        *std::max_element(it.value().begin(), it.value().end()));
        QByteArray held;
        if (runChild({QStringLiteral("held"), folders[1048576]}, &held))
            std::printf("bytes per creature at 1,048,576 lines: %s\n", held.constData());
        std::fflush(stdout);
    };
    const QString emptyProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_empty");
    const QString startProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_start");
    // The start window's first paint against a window of its size with one label, and against an empty one: the
    // three take turns, after one round that fills the file cache.
    const auto startSection = [&](int rounds) {
        Series empty, label, startWindow;
        for (int round = 0; round <= rounds; ++round) {
            QByteArray labelLine;
            QByteArray startLine;
            const auto e = runChild({}, nullptr, emptyProgram);
            const auto t = runChild({QStringLiteral("text")}, &labelLine, emptyProgram);
            const auto w = runChild({folders[1024]}, &startLine, startProgram);
            if (round > 0 && e && t && w) {
                empty.add(*e);
                label.add(*t);
                startWindow.add(*w);
                label.addSteps(labelLine);
                startWindow.addSteps(startLine);
            }
        }
        std::printf("start window painted whole %.1f ms (%.1f cpu); a window of its size with one label %.1f ms "
                    "(%.1f cpu): ratio %.2f (goal 1.25)\n",
                    median(startWindow.wall), median(startWindow.cpu), median(label.wall), median(label.cpu),
                    median(startWindow.wall) / median(label.wall));
        std::printf("  an empty window of its size %.1f ms (%.1f cpu): start window to it %.2f, the label's "
                    "window to it %.2f\n",
                    median(empty.wall), median(empty.cpu), median(startWindow.wall) / median(empty.wall),
                    median(label.wall) / median(empty.wall));
        std::printf("  peak memory: start window %.1f MiB, the label's window %.1f MiB, the empty window %.1f MiB\n",
                    median(startWindow.peak), median(label.peak), median(empty.peak));
        std::printf("  processor time by step (ms, medians)             start window  label window  difference\n");
        for (const auto& [step, what] : StartSteps) {
            const double mine = median(startWindow.steps.value(step));
            const double floor = median(label.steps.value(step));
            std::printf("    %-46s %12.2f %13.2f %+11.2f\n", what, mine, floor, mine - floor);
        }
        std::fflush(stdout);
    };
    if (startOnly) {
        startSection(args.size() >= 3 ? std::max(1, args[2].toInt()) : 21);
        return 0;
    }
    if (stallsOnly) {
        // With the first paints beside their floors, nine of each taking turns.
        startSection(9);
        stallSection();
        return 0;
    }
    QMap<QString, Series> series;
    const auto run = [&](const QString& key, const QStringList& arguments) {
        if (const auto result = runChild(arguments))
            series[key].add(*result);
    };
    // One warm-up round fills the file cache.
    for (int round = 0; round <= runs; ++round) {
        const bool keep = round > 0;
        const auto maybe = [&](const QString& key, const QStringList& arguments) {
            if (keep)
                run(key, arguments);
            else
                runChild(arguments);
        };
        if (keep) {
            if (const auto result = runChild({}, nullptr, emptyProgram))
                series[QStringLiteral("empty")].add(*result);
            if (const auto result = runChild({QStringLiteral("text")}, nullptr, emptyProgram))
                series[QStringLiteral("text")].add(*result);
        } else {
            runChild({}, nullptr, emptyProgram);
        }
        if (keep) {
            if (const auto result = runChild({folders[1024]}, nullptr, startProgram))
                series[QStringLiteral("start")].add(*result);
        } else {
            runChild({folders[1024]}, nullptr, startProgram);
        }
        maybe(QStringLiteral("sample"), {QStringLiteral("open"), folders[1024], QStringLiteral("Abenteuer")});
        for (const int lines : OpenSizes) {
            if (lines >= 1048576 && round > (runs + 1) / 2)
                continue; // the largest case takes seconds a run: half the rounds are enough
            maybe(QStringLiteral("open %1").arg(lines),
                  {QStringLiteral("open"), folders[lines], QStringLiteral("bench")});
            maybe(QStringLiteral("cold %1").arg(lines),
                  {QStringLiteral("open"), folders[lines], QStringLiteral("bench"), QStringLiteral("0")});
            maybe(QStringLiteral("read %1").arg(lines), {QStringLiteral("read"), folders[lines]});
            maybe(QStringLiteral("once %1").arg(lines), {QStringLiteral("once"), folders[lines]});
        }
    }

    const auto wall = [&](const QString& key) { return median(series[key].wall); };
    const auto cpu = [&](const QString& key) { return median(series[key].cpu); };
    const auto peak = [&](const QString& key) { return median(series[key].peak); };
    const double emptyWall = wall(QStringLiteral("empty"));
    const double emptyPeak = peak(QStringLiteral("empty"));
    std::printf("%-44s %18s %28s %7s\n", "what", "now", "floor", "ratio");
    const auto line = [](const QString& what, double now, double nowCpu, const QString& floorName, double floor) {
        std::printf("%-44s %9.1f (%6.1f) %16s %9.2f %7.2f\n", qPrintable(what), now, nowCpu, qPrintable(floorName),
                    floor, floor > 0 ? now / floor : 0.0);
    };
    line(QStringLiteral("start window's first paint (goal 1.25)"), wall(QStringLiteral("start")),
         cpu(QStringLiteral("start")), QStringLiteral("one label"), wall(QStringLiteral("text")));
    std::printf("%-44s %18s %16s %9.1f (%.1f cpu)\n", "", "", "label window", wall(QStringLiteral("text")),
                cpu(QStringLiteral("text")));
    line(QStringLiteral("  against an empty window (paints no text)"), wall(QStringLiteral("start")),
         cpu(QStringLiteral("start")), QStringLiteral("empty window"), emptyWall);
    std::printf("%-44s %18s %16s %9.1f (%.1f cpu)\n", "", "", "empty window", emptyWall, cpu(QStringLiteral("empty")));
    for (const int lines : OpenSizes) {
        const QString open = QStringLiteral("open %1").arg(lines);
        const QString read = QStringLiteral("read %1").arg(lines);
        const QString cold = QStringLiteral("cold %1").arg(lines);
        line(QStringLiteral("open, %1 lines, Enter to board painted").arg(lines), wall(open), cpu(open),
             QStringLiteral("read and sort"), wall(read));
        line(QStringLiteral("  same, board selected with the Enter"), wall(cold), cpu(cold),
             QStringLiteral("read and sort"), wall(read));
        const QString once = QStringLiteral("once %1").arg(lines);
        line(QStringLiteral("  against one read in a fresh process"), wall(open), cpu(open),
             QStringLiteral("read once"), wall(once));
        line(QStringLiteral("  same, board selected with the Enter"), wall(cold), cpu(cold),
             QStringLiteral("read once"), wall(once));
        if (lines == 1024)
            line(QStringLiteral("  same, goal floor 2 x empty + read and sort"), wall(open), cpu(open),
                 QStringLiteral("2e+r"), 2 * emptyWall + wall(read));
    }
    line(QStringLiteral("open, sample board"), wall(QStringLiteral("sample")), cpu(QStringLiteral("sample")),
         QStringLiteral(""), 0);
    std::printf("peak memory, MiB (floor: empty window %.1f)\n", emptyPeak);
    for (const QString& key :
         {QStringLiteral("start"), QStringLiteral("sample"), QStringLiteral("open 1024"), QStringLiteral("open 8192"),
          QStringLiteral("open 65536"), QStringLiteral("open 1048576"), QStringLiteral("cold 65536"),
          QStringLiteral("cold 1048576")})
        std::printf("  %-20s %8.1f  ratio %.2f\n", qPrintable(key), peak(key), peak(key) / emptyPeak);
    std::fflush(stdout);

    // The box: one child process, medians inside it.
    QByteArray boxLine;
    if (runChild({QStringLiteral("box"), boxFolder}, &boxLine)) {
        const QList<QByteArray> parts = boxLine.split(' ');
        QMap<QByteArray, double> v;
        for (qsizetype i = 1; i + 1 < parts.size(); i += 2)
            v[parts[i]] = parts[i + 1].toDouble();
        std::printf("creature box of %d entries (ms)\n", BoxEntries);
        for (const char* what : {"pick_top", "pick_middle", "pick_end"})
            std::printf("  %-16s %7.3f  floor fill seven fields %7.3f  ratio %.2f\n", what, v[what], v["fill"],
                        v[what] / v["fill"]);
        std::printf("  %-16s %7.3f  floor scan %7.3f  ratio %.2f\n", "key_first_end", v["key_first_end"], v["scan_end"],
                    v["key_first_end"] / v["scan_end"]);
        std::printf("  %-16s %7.3f  floor scan %7.3f  ratio %.2f\n", "key_first_none", v["key_first_none"],
                    v["scan_none"], v["key_first_none"] / v["scan_none"]);
        std::printf("  %-16s %7.3f  floor scan %7.3f  ratio %.2f\n", "key_later", v["key_later"], v["scan_end"],
                    v["key_later"] / v["scan_end"]);
        std::printf("  peak %.1f MiB  ratio %.2f\n", v["peak"], v["peak"] / emptyPeak);
    }
    stallSection();
    return 0;
}
