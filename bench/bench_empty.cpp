// SPDX-License-Identifier: GPL-3.0-or-later
// The floors of the start window's first paint, for bench_wait: a window of the start window's size in a program
// that links Qt Widgets alone, so that it loads nothing the program needs beyond Qt Widgets. Its clock stops as
// bench_wait's does for the start window: when the window has been painted whole. Prints
// "painted 0 <cpu ms> <peak MiB>"; bench_wait takes the wall time from its own clock, process start included.
// With "text" the window shows one label: what any window with text pays before its first paint (the font
// configuration read, a font file opened, the text shaped). That is the floor the start window is held against;
// without it the window is empty and reads no font at all.
//
// Usage: bench_empty [text]
#include "ProcessFigures.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    bench::Steps steps;
    steps.mark("main");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    steps.mark("application");
    steps.mark("set-up");
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(579, 326);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        new QLabel(QStringLiteral("Vitrack"), &window);
    steps.mark("built");
    bench::PaintedThenQuit watch(&steps);
    window.installEventFilter(&watch);
    window.show();
    steps.mark("shown");
    return QApplication::exec();
}
