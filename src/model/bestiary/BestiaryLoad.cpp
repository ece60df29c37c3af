// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/BestiaryLoad.h"

#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>
#include <limits>

#include <sys/stat.h>
#include <time.h>

namespace board {

namespace {

// A write within this many seconds of a stamp may leave the file's times as the stamp has them: file systems
// keep times in steps of a clock tick, and some in steps of two seconds.
constexpr qint64 TimeStepSeconds = 3;

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + qint64(time.tv_nsec);
}

BestiaryLoad::FileStamp stampOf(const struct stat& status)
{
    BestiaryLoad::FileStamp stamp;
    stamp.size = qint64(status.st_size);
    stamp.modifiedNs = nanoseconds(status.st_mtim);
    stamp.changedNs = nanoseconds(status.st_ctim);
    stamp.inode = quint64(status.st_ino);
    stamp.device = quint64(status.st_dev);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    stamp.recent = std::max(stamp.modifiedNs, stamp.changedNs) > nanoseconds(now) - TimeStepSeconds * 1000000000;
    return stamp;
}

} // namespace

std::optional<BestiaryLoad::FileStamp> BestiaryLoad::FileStamp::of(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return stampOf(status);
}

BestiaryLoad::Content BestiaryLoad::contentOf(QByteArrayView bytes)
{
    return {bytes.size(), qHash(bytes, size_t(0x5eed)), {}};
}

BestiaryLoad BestiaryLoad::load(const BestiarySettings& settings, const QLocale& collationLocale, Content* content,
                                const std::stop_token& stop)
{
    BestiaryLoad result;
    const std::optional<QString> name = bestiaryRelativePath(settings.csvFilename);
    if (!name) {
        result.status = Refused;
        result.path = settings.csvFilename;
        return result;
    }
    // No name (or ".") names the csv folder itself, which is no bestiary.
    if (name->isEmpty()) {
        result.path = storage::folderPath(storage::Folder::Csv);
        return result;
    }
    result.path = storage::filePath(storage::Folder::Csv, *name);
    const QFileInfo info(result.path);
    if (!info.exists())
        return result;

    result.status = Unreadable;
    if (info.isDir()) {
        result.reason = storage::Message(storage::texts::ItIsAFolder);
        return result;
    }
    if (!info.isFile()) {
        result.reason = storage::Message(storage::texts::NotARegularFile);
        return result;
    }
    QFile file(result.path);
    // Checked again on opening: a FIFO put there meanwhile would block the read for good.
    if (std::optional<storage::Message> reason = storage::openRegularFile(file, MaxFileSize)) {
        result.reason = std::move(*reason);
        return result;
    }
    // Taken before the read, so that a write during the read changes the stamp.
    struct stat status {};
    const bool stamped = content && ::fstat(file.handle(), &status) == 0;
    // A file that grows while it is read is held to the limit too: one byte past it shows that it did.
    QByteArray bytes = storage::readOpenFile(file, MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        result.reason = storage::Message(QStringLiteral("%1")).arg(file.errorString());
        return result;
    }
    if (bytes.size() > MaxFileSize) {
        result.reason = storage::Message(storage::texts::LargerThanMiB).arg(MaxFileSize / (1024 * 1024));
        return result;
    }
    if (content) {
        *content = contentOf(bytes);
        if (stamped)
            content->stamp = stampOf(status);
    }
    result.bestiary = Bestiary::parse(std::move(bytes), settings, collationLocale, stop);
    result.status = Loaded;
    return result;
}

} // namespace board
