// SPDX-License-Identifier: GPL-3.0-or-later
// Bestiary benchmark over generated bestiaries of several sizes: reading and sorting alone, LOAD_PRESETS alone,
// and showing the whole board window. Prints the median time and the peak memory of each case; asserts nothing.
// Each case runs in a child process of its own, so that its peak memory is its own; the child's LC_COLLATE
// picks the collation, as the user's locale does for the program.
#include "BenchFolder.h"
#include "GeneratedBestiary.h"
#include "model/bestiary/BestiaryLoad.h"
#include "model/bestiary/BestiarySettings.h"
#include "storage/Paths.h"
#include "ui/Application.h"
#include "windows/board/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

const int Sizes[] = {1024, 8192, 65536};

using bench::generateBestiary;

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reads a bestiary that is one line of 100 MiB of separators once and prints the peak memory next to the file's
// size: a reader that keeps a record per cell needs many times the file here.
int runOneLine()
{
    const bench::BenchFolder folder;
    const qsizetype size = qsizetype(100) * 1024 * 1024;
    {
        QFile file(storage::filePath(storage::Folder::Csv, QStringLiteral("line.csv")));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // Written in pieces, so that the peak below is the reading's.
        const QByteArray piece(1024 * 1024, ';');
        for (qsizetype written = 0; written < size; written += piece.size())
            if (file.write(piece) != piece.size())
                return 1;
    }
    board::BestiarySettings settings;
    settings.csvFilename = QStringLiteral("line.csv");
    const long before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    const board::BestiaryLoad load = board::BestiaryLoad::load(settings, QLocale::system().collation());
    if (load.status != board::BestiaryLoad::Loaded)
        return 1;
    std::printf("read     one line of %.0f MiB of \";\"  %8.2f ms  peak %7.1f MiB (%.2f x the file; %.1f MiB before "
                "reading)\n",
                double(size) / 1048576.0, double(timer.nsecsElapsed()) / 1e6, double(peakKiB()) / 1024.0,
                double(peakKiB()) * 1024.0 / double(size), double(before) / 1024.0);
    std::fflush(stdout);
    return 0;
}

// Runs one case in this process and prints one line.
int runCase(const QString& what, int lines, const QString& localeName)
{
    const bench::BenchFolder folder;
    QFile file(storage::filePath(storage::Folder::Csv, QStringLiteral("bench.csv")));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(generateBestiary(lines));
    file.close();
    QFile board(storage::boardFilePath(QStringLiteral("bench.ini")));
    if (!board.open(QIODevice::WriteOnly))
        return 1;
    board.write("[CSV Reading Defaults]\nCSV Filename=bench.csv\nCheck Monster=Monster\nCheck Monster COL=0\n"
                "[Panel 1]\nName=Alrik\nHP=30\n");
    board.close();

    board::BestiarySettings settings;
    settings.csvFilename = QStringLiteral("bench.csv");
    settings.checkMonster = QStringLiteral("Monster");
    const QLocale locale = QLocale::system().collation();

    TForm1 form;
    form.boardFileName = QStringLiteral("bench.ini");
    std::function<void()> action;
    std::function<void()> between = [] {};
    if (what == QStringLiteral("read")) {
        action = [&] {
            const board::BestiaryLoad load = board::BestiaryLoad::load(settings, locale);
            if (load.status != board::BestiaryLoad::Loaded)
                std::abort();
        };
    } else if (what == QStringLiteral("presets")) {
        form.show();
        ui::processPendingEvents();
        action = [&] { form.LOAD_PRESETS(); };
    } else if (what == QStringLiteral("show")) {
        // Showing opens the board file, loads bestiary, colours and panels, and paints the window.
        action = [&] {
            form.show();
            ui::processPendingEvents();
        };
        between = [&] {
            form.hide();
            ui::processPendingEvents();
        };
    } else {
        return 2;
    }

    action(); // warm-up: file cache, collator data
    between();
    const int runs = lines >= 65536 ? 11 : 21;
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpuStart = cpuMs();
        timer.start();
        action();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - cpuStart);
        between();
    }
    if (what != QStringLiteral("read") && form.MONSTER_LIST.isEmpty())
        std::abort();
    std::printf("%-8s %6d lines  %-6s  median %8.2f ms (cpu %8.2f ms)  peak %7.1f MiB\n", qPrintable(what), lines,
                qPrintable(localeName.section(u'.', 0, 0)), median(wall), median(cpu), double(peakKiB()) / 1024.0);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args.at(1) == QStringLiteral("oneline"))
        return runOneLine();
    if (args.size() == 4)
        return runCase(args.at(1), args.at(2).toInt(), args.at(3));

    std::printf("Bestiary benchmark (median of repeated runs; peak = the case's whole process)\n");
    std::fflush(stdout);
    for (const char* locale : {"de_DE.UTF-8", "C.UTF-8"}) {
        for (const char* what : {"read", "presets", "show"}) {
            for (const int lines : Sizes) {
                QProcess child;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.remove(QStringLiteral("LC_ALL"));
                environment.insert(QStringLiteral("LC_COLLATE"), QString::fromLatin1(locale));
                child.setProcessEnvironment(environment);
                child.setProcessChannelMode(QProcess::ForwardedChannels);
                child.start(app.applicationFilePath(),
                            {QString::fromLatin1(what), QString::number(lines), QString::fromLatin1(locale)});
                child.waitForFinished(-1);
                if (child.exitCode() != 0)
                    std::printf("%s %d %s failed\n", what, lines, locale);
            }
        }
    }
    QProcess oneLine;
    oneLine.setProcessChannelMode(QProcess::ForwardedChannels);
    oneLine.start(app.applicationFilePath(), {QStringLiteral("oneline")});
    oneLine.waitForFinished(-1);
    if (oneLine.exitCode() != 0)
        std::printf("one line failed\n");
    return 0;
}
