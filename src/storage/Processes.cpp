// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Processes.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <optional>

#include <unistd.h>

namespace storage {

namespace {

// Identifies a process by boot id, number and start tick read from /proc, so that isRunning can
// refuse a number that a later process has taken over.
QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString bootId()
{
    static const QString id =
        QString::fromLatin1(readProcFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
    return id;
}

// Field 22 of /proc/<process>/stat, counted after the command name in brackets: clock ticks after the boot.
std::optional<qint64> startOf(qint64 process)
{
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(process));
    // The command name may itself hold ")" or blanks, so only the last bracket surely ends it.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    bool ok = false;
    // The split begins at field 3, which puts field 22 at index 19; a shorter line leaves ok
    // false.
    const qint64 started = fields.size() > 19 ? fields.at(19).toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(started) : std::nullopt;
}

} // namespace

ProcessIdentity thisProcess()
{
    static const ProcessIdentity self = [] {
        const qint64 process = ::getpid();
        return ProcessIdentity{bootId(), process, startOf(process).value_or(0)};
    }();
    return self;
}

bool isRunning(const ProcessIdentity& process)
{
    // An unreadable boot id is empty, and two empty ones would compare equal without the isEmpty
    // check.
    if (process.isNull() || process.boot.isEmpty() || process.boot != bootId())
        return false;
    const std::optional<qint64> started = startOf(process.process);
    return started && *started == process.started;
}

} // namespace storage
