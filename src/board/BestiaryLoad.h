#pragma once

#include "board/Bestiary.h"
#include "board/BestiarySettings.h"
#include "storage/Message.h"

#include <QLocale>
#include <QString>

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

    // What a file held, to tell whether it still holds the same: its size and a hash of its bytes.
    struct Content {
        qint64 size = -1;
        size_t hash = 0;
        bool operator==(const Content&) const = default;
    };
    static Content contentOf(QByteArrayView bytes);

    // With content, a file that was read has what it held stored there.
    static BestiaryLoad load(const BestiarySettings& settings,
                             const QLocale& collationLocale = QLocale::system().collation(),
                             Content* content = nullptr);
};

} // namespace board
