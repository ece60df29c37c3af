// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/Message.h"

#include <QByteArray>
#include <QString>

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
// A file that its user may not write is refused ("Permission denied"), as the file's mode says, even where the
// system would let the rename replace it. When the folder takes no new file but the file may be written, the file
// is rewritten in place instead: room for the bytes is taken first, then they are written, the file is cut to
// their length, synced and read back to check; a crash during that write can leave a mixed file, which the
// temporary file avoids wherever the folder allows one.
void writeFileSafely(const QString& path, const QByteArray& bytes);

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
