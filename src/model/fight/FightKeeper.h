// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/fight/FightFile.h"
#include "storage/Message.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Keeps a board's fight in its fight file while the board is open: a change is written within a moment (Delay),
// through the program's safe writer (temporary file, synced, renamed over the file), on a thread of its own so that
// the window never waits for the disk. Changes that come while a write is under way are gathered into the next
// write. A failed write is reported once through writeFailed until a write succeeds again.
//
// Two copies of the program with one board open keep one fight file, merged panel by panel as the board file is
// merged key by key: a panel this copy changed since its last write is written as this copy has it, every other
// panel (and the turn) as the other copy left it in the file. A fight file that no running copy keeps (the fight
// of a board closed or of a copy that crashed) is never merged into: this copy's fight replaces it. The file lists
// the copies that keep it; one that leaves the board (finish) takes itself off the list, and the fight is ended
// only when the last one leaves, so that a copy that comes later still merges into the others' fight.
//
// The fight file follows its board file: each write says which board file the fight was kept for, and when this
// process replaces that board file (a save), the fight file learns of the new one before it takes the board's
// place, so that a crash at any moment leaves a fight that is its board's.
namespace fight {

class FightKeeper : public QObject {
    Q_OBJECT
public:
    // The fight to write, as it stands when the write is due.
    using Current = std::function<KeptFight()>;

    // How long after a change its write starts at the latest.
    static constexpr int Delay = 250;

    explicit FightKeeper(QObject* parent = nullptr);
    // A change not yet written is written first (as a fight whose board was not closed).
    ~FightKeeper() override;

    // The board of boardFileName opened: its fight goes to fightFilePath(boardFileName), as current gives it. What
    // current gives now is the fight as the board opened, from which this copy's changes are told apart.
    void start(const QString& boardFileName, Current current);
    // Something on the board changed: a write follows within Delay.
    void changed();
    // Writes fight now, on this thread, after any write under way, and stops keeping until the next start.
    // Throws storage::IoError naming the file when it cannot be written.
    void finish(const KeptFight& fight);
    // Stops keeping until the next start, writing nothing more (a write under way still lands).
    void stop();
    // Whether a change still waits to be written or is being written.
    bool isBusy() const;
    // Whether another running copy of the program kept the board's fight when this keeper started: the two
    // copies' changes then go into one fight file.
    bool sharedWithAnotherCopy() const { return m_shared; }

    QString path() const { return m_path; }
    // How long the last write took on the keeper's thread, in nanoseconds (for benchmarks).
    qint64 lastWriteNanoseconds() const { return m_lastWriteNs.load(); }

Q_SIGNALS:
    // A write failed; said once until a write succeeds again.
    void writeFailed(const storage::Message& error);
    // A fight was written to the file (for tests and benchmarks).
    void written();

private:
    // One write of this copy's fight.
    struct Job {
        int session = 0;
        QString path;
        QString boardFileName;
        KeptFight fight;
    };
    // What this copy knows of the fight file, to tell its own changes from another copy's.
    struct Known {
        Snapshot base;                     // this copy's fight as last written (at first, as the board opened)
        std::optional<QByteArray> written; // the file as this copy last wrote it
        std::optional<QByteArray> stale;   // until this copy writes: the file as it stood at start, kept by no copy
    };

    void writeDue();
    void post(KeptFight fight);
    void run();
    // Writes a job's fight merged with what another copy wrote meanwhile, and remembers it when the session is
    // still the keeper's. Throws storage::IoError.
    void keep(const Job& job);
    // This process is about to put a new board file in place of the board's.
    void boardReplacing(const storage::FileIdentity& next);
    // Waits until the worker has nothing left to write.
    void waitUntilIdle();
    void reportResult(bool ok, const storage::Message& error);
    void stopKeeping();

    QString m_boardFileName;
    QString m_path;
    Current m_current;
    QTimer m_timer;
    bool m_failureReported = false;
    bool m_shared = false;
    int m_observer = 0;
    const quint64 m_id;

    // Shared with the worker.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_pending;
    int m_session = 0;
    Known m_known;
    bool m_writing = false;
    bool m_quit = false;
    std::atomic<qint64> m_lastWriteNs = 0;
    std::thread m_worker;
};

} // namespace fight
