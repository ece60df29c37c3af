// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VitrackApp.h"
#include "windows/start/TForm4.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Windows follow the monitor's pixel density (Qt 6 scales by default; fractional factors stay exact).
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vitrack"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/vitrack.svg")));
    // The start window is the main window: closing it ends the program, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);

    VitrackApp windows;
    QObject::connect(&windows.form4(), &TForm4::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    windows.start();
    return QApplication::exec();
}
