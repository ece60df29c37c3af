// Measures process start to start window shown: the median over repeated runs of a fresh process.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// Builds a throwaway program folder from the sample data, then starts the probe on it repeatedly,
// one process at a time. Each run is timed from just before the launch to the probe's first
// output, which must begin with "shown". A probe that fails or stays silent for ten seconds ends
// the benchmark with 1 and no figures.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 21;

    QTemporaryDir folder;
    for (const char* sub : {"ini", "csv", "setup", "languages"})
        QDir(folder.path()).mkpath(QString::fromLatin1(sub));
    QFile::copy(QStringLiteral(SAMPLE_DATA_DIR "/ini/Abenteuer.ini"), folder.filePath(QStringLiteral("ini/Abenteuer.ini")));
    QFile::copy(QStringLiteral(SAMPLE_DATA_DIR "/csv/Vitrack.csv"), folder.filePath(QStringLiteral("csv/Vitrack.csv")));
    for (const char* po : {"vitrack.de.po", "vitrack.en.po"})
        QFile::copy(QStringLiteral(SAMPLE_DATA_DIR "/languages/") + QString::fromLatin1(po),
                    folder.filePath(QStringLiteral("languages/")) + QString::fromLatin1(po));

    // Only the probe gets this environment. Offscreen is a fallback for when neither variable is
    // set, so a caller's own choice stands.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<double> times;
    for (int i = 0; i < runs + 1; ++i) {
        QProcess probe;
        probe.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        probe.start(QStringLiteral(PROBE_PATH), {folder.path()});
        if (!probe.waitForReadyRead(10000) || !probe.readAll().startsWith("shown")) {
            std::fprintf(stderr, "probe failed: %s\n", probe.readAllStandardError().constData());
            return 1;
        }
        // Read before waiting for the exit, so the probe's shutdown is not counted.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        probe.waitForFinished(10000);
        if (i > 0) // the first run warms the file cache
            times.push_back(ms);
    }
    // The order gives all three figures: with 21 runs the median is times[10], the eleventh value;
    // an even count takes the upper middle one.
    std::sort(times.begin(), times.end());
    std::printf("start-up (process start to start window shown, %s): median %.1f ms, min %.1f ms, max %.1f ms, "
                "%d runs\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"))),
                times[times.size() / 2], times.front(), times.back(), runs);
    return 0;
}
