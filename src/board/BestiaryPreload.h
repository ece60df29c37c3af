#pragma once

#include "board/BestiaryLoad.h"
#include "board/BestiarySettings.h"
#include "storage/IniFile.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

namespace board {

// Reads the bestiary of the board a user has selected on a worker thread while the user is still choosing, so
// that opening the board finds its creatures read and sorted.
//
// A read ahead is handed out only for the same settings and collation, and only when the bestiary file still
// holds the very bytes that were read (it is read again and compared when asked for, which costs a small part
// of sorting it); otherwise the board reads the file itself, so it always shows the bestiary as it is when the
// board opens. Only a bestiary that was read is handed out: a missing or unreadable file is looked at again when
// the board opens, so its message comes then and says what is true then.
class BestiaryPreload {
public:
    BestiaryPreload();
    ~BestiaryPreload();
    BestiaryPreload(const BestiaryPreload&) = delete;
    BestiaryPreload& operator=(const BestiaryPreload&) = delete;

    // Starts reading the bestiary of the board file (a path) ahead, dropping an earlier read ahead unless it is
    // for the same board. The board file's settings are read on the worker too.
    void start(const QString& boardFilePath, const QLocale& collationLocale = QLocale::system().collation());
    // The bestiary read ahead for these settings, when the file still holds what was read; waits for a read
    // still under way. Whatever the answer, the read ahead is dropped.
    std::optional<BestiaryLoad> take(const BestiarySettings& settings,
                                     const QLocale& collationLocale = QLocale::system().collation());
    // The board file as the read ahead parsed it, when the read ahead is for that board file (a path) and the file
    // still holds the very bytes that were read, so that opening the board parses it only once; waits for a read
    // still under way. The read ahead of the bestiary stays for take().
    std::optional<storage::IniFile> takeBoardFile(const QString& boardFilePath);
    // Waits until a read ahead under way has ended.
    void wait() const;
    // Drops the read ahead, waiting for a read under way to end.
    void clear();

private:
    struct Read;
    std::unique_ptr<Read> m_read;
};

} // namespace board
