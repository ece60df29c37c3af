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

    // The board of boardFileName opened: its fight goes to fightFilePath(boardFileName), as current gives it.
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

    QString path() const { return m_path; }
    // How long the last write took on the keeper's thread, in nanoseconds (for benchmarks).
    qint64 lastWriteNanoseconds() const { return m_lastWriteNs.load(); }

Q_SIGNALS:
    // A write failed; said once until a write succeeds again.
    void writeFailed(const storage::Message& error);
    // A fight was written to the file (for tests and benchmarks).
    void written();

private:
    void writeDue();
    void post(QByteArray bytes);
    void run();
    // Waits until the worker has nothing left to write.
    void waitUntilIdle();
    void reportResult(bool ok, const storage::Message& error);

    QString m_boardFileName;
    QString m_path;
    Current m_current;
    QTimer m_timer;
    bool m_failureReported = false;

    // Shared with the worker.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<std::pair<QString, QByteArray>> m_pending;
    bool m_writing = false;
    bool m_quit = false;
    std::atomic<qint64> m_lastWriteNs = 0;
    std::thread m_worker;
};

} // namespace fight
