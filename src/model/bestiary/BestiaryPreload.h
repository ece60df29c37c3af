// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bestiary/BestiaryLoad.h"
#include "model/bestiary/BestiarySettings.h"
#include "model/workers/BackgroundJob.h"
#include "storage/IniFile.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <optional>

namespace board {

// Reads the bestiary of the board a user has selected on a worker thread while the user is still choosing, so
// that opening the board finds its creatures read and sorted.
//
// The window's thread never waits for a read ahead that is no longer wanted: a new selection tells the read
// ahead under way to stop and starts the new one at once; the old one ends on its own, and whatever it read is
// freed on a worker. Only opening the board waits for the read of that very board, which it would otherwise do
// itself.
//
// A read ahead is handed out only for the same settings and collation, and only when the bestiary file still
// holds the very bytes that were read: a file whose size, times or identity changed is read anew; a file written
// just before it was read, whose times cannot tell, is read again and compared. Otherwise the board reads the file
// itself, so it always shows the bestiary as it is when the board opens. Only a bestiary that was read is handed
// out: a missing or unreadable file is looked at again when the board opens, so its message comes then and says
// what is true then.
class BestiaryPreload : public QObject {
    Q_OBJECT
public:
    explicit BestiaryPreload(QObject* parent = nullptr);
    // Tells the reads under way to stop and waits for them to end: the program is ending.
    ~BestiaryPreload() override;

    // Starts reading the bestiary of the board file (a path) ahead, dropping an earlier read ahead unless it is
    // for the same board. The board file's settings are read on the worker too. Never waits.
    void start(const QString& boardFilePath, const QLocale& collationLocale = QLocale::system().collation());
    // The bestiary read ahead for these settings, when the file still holds what was read; waits for a read
    // still under way (the board being opened needs it). Whatever the answer, the read ahead is dropped.
    std::optional<BestiaryLoad> take(const BestiarySettings& settings,
                                     const QLocale& collationLocale = QLocale::system().collation());
    // The board file as the read ahead parsed it, when the read ahead is for that board file (a path) and the file
    // still holds the very bytes that were read, so that opening the board parses it only once; waits for a read
    // still under way. The read ahead of the bestiary stays for take().
    std::optional<storage::IniFile> takeBoardFile(const QString& boardFilePath);
    // Whether a read ahead was started and has not ended yet.
    bool isReading() const;
    // Waits until the read ahead under way has ended (for tests and benchmarks; the program never waits).
    void wait() const;
    // Drops the read ahead without waiting: a read under way is told to stop, a result is freed on a worker.
    void clear();

    // Test seam: while held, every read ahead waits before it reads until it is released or told to stop, so
    // that a test can act while a read ahead is under way.
    static void holdReads(bool held);
    // How many reads ahead ended because they were told to stop (for tests).
    static int stoppedReads();

Q_SIGNALS:
    // The read ahead of the board last started has ended with its result (queued to the preload's thread).
    void readAheadEnded();

private:
    struct Outcome {
        // Handed out once, to the board window's thread, after the worker has ended.
        std::optional<storage::IniFile> boardFile;
        BestiarySettings settings;
        BestiaryLoad load;
        BestiaryLoad::Content content;
    };
    static Outcome readAhead(const QString& boardFilePath, const QLocale& collationLocale, const std::stop_token& stop);

    // The reads; stopped ones end here too, and dropped results are freed here.
    QThreadPool m_pool;
    BackgroundJob<Outcome> m_job;
    QString m_boardFilePath;
    QLocale m_locale;
    bool m_started = false;
};

} // namespace board
