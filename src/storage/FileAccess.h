// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/Message.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <sys/types.h>

class QFile;

namespace storage {

// Writes bytes to path so that the old file stays whole until the new one is complete on the disk: the bytes
// go into a temporary file of the program's own in the same folder (".<file name>.<six letters or
// digits>.vitrack-tmp"), which is written in full, synced to the disk and only then renamed over path. A link
// at path is followed to the file it leads to, which is the one replaced. On any failure the temporary file is
// removed, path keeps its earlier bytes and storage::IoError names path. The folder must exist.
//
// Only a regular file is ever replaced: when what path leads to (after every link) is a folder, a FIFO, a device
// or a socket, the write is refused with storage::IoError naming path, and nothing is written.
//
// A file that its user may not write is refused ("Permission denied"), as the file's mode says, even where the
// system would let the rename replace it. When the folder takes no new file but the file may be written, the file
// is rewritten in place instead: room for the bytes is taken first, then they are written, the file is cut to
// their length, synced and read back to check; a crash during that write can leave a mixed file, which the
// temporary file avoids wherever the folder allows one.
void writeFileSafely(const QString& path, const QByteArray& bytes);

// A write that merges into what another writer (another copy of the program, the user's editor) left at the path,
// so that no line of theirs is lost, whenever and however their writes come in between.
struct MergingWrite {
    // Whether bytes are the file as this writer last read or wrote it: such a file is merged onto at once.
    std::function<bool(const QByteArray& bytes)> isKnown;
    // The bytes to write, made of the file as it stands (nullopt when there is none, and when the other writer's
    // file is kept and what this writer holds goes aside).
    std::function<QByteArray(const std::optional<QByteArray>& current)> merge;
    // Files larger than this are neither read nor written (negative: no limit).
    qint64 maxSize = -1;
};

// Writes what write.merge makes of the file at path, as writeFileSafely writes, and returns the bytes written.
//
// A file that is not the one this writer knows is read again until it stands still: the same bytes, size and
// time an interval apart (StableInterval), or untouched for that long, so that a file another program is
// writing in place (emptied first, then filled) is never merged onto halfway. The file replaced is the one merged
// onto: the new file is swapped in (rename with RENAME_EXCHANGE), the file swapped out is compared with the one
// merged onto, and when another writer changed or replaced it meanwhile it is swapped back at once and the merge
// starts again from it. A missing file is only ever created, never replaced (RENAME_NOREPLACE).
//
// When that cannot be decided within StableWait, or within a few rounds, the other writer's file stays as it is
// and what this writer holds (write.merge(nullopt)) goes into a file aside, "<file name>.vitrack-<date>-<time>"
// in the same folder, which is neither listed as a board nor removed as a leftover: storage::IoError then names
// both files (texts::KeptAside). A merged file larger than write.maxSize is refused with storage::IoError, the
// old file kept.
QByteArray writeFileMerging(const QString& path, const MergingWrite& write);

// How many bytes the names of the files a write makes beside a file add to that file's name at most: the temporary
// file (writeFileSafely) and the file aside (writeFileMerging). A name of up to MaxFileNameBytes minus these
// keeps both whole; a longer one still gets a temporary file, named by its tag alone, but no file aside.
inline constexpr qsizetype TemporaryNameExtraBytes = 20; // "." + name + "." + tag + ".vitrack-tmp"
inline constexpr qsizetype AsideNameExtraBytes = 28;     // name + ".vitrack-" + date + "-" + time + "-100"

// How long a changed file must stand still before it is merged onto, and how long a merge waits for that at most.
inline constexpr std::chrono::milliseconds StableInterval{50};
inline constexpr std::chrono::milliseconds StableWait{1000};

// The file a write of path replaces: links followed as far as they lead.
QString writeTarget(const QString& path);

// Which file stands at a path: its device, inode and birth time (where the file system keeps one). Tells a file
// from one that took its place, even when the new one got the old one's inode number.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 born = 0; // nanoseconds since the epoch; 0 where the file system keeps no birth time

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the regular file at path (links followed); nullopt when there is none.
std::optional<FileIdentity> identityOf(const QString& path);

// Told of every file this process is about to put in place of another, before it is renamed there: the file
// replaced (as writeTarget gives it) and the identity of the file that takes its place. Observers are called on
// the writing thread, from every writer (writeFileSafely, writeFileMerging), and must not throw.
using ReplaceObserver = std::function<void(const QString& target, const FileIdentity& next)>;
// Returns what removeReplaceObserver takes.
int addReplaceObserver(ReplaceObserver observer);
void removeReplaceObserver(int handle);

// Removes what writes that were killed on their way left in folder: files of the temporary pattern above that
// are older than this process, so that a write still going on in another running instance is never touched.
void removeStaleTemporaryFiles(const QString& folder);

// Whether fileName follows the pattern of the temporary files of writeFileSafely.
bool isTemporaryFileName(QStringView fileName);

// Opens file (whose name is set) read-only, but only when it is a regular file or a link to one and, when
// maxSize is not negative, holds at most maxSize bytes. A FIFO, device or socket is never opened in a way that
// could block. Returns the reason when the file is refused or cannot be opened.
std::optional<Message> openRegularFile(QFile& file, qint64 maxSize = -1);

// The rest of an open file, read into a buffer sized from the file, at most limit bytes.
QByteArray readOpenFile(QFile& file, qint64 limit);

// The whole content of the regular file at path (see openRegularFile); throws storage::IoError naming path.
QByteArray readRegularFile(const QString& path, qint64 maxSize = -1);

// Whether path is a regular file or a link (or chain of links) to one.
bool isRegularFile(const QString& path);

// For tests: replaces the system call that writes the temporary file's bytes, so that a test can make a write
// fail as on a full disk; nullptr restores the system call.
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
void setWriteFunctionForTests(WriteFunction function);

// For tests: replaces the check whether this process's user may write a file or into a folder (access(2) with
// W_OK; 0 when allowed, -1 with errno set when not), so that a test run as root can meet a write-protected file
// or folder; nullptr restores the system call.
using AccessFunction = int (*)(const char* path, int mode);
void setAccessFunctionForTests(AccessFunction function);

} // namespace storage
