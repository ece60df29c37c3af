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
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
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
QString followLinks(const QString& path)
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
static_assert(TemporaryNameExtraBytes == 2 + TagLength + TemporarySuffix.size());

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
    if (fileNameBytes(name).size() > MaxFileNameBytes)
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

namespace {

// ---- What a write replaces ----------------------------------------------------------------------------------------

// The file a write replaces, found once: links followed, the folder it is in, and its name as the system takes it.
struct Target {
    QString path;   // as writeTarget gives it
    QString folder; // absolute
    QString fileName;
    QByteArray name; // absolute, as bytes
};

Target targetOf(const QString& path)
{
    const QFileInfo info(writeTarget(path));
    return Target{info.absoluteFilePath(), info.absolutePath(), info.fileName(),
                  fileNameBytes(info.absoluteFilePath())};
}

// Only a regular file is replaced: a folder, FIFO, device or socket at the target is refused, whatever links led
// there. Returns the file's status when it is one, nullopt when nothing stands there.
std::optional<struct stat> checkTarget(const QString& path, const Target& target)
{
    struct stat status;
    if (::stat(target.name.constData(), &status) != 0)
        return std::nullopt;
    // A folder says so as the system says it when a file is to be written in its place.
    if (S_ISDIR(status.st_mode))
        writeFailed(path, systemReason(EISDIR));
    if (!S_ISREG(status.st_mode))
        writeFailed(path, Message(texts::NotARegularFile));
    // The file's protection holds: a file its user may not write is not replaced either.
    if (!mayWrite(target.name))
        writeFailed(path, systemReason(EACCES));
    return status;
}

// A temporary file of this program's own beside the target, open for writing; fd is -1 with error set when the
// folder takes none.
struct Temporary {
    QByteArray name;
    int fd = -1;
    int error = EACCES;
    ino_t inode = 0;
};

Temporary createTemporary(const Target& target)
{
    Temporary temporary;
    if (!mayWrite(fileNameBytes(target.folder)))
        return temporary;
    for (int attempt = 0; attempt < 100 && temporary.fd < 0; ++attempt) {
        temporary.name = fileNameBytes(target.folder + u'/' + temporaryName(target.fileName));
        temporary.fd = ::open(temporary.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        temporary.error = errno;
        if (temporary.fd < 0 && errno != EEXIST)
            break;
    }
    return temporary;
}

// Writes the bytes into the temporary file, syncs and closes it. Returns 0 or the error; the file stays either way.
int fillTemporary(Temporary& temporary, const QByteArray& bytes, const std::optional<struct stat>& old)
{
    // The new file keeps the access rights of the one it replaces.
    if (old)
        ::fchmod(temporary.fd, old->st_mode & 07777);
    int error = 0;
    if (writeAll(temporary.fd, bytes, &error) && ::fsync(temporary.fd) != 0)
        error = errno;
    struct stat status;
    if (error == 0 && ::fstat(temporary.fd, &status) == 0)
        temporary.inode = status.st_ino;
    // Close can report a late write error too (network file systems).
    if (::close(temporary.fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    temporary.fd = -1;
    return error;
}

// ---- Observers of replacements ------------------------------------------------------------------------------------

struct Observers {
    std::mutex mutex;
    int next = 0;
    std::vector<std::pair<int, std::shared_ptr<const ReplaceObserver>>> list;
};

Observers& observers()
{
    static Observers instance;
    return instance;
}

std::optional<FileIdentity> identityAt(const char* name)
{
    struct statx status;
    if (::statx(AT_FDCWD, name, 0, STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0 || !S_ISREG(status.stx_mode))
        return std::nullopt;
    FileIdentity identity;
    identity.device = (quint64(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity.inode = status.stx_ino;
    if (status.stx_mask & STATX_BTIME)
        identity.born = qint64(status.stx_btime.tv_sec) * 1000000000 + status.stx_btime.tv_nsec;
    return identity;
}

// Tells the observers that the temporary file is about to take the target's place.
void announceReplacement(const Target& target, const QByteArray& temporary)
{
    std::vector<std::shared_ptr<const ReplaceObserver>> called;
    {
        Observers& all = observers();
        const std::lock_guard lock(all.mutex);
        for (const auto& [handle, observer] : all.list)
            called.push_back(observer);
    }
    if (called.empty())
        return;
    if (const std::optional<FileIdentity> next = identityAt(temporary.constData()))
        for (const auto& observer : called)
            (*observer)(target.path, *next);
}

// ---- The merging writer -------------------------------------------------------------------------------------------

// A few rounds of merging again after another writer came in between; past them (or StableWait) the other
// writer's file is kept.
constexpr int MergeRounds = 20;

bool sameStatus(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// How long ago the file was last written or put in its place (a rename changes the time of change).
std::chrono::nanoseconds untouchedFor(const struct stat& status)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::chrono::nanoseconds(nanoseconds(now) -
                                    std::max(nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)));
}

struct StableFile {
    enum State { Missing, Read, Moving } state = Missing;
    QByteArray bytes;
};

// The file at the target once it stands still (see writeFileMerging), or Moving when it does not before deadline.
StableFile readStable(const QString& path, const Target& target, const MergingWrite& write,
                      std::chrono::steady_clock::time_point deadline)
{
    std::optional<std::pair<struct stat, QByteArray>> earlier;
    for (;;) {
        struct stat before;
        if (::stat(target.name.constData(), &before) != 0) {
            if (errno == ENOENT)
                return StableFile{StableFile::Missing, {}};
            throw IoError(Message(texts::CannotReadFile).arg(readableFileName(path)).arg(systemReason(errno)));
        }
        checkTarget(path, target);
        QByteArray bytes;
        try {
            bytes = readRegularFile(target.path, write.maxSize);
        } catch (const IoError&) {
            // Gone between the look and the read: looked at again.
            struct stat now;
            if (::stat(target.name.constData(), &now) != 0 && errno == ENOENT)
                continue;
            throw;
        }
        if (write.isKnown && write.isKnown(bytes))
            return StableFile{StableFile::Read, std::move(bytes)};
        struct stat after;
        const bool held = ::stat(target.name.constData(), &after) == 0 && sameStatus(before, after);
        const bool sameAsEarlier = earlier && sameStatus(earlier->first, after) && earlier->second == bytes;
        if (held && (sameAsEarlier || untouchedFor(after) >= StableInterval))
            return StableFile{StableFile::Read, std::move(bytes)};
        if (std::chrono::steady_clock::now() >= deadline)
            return StableFile{StableFile::Moving, {}};
        if (held)
            earlier.emplace(after, std::move(bytes));
        else
            earlier.reset();
        std::this_thread::sleep_for(StableInterval);
    }
}

// Whether the regular file of that name holds exactly bytes (and, when inode is given, is that file).
bool holdsBytes(const QByteArray& name, const QByteArray& bytes, ino_t inode = 0)
{
    QFile file(fileNameFromBytes(name));
    if (openRegularFile(file, bytes.size()))
        return false;
    struct stat status;
    if (inode != 0 && (::fstat(file.handle(), &status) != 0 || status.st_ino != inode))
        return false;
    return readOpenFile(file, bytes.size() + 1) == bytes && file.error() == QFileDevice::NoError;
}

// The name of a file kept aside: "<file name>.vitrack-<date>-<time>", then "-2" and on to "-100" while that name
// is taken. Never a board's name (no ".ini" at the end) nor a leftover's (no "." in front), so the start window
// neither lists nor removes it.
constexpr QStringView AsideInfix = u".vitrack-";
constexpr QStringView AsideStamp = u"yyyyMMdd-HHmmss";
constexpr int AsideAttempts = 100;
static_assert(AsideNameExtraBytes == AsideInfix.size() + AsideStamp.size() + QStringView(u"-100").size() &&
              AsideAttempts == 100);

QByteArray asideName(const Target& target, int attempt)
{
    QString name = target.folder + u'/' + target.fileName + AsideInfix.toString() +
                   QDateTime::currentDateTime().toString(AsideStamp.toString());
    if (attempt > 0)
        name += u'-' + QString::number(attempt + 1);
    return fileNameBytes(name);
}

// Gives the file of that name a name aside; returns it, or nothing when it could not be moved.
std::optional<QString> moveAside(const Target& target, const QByteArray& name)
{
    for (int attempt = 0; attempt < AsideAttempts; ++attempt) {
        const QByteArray aside = asideName(target, attempt);
        int moved = ::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, aside.constData(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            moved = ::link(name.constData(), aside.constData());
            if (moved == 0)
                ::unlink(name.constData());
        }
        if (moved == 0)
            return fileNameFromBytes(aside);
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// Keeps the other writer's file: what this writer holds goes aside, and so does the file that came back from the
// target in place of this writer's (touched: another writer wrote into it or put its own there meanwhile).
[[noreturn]] void keepAside(const QString& path, const Target& target, const MergingWrite& write,
                            const QByteArray& touched = QByteArray())
{
    const std::optional<QString> touchedAside = touched.isEmpty() ? std::nullopt : moveAside(target, touched);
    const QByteArray bytes = write.merge(std::nullopt);
    Temporary temporary = createTemporary(target);
    if (temporary.fd < 0)
        writeFailed(path, systemReason(temporary.error));
    if (const int error = fillTemporary(temporary, bytes, std::nullopt)) {
        ::unlink(temporary.name.constData());
        writeFailed(path, systemReason(error));
    }
    const std::optional<QString> aside = moveAside(target, temporary.name);
    if (!aside) {
        const int error = errno;
        ::unlink(temporary.name.constData());
        writeFailed(path, systemReason(error));
    }
    syncFolder(target.folder);
    if (touchedAside)
        throw IoError(Message(texts::KeptAsideTwice)
                          .arg(readableFileName(path))
                          .arg(readableFileName(*aside))
                          .arg(readableFileName(*touchedAside)));
    throw IoError(Message(texts::KeptAside).arg(readableFileName(path)).arg(readableFileName(*aside)));
}

enum class Installed { Done, Again, Touched };

// Puts the temporary file in the target's place when the target still holds what was merged onto (nothing,
// when mergedOnto is nullopt); Again when another writer came in between and the target holds its file again.
Installed install(const QString& path, const Target& target, const Temporary& temporary,
                  const std::optional<QByteArray>& mergedOnto, const QByteArray& written)
{
    const char* from = temporary.name.constData();
    const char* to = target.name.constData();
    const auto fail = [&](int error) {
        ::unlink(from);
        writeFailed(path, systemReason(error));
    };
    if (!mergedOnto) {
        // Created only where no file stands: one that came meanwhile is merged onto first.
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return Installed::Done;
        int error = errno;
        if ((error == EINVAL || error == ENOSYS)) {
            if (::link(from, to) == 0) {
                ::unlink(from);
                return Installed::Done;
            }
            error = errno;
        }
        if (error != EEXIST)
            fail(error);
        ::unlink(from);
        return Installed::Again;
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            ::unlink(from);
            return Installed::Again;
        }
        if (error != EINVAL && error != ENOSYS)
            fail(error);
        // A file system that cannot swap two files: the file is checked right before the rename.
        if (!holdsBytes(target.name, *mergedOnto)) {
            ::unlink(from);
            return Installed::Again;
        }
        if (::rename(from, to) != 0)
            fail(errno);
        return Installed::Done;
    }
    // The temporary name now holds the file that stood at the target.
    if (holdsBytes(temporary.name, *mergedOnto)) {
        ::unlink(from);
        return Installed::Done;
    }
    // Another writer's file, not the one merged onto: it goes back at once, and this writer's comes out again.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) {
        // This writer's file went from the target meanwhile: the other one goes back where it was.
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return Installed::Again;
        return Installed::Touched;
    }
    if (holdsBytes(temporary.name, written, temporary.inode)) {
        ::unlink(from);
        return Installed::Again;
    }
    return Installed::Touched;
}

} // namespace

QString writeTarget(const QString& path)
{
    return followLinks(path);
}

std::optional<FileIdentity> identityOf(const QString& path)
{
    return identityAt(fileNameBytes(path).constData());
}

int addReplaceObserver(ReplaceObserver observer)
{
    Observers& all = observers();
    const std::lock_guard lock(all.mutex);
    const int handle = ++all.next;
    all.list.emplace_back(handle, std::make_shared<const ReplaceObserver>(std::move(observer)));
    return handle;
}

void removeReplaceObserver(int handle)
{
    Observers& all = observers();
    const std::lock_guard lock(all.mutex);
    std::erase_if(all.list, [handle](const auto& entry) { return entry.first == handle; });
}

void writeFileSafely(const QString& path, const QByteArray& bytes)
{
    const Target target = targetOf(path);
    removeStaleTemporaryFiles(target.folder);
    const std::optional<struct stat> old = checkTarget(path, target);

    Temporary temporary = createTemporary(target);
    if (temporary.fd < 0) {
        // A folder that takes no new file, holding a file its user may write: the file is rewritten in place.
        // Not safe from a crash in the middle, but a board that could not be saved at all would be lost.
        if (old && (temporary.error == EACCES || temporary.error == EPERM)) {
            if (const int error = rewriteInPlace(target.name, bytes))
                writeFailed(path, systemReason(error));
            return;
        }
        writeFailed(path, systemReason(temporary.error));
    }
    int error = fillTemporary(temporary, bytes, old);
    if (error == 0)
        announceReplacement(target, temporary.name);
    if (error == 0 && ::rename(temporary.name.constData(), target.name.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.name.constData());
        writeFailed(path, systemReason(error));
    }
    syncFolder(target.folder);
}

QByteArray writeFileMerging(const QString& path, const MergingWrite& write)
{
    const Target target = targetOf(path);
    removeStaleTemporaryFiles(target.folder);
    checkTarget(path, target);
    const auto deadline = std::chrono::steady_clock::now() + StableWait;
    for (int round = 0; round < MergeRounds; ++round) {
        const StableFile current = readStable(path, target, write, deadline);
        if (current.state == StableFile::Moving)
            break;
        const std::optional<QByteArray> mergedOnto =
            current.state == StableFile::Read ? std::optional<QByteArray>(current.bytes) : std::nullopt;
        const QByteArray bytes = write.merge(mergedOnto);
        if (write.maxSize >= 0 && bytes.size() > write.maxSize)
            writeFailed(path, tooLarge(write.maxSize));

        const std::optional<struct stat> old = checkTarget(path, target);
        Temporary temporary = createTemporary(target);
        if (temporary.fd < 0) {
            // As writeFileSafely does in a folder that takes no new file.
            if (old && (temporary.error == EACCES || temporary.error == EPERM)) {
                if (const int error = rewriteInPlace(target.name, bytes))
                    writeFailed(path, systemReason(error));
                return bytes;
            }
            writeFailed(path, systemReason(temporary.error));
        }
        if (const int error = fillTemporary(temporary, bytes, old)) {
            ::unlink(temporary.name.constData());
            writeFailed(path, systemReason(error));
        }
        announceReplacement(target, temporary.name);
        switch (install(path, target, temporary, mergedOnto, bytes)) {
        case Installed::Done:
            syncFolder(target.folder);
            return bytes;
        case Installed::Again:
            continue;
        case Installed::Touched:
            keepAside(path, target, write, temporary.name);
        }
    }
    keepAside(path, target, write);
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
