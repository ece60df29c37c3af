// The program's start-up, as main() runs it, that reports the moment the start window has been shown and exits.
#include "app/VitrackApp.h"
#include "start/TForm4.h"
#include "storage/Paths.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vitrack"));
    if (argc > 1)
        storage::setProgramFolder(QString::fromLocal8Bit(argv[1]));

    VitrackApp windows;
    windows.start();
    // The show handler has run; report once the window has been painted by the first pass of the loop.
    QTimer::singleShot(0, &app, [] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return QApplication::exec();
}
