// The INI reader's worst layouts just under the 16 MiB limit: every line an empty line, every line a section
// header, every line a key. Each case runs in a child process of its own: opening the file, one write of a
// value stored onto it, and the process's peak memory (VmHWM) beside the file's size. Figures only, no limits.
//   bench_inifile            all cases
//   bench_inifile open FILE  one case, in this process
#include "storage/IniFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

int openOne(const QString& path)
{
    const qint64 before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    storage::IniFile file(path);
    const qint64 opened = timer.nsecsElapsed();
    timer.restart();
    file.writeString(QStringLiteral("Panel 1"), QStringLiteral("HP"), QStringLiteral("7"));
    const qint64 stored = timer.nsecsElapsed();
    std::printf("%.0f ms open, %.0f ms write and store, peak %.1f MiB (%.1f MiB before opening)\n", opened / 1e6,
                stored / 1e6, peakKiB() / 1024.0, before / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "open")
        return openOne(QFile::decodeName(argv[2]));

    constexpr qsizetype Limit = storage::IniFile::MaxFileSize;
    struct Case {
        const char* name;
        QByteArray line;
    };
    const Case cases[] = {
        {"empty lines (CR LF)", "\r\n"},
        {"section headers [S]", "[S]\n"},
        {"keys k=", "k=\n"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("worst.ini"));
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 1;
            const QByteArray head = "[Panel 1]\nHP=3\n";
            const QByteArray block = c.line.repeated(65536);
            qsizetype size = head.size();
            file.write(head);
            while (size + block.size() <= Limit) {
                file.write(block);
                size += block.size();
            }
            while (size + c.line.size() <= Limit) {
                file.write(c.line);
                size += c.line.size();
            }
        }
        const qint64 size = QFile(path).size();
        std::printf("%s: %lld lines, %.2f MiB: ", c.name, static_cast<long long>((size - 15) / c.line.size()),
                    size / (1024.0 * 1024.0));
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("open"), path});
        child.waitForFinished(-1);
    }
    return 0;
}
