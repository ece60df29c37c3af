// SPDX-License-Identifier: GPL-3.0-or-later
// The start window's first paint, for bench_wait: the program's start-up as main() runs it, in a program linked
// as the program is (vitrack_app alone, no Qt Test), on the program folder given. Its clock stops when the start
// window has been painted whole, its children included. Prints "painted 0 <cpu ms> <peak MiB>" and the processor
// time at each step of the start-up; bench_wait takes the wall time from its own clock, process start included.
//
// Usage: bench_start <program folder>
#include "ProcessFigures.h"

#include "app/VitrackApp.h"
#include "storage/Paths.h"
#include "ui/Translator.h"
#include "windows/start/TForm4.h"

#include <QApplication>
#include <QIcon>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    bench::Steps steps;
    steps.mark("main");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    steps.mark("application");
    if (argc < 2)
        return 2;
    QApplication::setApplicationName(QStringLiteral("Vitrack"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/vitrack.svg")));
    QApplication::setQuitOnLastWindowClosed(false);
    storage::setProgramFolder(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir state;
    storage::setStateFolder(state.path());
    // The translations are named after the program, not after this tool.
    ui::Translator::setProgramName(QStringLiteral("vitrack"));
    steps.mark("set-up");
    VitrackApp windows;
    steps.mark("built");
    bench::PaintedThenQuit watch(&steps);
    windows.form4().installEventFilter(&watch);
    windows.start();
    steps.mark("shown");
    return QApplication::exec();
}
