// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bestiary/Bestiary.h"
#include "model/bestiary/BestiarySettings.h"
#include "storage/Message.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <stop_token>

namespace board {

// Reads a board's bestiary file from the csv folder (or a folder below it) and says what became of it.
struct BestiaryLoad {
    // A bestiary larger than this is refused unread: its lists would take gigabytes and the read a long time.
    static constexpr qint64 MaxFileSize = qint64(256) * 1024 * 1024;

    enum Status {
        Loaded,     // read: the lists replace the earlier ones
        Missing,    // no such file, or no file name: the earlier lists stay, nothing is said
        Refused,    // the name would lead outside the csv folder: nothing is read
        Unreadable, // the file exists but cannot be read: the earlier lists stay
    };

    Status status = Missing;
    QString path;            // the full path looked at; for Refused the name as configured
    storage::Message reason; // why an existing file could not be read
    Bestiary bestiary;       // Loaded only

    // What the file system said of a file: any write, rename or replacement changes it, unless the file was
    // written so shortly before the stamp was taken that a later write may fall within the same step of the file
    // system's clock (recent); then only its bytes can tell.
    struct FileStamp {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool recent = true;
        bool sameFileAs(const FileStamp& other) const
        {
            return size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs &&
                   inode == other.inode && device == other.device;
        }
        // The stamp of a regular file by its path; nullopt for anything else or no file.
        static std::optional<FileStamp> of(const QString& path);
    };

    // What a file held, to tell whether it still holds the same: its size and a hash of its bytes, and the stamp
    // it had when it was opened for the read.
    struct Content {
        qint64 size = -1;
        size_t hash = 0;
        FileStamp stamp;
        bool sameBytesAs(const Content& other) const { return size == other.size && hash == other.hash; }
    };
    static Content contentOf(QByteArrayView bytes);

    // With content, a file that was read has what it held stored there. A load whose stop is asked for ends with
    // board::Stopped.
    static BestiaryLoad load(const BestiarySettings& settings,
                             const QLocale& collationLocale = QLocale::system().collation(), Content* content = nullptr,
                             const std::stop_token& stop = {});
};

} // namespace board
