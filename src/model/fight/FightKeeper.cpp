// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightKeeper.h"

#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace fight {

namespace {

void writeFightFile(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw storage::IoError(storage::Message(storage::texts::CannotCreateFolder).arg(folder));
    storage::writeFileSafely(path, bytes);
}

} // namespace

FightKeeper::FightKeeper(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(Delay);
    connect(&m_timer, &QTimer::timeout, this, &FightKeeper::writeDue);
}

FightKeeper::~FightKeeper()
{
    if (m_timer.isActive()) {
        m_timer.stop();
        writeDue();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    // The worker writes what is left before it ends.
    if (m_worker.joinable())
        m_worker.join();
}

void FightKeeper::start(const QString& boardFileName, Current current)
{
    m_timer.stop();
    m_boardFileName = boardFileName;
    m_path = fightFilePath(boardFileName);
    m_current = std::move(current);
    m_failureReported = false;
}

void FightKeeper::changed()
{
    // Not restarted by later changes: a steady stream of them is still written at least every Delay.
    if (m_current && !m_timer.isActive())
        m_timer.start();
}

bool FightKeeper::isBusy() const
{
    const std::lock_guard lock(m_mutex);
    return m_timer.isActive() || m_pending || m_writing;
}

void FightKeeper::writeDue()
{
    if (!m_current)
        return;
    KeptFight fight = m_current();
    fight.written = QDateTime::currentDateTimeUtc();
    fight.ended = false;
    post(toJson(fight, m_boardFileName));
}

void FightKeeper::post(QByteArray bytes)
{
    {
        const std::lock_guard lock(m_mutex);
        // A write not yet started is replaced: the newer fight holds everything the older one did.
        m_pending.emplace(m_path, std::move(bytes));
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void FightKeeper::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_quit; });
        if (!m_pending)
            return;
        auto [path, bytes] = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        bool ok = true;
        storage::Message error;
        try {
            QElapsedTimer timer;
            timer.start();
            writeFightFile(path, bytes);
            m_lastWriteNs = timer.nsecsElapsed();
        } catch (const storage::Error& failure) {
            ok = false;
            error = failure.text();
        } catch (...) {
            ok = false;
            error = storage::Message(storage::texts::UnknownError);
        }
        QMetaObject::invokeMethod(
            this, [this, ok, error] { reportResult(ok, error); }, Qt::QueuedConnection);
        lock.lock();
        m_writing = false;
        m_idle.notify_all();
    }
}

void FightKeeper::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

void FightKeeper::finish(const KeptFight& fight)
{
    m_timer.stop();
    m_current = nullptr;
    // The last write lands after any earlier one, never before it.
    waitUntilIdle();
    writeFightFile(m_path, toJson(fight, m_boardFileName));
    m_failureReported = false;
    Q_EMIT written();
}

void FightKeeper::stop()
{
    m_timer.stop();
    m_current = nullptr;
}

void FightKeeper::reportResult(bool ok, const storage::Message& error)
{
    if (ok) {
        m_failureReported = false;
        Q_EMIT written();
    } else if (!m_failureReported) {
        m_failureReported = true;
        Q_EMIT writeFailed(error);
    }
}

} // namespace fight
