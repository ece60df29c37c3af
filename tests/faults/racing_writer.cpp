// SPDX-License-Identifier: GPL-3.0-or-later
// A child for the racing writers test: one writer of a board file, run as a process of its own beside another.
//   racing_writer save <board file> <rounds> <seed>
//       the program's own store, one open board file held as the board window holds it: round after round it writes
//       key "Save<n>" = n into section "Saves" and prints "saved <n>", or "aside <n>" when the program kept the
//       other writer's file and put its own aside
//   racing_writer in-place <board file> <rounds> <seed>
//       an editor that writes the file in place: it empties the file, then fills it in two writes
//   racing_writer rename <board file> <rounds> <seed>
//       an editor that writes a temporary file and renames it over the board file
// Each editor adds the line "Edit<n>=n" under "[Edits]" in every round and prints "edited <n>" once the edit is in
// the file. It stops after its rounds, or earlier when a line comes on its standard input. An editor is careful to
// lose nothing of its own nor of the other writer's: it writes only onto the file it read, and does an edit again
// when the file it wrote is no longer the board file; so whatever is missing at the end was lost by the program.
#include "storage/Errors.h"
#include "storage/IniFile.h"
#include "storage/MessageTexts.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// Whether the test asked to stop.
bool stopAsked()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0;
}

void pause(QRandomGenerator& random, int round)
{
    // Mostly a few milliseconds between writes, now and then a longer pause, as a person at an editor takes.
    const int micros = round % 16 == 0 ? int(random.bounded(60000, 120000)) : int(random.bounded(1000, 10000));
    ::usleep(useconds_t(micros));
}

std::optional<QByteArray> readAll(int fd)
{
    QByteArray bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
        at += got;
    }
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

QByteArray withEdit(const QByteArray& file, int n)
{
    const QByteArray line = "Edit" + QByteArray::number(n) + '=' + QByteArray::number(n) + '\n';
    QByteArray edited = file;
    const qsizetype header = edited.indexOf("[Edits]\n");
    if (header < 0)
        return edited + "\n[Edits]\n" + line;
    return edited.insert(header + 8, line);
}

ino_t inodeOf(const char* path)
{
    struct stat status;
    return ::stat(path, &status) == 0 ? status.st_ino : 0;
}

// Reads the file, empties it and writes it again with the edit, in two writes; again from the start whenever the
// file changed before it was emptied, or is no longer the board file once written.
bool editInPlace(const QByteArray& path, int n, QRandomGenerator& random)
{
    for (;;) {
        const int reading = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (reading < 0)
            return false;
        const std::optional<QByteArray> read = readAll(reading);
        struct stat seen;
        ::fstat(reading, &seen);
        ::close(reading);
        if (!read)
            return false;
        const QByteArray edited = withEdit(*read, n);

        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat status;
        ::fstat(fd, &status);
        if (status.st_ino != seen.st_ino || readAll(fd) != read) {
            ::close(fd);
            continue;
        }
        const qsizetype half = edited.size() / 2;
        const bool written = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 &&
                             writeAll(fd, edited.constData(), half) &&
                             (::usleep(useconds_t(random.bounded(300))), true) &&
                             writeAll(fd, edited.constData() + half, edited.size() - half);
        ::close(fd);
        if (!written)
            return false;
        if (inodeOf(path.constData()) == status.st_ino)
            return true;
    }
}

// Writes the edit into a temporary file and swaps it with the board file; when the file swapped out is not the one
// the edit was made on, the edit is made again on that one and swapped in instead, until the file swapped out is the
// editor's own.
bool editByRename(const QByteArray& path, int n)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray base = file.readAll();
    file.close();
    QByteArray expected = base;
    const QByteArray temporary = path + ".editor-tmp";
    for (;;) {
        const QByteArray edited = withEdit(base, n);
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || !writeAll(fd, edited.constData(), edited.size()) || ::close(fd) != 0)
            return false;
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, path.constData(), RENAME_EXCHANGE) != 0)
            return false;
        const int swapped = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
        const std::optional<QByteArray> out = swapped >= 0 ? readAll(swapped) : std::nullopt;
        if (swapped >= 0)
            ::close(swapped);
        ::unlink(temporary.constData());
        if (!out)
            return false;
        if (*out == expected)
            return true;
        // Another writer's file: the edit goes onto it, and the file now in place is the editor's own.
        base = *out;
        expected = edited;
    }
}

int edit(const QByteArray& mode, const QByteArray& path, int rounds, QRandomGenerator& random)
{
    for (int n = 1; n <= rounds && !stopAsked(); ++n) {
        const bool done = mode == "in-place" ? editInPlace(path, n, random) : editByRename(path, n);
        if (!done)
            return 4;
        say("edited " + QByteArray::number(n));
        pause(random, n);
    }
    return 0;
}

int save(const QString& path, int rounds, QRandomGenerator& random)
{
    storage::IniFile board(path);
    for (int n = 1; n <= rounds; ++n) {
        try {
            board.writeInteger(QStringLiteral("Saves"), QStringLiteral("Save%1").arg(n), n);
            say("saved " + QByteArray::number(n));
        } catch (const storage::IoError& error) {
            if (error.text().source() != storage::texts::KeptAside &&
                error.text().source() != storage::texts::KeptAsideTwice) {
                std::fprintf(stderr, "save %d failed: %s\n", n, qPrintable(error.message()));
                return 5;
            }
            say("aside " + QByteArray::number(n));
        }
        ::usleep(useconds_t(random.bounded(40000)));
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QByteArray mode = argv[1];
    const QByteArray path = argv[2];
    const int rounds = QByteArray(argv[3]).toInt();
    QRandomGenerator random(QByteArray(argv[4]).toUInt());
    if (mode == "save")
        return save(QFile::decodeName(path), rounds, random);
    if (mode == "in-place" || mode == "rename")
        return edit(mode, path, rounds, random);
    return 2;
}
