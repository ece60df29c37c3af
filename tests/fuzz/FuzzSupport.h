// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers shared by the fuzz targets: a private scratch folder, and a way to stop with a message when an
// invariant does not hold (abort, so libFuzzer keeps the input as a crash).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A folder of this process for the files a reader needs; on /dev/shm when there is one, so that the synced
// writes of the program cost no disk time.
inline const QString& scratchFolder()
{
    static QTemporaryDir dir([] {
        const QString shm = QStringLiteral("/dev/shm");
        return (QDir(shm).exists() ? shm : QDir::tempPath()) + QStringLiteral("/vitrack-fuzz-XXXXXX");
    }());
    if (!dir.isValid())
        std::abort();
    static const QString path = dir.path();
    return path;
}

inline QString writeScratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = scratchFolder() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

[[noreturn]] inline void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "Invariant broken: %s %s\n", what, qUtf8Printable(detail));
    std::abort();
}

inline void check(bool condition, const char* what, const QString& detail = {})
{
    if (!condition)
        fail(what, detail);
}

} // namespace fuzz
