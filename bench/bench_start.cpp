// The start window's first paint, for bench_wait: the program's start-up as main() runs it, in a program linked
// as the program is (vitrack_gui alone, no Qt Test), on the program folder given. Its clock stops when the start
// window has been painted whole, its children included. Prints "painted 0 <cpu ms> <peak MiB>"; bench_wait takes
// the wall time from its own clock, process start included.
//
// Usage: bench_start <program folder>
#include "app/VitrackApp.h"
#include "start/TForm4.h"
#include "storage/Paths.h"
#include "ui/Translator.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Reports once the window's first paint pass, which paints it whole, has ended.
class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("painted 0 %.3f %.2f\n", cpuMs(), peakMiB());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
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
    VitrackApp windows;
    FirstPaint watch;
    windows.form4().installEventFilter(&watch);
    windows.start();
    return QApplication::exec();
}
