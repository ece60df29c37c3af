// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader's worst layouts just under the 16 MiB limit: every line an empty line, every line a section
// header, every line a key; and the most names the index can be asked to hold: every line a section of a new
// name, or every line a new key. Each case runs in a child process of its own: opening the file, one write of a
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
#include <functional>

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
    std::printf("%.0f ms open, %.0f ms write and store, peak %.1f MiB (%.1f MiB before opening, index %.1f MiB)\n",
                opened / 1e6, stored / 1e6, peakKiB() / 1024.0, before / 1024.0,
                double(file.indexBytes()) / (1024.0 * 1024.0));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "open")
        return openOne(QFile::decodeName(argv[2]));

    constexpr qsizetype Limit = storage::IniFile::MaxFileSize;
    // Names that differ without regard to case: printable ASCII without capitals, blanks, "=" and ";".
    QByteArray letters;
    for (char c = '!'; c <= '~'; ++c)
        if ((c < 'A' || c > 'Z') && c != '=' && c != ';')
            letters += c;
    const auto name = [&](qsizetype number, int length) {
        QByteArray text(length, ' ');
        for (int i = length - 1; i >= 0; --i, number /= letters.size())
            text[i] = letters.at(number % letters.size());
        return text;
    };
    struct Case {
        QByteArray name;
        // The file's text after its first section, from line number i on: one or more lines.
        std::function<QByteArray(qsizetype i)> lines;
    };
    const Case cases[] = {
        {"empty lines (CR LF)", [](qsizetype) { return QByteArray("\r\n"); }},
        {"section headers [S]", [](qsizetype) { return QByteArray("[S]\n"); }},
        {"keys k=", [](qsizetype) { return QByteArray("k=\n"); }},
        // Every section new, every key new in its section: the most names the tables can be asked to hold.
        {"sections of new names [abcd]", [&](qsizetype i) { return '[' + name(i, 4) + "]\n"; }},
        {"new keys k=, " + QByteArray::number(letters.size()) + " to a section",
         [&](qsizetype i) {
             QByteArray text = '[' + name(i, 4) + "]\n";
             for (const char c : letters)
                 text += c + QByteArray("=\n");
             return text;
         }},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("worst.ini"));
        qint64 count = 0;
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 1;
            QByteArray text = "[Panel 1]\nHP=3\n";
            for (qsizetype i = 0;; ++i) {
                const QByteArray more = c.lines(i);
                if (text.size() + more.size() > Limit)
                    break;
                text += more;
                count += more.count('\n');
            }
            file.write(text);
        }
        const qint64 size = QFile(path).size();
        std::printf("%s: %lld lines, %.2f MiB: ", c.name.constData(), static_cast<long long>(count),
                    size / (1024.0 * 1024.0));
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("open"), path});
        child.waitForFinished(-1);
    }
    return 0;
}
