// SPDX-License-Identifier: GPL-3.0-or-later
// What a benchmark's child process reports of itself: the processor time it has used and its peak resident memory,
// and a watch that reports both and ends the program once a window has been painted whole. Header-only and Qt Core
// alone, so that bench_empty, the floor that links nothing of the program, shares it.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>

namespace bench {

inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The process's peak resident memory. Linux carries ru_maxrss over an exec from the parent that forked, so the
// figure is read where it belongs to this program alone: VmHWM, the same high-water mark of this image.
inline double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The processor time at the steps of a start-up, in the order they were passed: where its milliseconds go.
class Steps {
public:
    void mark(const char* step)
    {
        if (m_count < MaxSteps)
            m_steps[m_count++] = {step, cpuMs()};
    }
    // " <step> <cpu ms>" for each step.
    void print() const
    {
        for (int i = 0; i < m_count; ++i)
            std::printf(" %s %.3f", m_steps[i].name, m_steps[i].cpuMs);
    }

private:
    static constexpr int MaxSteps = 8;
    struct Step {
        const char* name;
        double cpuMs;
    };
    Step m_steps[MaxSteps] = {};
    int m_count = 0;
};

// Installed on a window: once its first paint pass (which paints it whole, children included) has ended, prints
// "painted 0 <cpu ms> <peak MiB>", then the steps as "<step> <cpu ms>" (the last two: "paint", when the pass
// began, and "painted"), and ends the program. The parent takes the wall time from its own clock, process start
// included.
class PaintedThenQuit : public QObject {
public:
    explicit PaintedThenQuit(Steps* steps = nullptr) : m_steps(steps) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            if (m_steps)
                m_steps->mark("paint");
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const double cpu = cpuMs();
                    std::printf("painted 0 %.3f %.2f", cpu, peakMiB());
                    if (m_steps) {
                        m_steps->print();
                        std::printf(" painted %.3f", cpu);
                    }
                    std::printf("\n");
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    Steps* m_steps;
};

} // namespace bench
