// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/FileAccess.h"

#include "storage/Errors.h"
#include "storage/FileNames.h"
#include "storage/MessageTexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

WriteFunction g_writeFunction = nullptr;
AccessFunction g_accessFunction = nullptr;

Message tooLarge(qint64 maxSize)
{
    constexpr qint64 MiB = 1024 * 1024;
    if (maxSize % MiB == 0)
        return Message(texts::LargerThanMiB).arg(maxSize / MiB);
    return Message(texts::LargerThanBytes).arg(maxSize);
}

[[noreturn]] void writeFailed(const QString& path, const Message& reason)
{
    throw IoError(Message(texts::CannotWriteFile).arg(readableFileName(path)).arg(reason));
}

// The file a write of path replaces: links are followed as far as they lead, so that a linked board stays linked.
// Read as bytes, so that a name that is no UTF-8 leads where it leads.
QString writeTarget(const QString& path)
{
    QByteArray target = fileNameBytes(QFileInfo(path).absoluteFilePath());
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status;
        if (::lstat(target.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return fileNameFromBytes(target);
        QByteArray link(qsizetype(status.st_size > 0 ? status.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(target.constData(), link.data(), std::size_t(link.size()));
        if (length < 0 || length >= link.size())
            return path;
        link.truncate(length);
        if (!link.startsWith('/'))
            link = target.left(target.lastIndexOf('/') + 1) + link;
        target = link;
    }
    return path;
}

// A temporary file is named "." + the file's name + "." + a tag of six letters or digits + ".vitrack-tmp", or
// "." + tag + suffix alone.
constexpr std::string_view TagLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr qsizetype TagLength = 6;
constexpr QStringView TemporarySuffix = u".vitrack-tmp";

bool isTagLetter(QChar c)
{
    return c.unicode() < 0x80 && TagLetters.find(char(c.unicode())) != std::string_view::npos;
}

QString temporaryName(const QString& fileName)
{
    QString tag;
    for (qsizetype i = 0; i < TagLength; ++i)
        tag += QLatin1Char(TagLetters[QRandomGenerator::global()->bounded(quint32(TagLetters.size()))]);
    const QString name = u'.' + fileName + u'.' + tag + TemporarySuffix.toString();
    // A long file name leaves no room for the additions; the name then carries only them.
    if (fileNameBytes(name).size() > 255)
        return u'.' + tag + TemporarySuffix.toString();
    return name;
}

bool writeAll(int fd, const QByteArray& bytes, int* error)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const size_t chunk = static_cast<size_t>(std::min<qint64>(left, qint64(1) << 30));
        const ssize_t written = g_writeFunction ? g_writeFunction(fd, data, chunk) : ::write(fd, data, chunk);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *error = written < 0 ? errno : EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Whether this process's user may write path (a file, or new files into a folder); the user's rights, which the
// mode bits alone do not tell (root may write any file).
bool mayWrite(const QByteArray& path)
{
    if (g_accessFunction)
        return g_accessFunction(path.constData(), W_OK) == 0;
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
}

// Rewrites the file itself, for a folder that refuses new files: room for the new bytes is taken first, so that
// a full disk fails before the old bytes are touched; then the bytes are written, the file cut to their length,
// synced, and read back to check. Returns 0 or the error.
int rewriteInPlace(const QByteArray& targetName, const QByteArray& bytes)
{
    const int fd = ::open(targetName.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    int error = 0;
    struct stat status;
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = EISDIR;
    if (error == 0 && bytes.size() > status.st_size) {
        error = ::posix_fallocate(fd, 0, bytes.size());
        // A file system that cannot reserve room is written without.
        if (error == EOPNOTSUPP || error == EINVAL)
            error = 0;
    }
    if (error == 0 && ::lseek(fd, 0, SEEK_SET) != 0)
        error = errno;
    if (error == 0 && !writeAll(fd, bytes, &error))
        error = error != 0 ? error : EIO;
    if (error == 0 && ::ftruncate(fd, bytes.size()) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error == 0) {
        QByteArray back(bytes.size() + 1, Qt::Uninitialized);
        qint64 filled = 0;
        for (;;) {
            const ssize_t got = ::pread(fd, back.data() + filled, std::size_t(back.size() - filled), filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error = errno;
                break;
            }
            if (got == 0 || (filled += got) == back.size())
                break;
        }
        if (error == 0 && (filled != bytes.size() || std::memcmp(back.constData(), bytes.constData(), filled) != 0))
            error = EIO;
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

// When this process started, to the second: from /proc where it can be read, else when this library was loaded.
QDateTime processStart()
{
    static const QDateTime start = [] {
        const QDateTime loaded = QDateTime::currentDateTimeUtc();
        QFile stat(QStringLiteral("/proc/self/stat"));
        QFile system(QStringLiteral("/proc/stat"));
        if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
            return loaded;
        // Field 22 of /proc/self/stat, counted after the command name in brackets: clock ticks since boot.
        const QByteArray own = stat.readAll();
        const QList<QByteArray> fields = own.mid(own.lastIndexOf(')') + 2).split(' ');
        qint64 bootTime = -1;
        for (const QByteArray& line : system.readAll().split('\n'))
            if (line.startsWith("btime "))
                bootTime = line.mid(6).trimmed().toLongLong();
        const long ticks = ::sysconf(_SC_CLK_TCK);
        if (fields.size() < 20 || bootTime < 0 || ticks <= 0)
            return loaded;
        return QDateTime::fromSecsSinceEpoch(bootTime + fields.at(19).toLongLong() / ticks, Qt::UTC);
    }();
    return start;
}

void syncFolder(const QString& folder)
{
    // Makes the rename itself durable; a folder that cannot be synced does not undo the completed write.
    const int fd = ::open(fileNameBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool isTemporaryFileName(QStringView fileName)
{
    // Named as temporaryName names them.
    if (fileName.size() < 1 + TagLength + TemporarySuffix.size() || !fileName.startsWith(u'.') ||
        !fileName.endsWith(TemporarySuffix))
        return false;
    const QStringView stem = fileName.sliced(1, fileName.size() - 1 - TemporarySuffix.size());
    const QStringView tag = stem.last(TagLength);
    if (!std::all_of(tag.begin(), tag.end(), isTagLetter))
        return false;
    if (stem.size() == TagLength)
        return true;
    // The board's own name: at least one character, then the dot before the tag; no line break.
    const QStringView name = stem.first(stem.size() - TagLength);
    return name.size() >= 2 && name.endsWith(u'.') && !name.contains(u'\n');
}

void removeStaleTemporaryFiles(const QString& folder)
{
    // Whole seconds on both sides: a file made in the second this process started is left for the next start.
    const qint64 started = processStart().toSecsSinceEpoch();
    // Names are matched here rather than by a name filter, which would compile a pattern on every listing; listed
    // as bytes, so that the leftover of a board whose name is no UTF-8 goes too.
    const QByteArray folderBytes = fileNameBytes(folder) + '/';
    for (const QString& name : folderEntries(folder)) {
        if (!isTemporaryFileName(name))
            continue;
        const QByteArray path = folderBytes + fileNameBytes(name);
        struct stat status;
        if (::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_mtime < started)
            ::unlink(path.constData());
    }
}

void writeFileSafely(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(writeTarget(path));
    const QString folder = target.absolutePath();
    removeStaleTemporaryFiles(folder);
    const QByteArray targetName = fileNameBytes(target.absoluteFilePath());

    // The file's protection holds: a file its user may not write is not replaced either.
    struct stat old;
    const bool exists = ::stat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode);
    if (exists && !mayWrite(targetName))
        writeFailed(path, systemReason(EACCES));

    QByteArray temporary;
    int fd = -1;
    int openError = EACCES;
    if (mayWrite(fileNameBytes(folder))) {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temporary = fileNameBytes(folder + u'/' + temporaryName(target.fileName()));
            fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            openError = errno;
            if (fd < 0 && errno != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        // A folder that takes no new file, holding a file its user may write: the file is rewritten in place.
        // Not safe from a crash in the middle, but a board that could not be saved at all would be lost.
        if (exists && (openError == EACCES || openError == EPERM)) {
            if (const int error = rewriteInPlace(targetName, bytes))
                writeFailed(path, systemReason(error));
            return;
        }
        writeFailed(path, systemReason(openError));
    }

    // The new file keeps the access rights of the one it replaces.
    if (exists)
        ::fchmod(fd, old.st_mode & 07777);

    int error = 0;
    if (writeAll(fd, bytes, &error) && ::fsync(fd) != 0)
        error = errno;
    // Close can report a late write error too (network file systems).
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), targetName.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        writeFailed(path, systemReason(error));
    }
    syncFolder(folder);
}

std::optional<Message> openRegularFile(QFile& file, qint64 maxSize)
{
    const QByteArray name = fileNameBytes(file.fileName());
    const auto refusal = [maxSize](const struct stat& status) -> std::optional<Message> {
        if (S_ISDIR(status.st_mode))
            return Message(texts::ItIsAFolder);
        if (!S_ISREG(status.st_mode))
            return Message(texts::NotARegularFile);
        if (maxSize >= 0 && status.st_size > maxSize)
            return tooLarge(maxSize);
        return std::nullopt;
    };

    // Looked at before opening, so that a device is not even opened; looked at again on the open file, in case
    // something else stood there meanwhile.
    struct stat status;
    if (::stat(name.constData(), &status) != 0)
        return systemReason(errno);
    if (auto reason = refusal(status))
        return reason;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for good.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return systemReason(errno);
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return systemReason(error);
    }
    if (auto reason = refusal(status)) {
        ::close(fd);
        return reason;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Message(QStringLiteral("%1")).arg(file.errorString());
    }
    return std::nullopt;
}

QByteArray readOpenFile(QFile& file, qint64 limit)
{
    // One read into a buffer of the file's size and one byte more, which shows whether the file grew meanwhile;
    // only then does the buffer grow.
    QByteArray bytes(std::clamp<qint64>(file.size() - file.pos() + 1, 1, limit), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= limit)
                break;
            bytes.resize(std::min(limit, filled + std::max<qint64>(filled / 2, 64 * 1024)));
        }
        const qint64 got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got <= 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

QByteArray readRegularFile(const QString& path, qint64 maxSize)
{
    const auto readFailed = [&path](const Message& reason) {
        return IoError(Message(texts::CannotReadFile).arg(readableFileName(path)).arg(reason));
    };
    QFile file(path);
    if (const std::optional<Message> reason = openRegularFile(file, maxSize))
        throw readFailed(*reason);
    // A file that grows while it is read is still held to the limit: never more than one byte past it is read.
    const QByteArray bytes = readOpenFile(file, maxSize < 0 ? std::numeric_limits<qint64>::max() : maxSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw readFailed(Message(QStringLiteral("%1")).arg(file.errorString()));
    if (maxSize >= 0 && bytes.size() > maxSize)
        throw readFailed(tooLarge(maxSize));
    return bytes;
}

bool isRegularFile(const QString& path)
{
    struct stat status;
    return ::stat(fileNameBytes(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

void setWriteFunctionForTests(WriteFunction function)
{
    g_writeFunction = function;
}

void setAccessFunctionForTests(AccessFunction function)
{
    g_accessFunction = function;
}

} // namespace storage
