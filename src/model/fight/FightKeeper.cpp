// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightKeeper.h"

#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace fight {

namespace {

void makeFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw storage::IoError(storage::Message(storage::texts::CannotCreateFolder).arg(folder));
}

// The fight file as it stands, when it is a fight file at all.
std::optional<QByteArray> fightFileBytes(const QString& path)
{
    QFile file(path);
    if (storage::openRegularFile(file, MaxFightFileSize))
        return std::nullopt;
    const QByteArray bytes = storage::readOpenFile(file, MaxFightFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxFightFileSize)
        return std::nullopt;
    return bytes;
}

// Panel by panel: this copy's where it changed the panel (its conditions included) since base, the other copy's
// everywhere else. The turn with who has acted and who waits is one part, the log another.
Snapshot merged(const Snapshot& base, const Snapshot& mine, const Snapshot& theirs)
{
    Snapshot result = theirs;
    for (std::size_t index = 0; index < mine.panels.size(); ++index)
        if (!(mine.panels[index] == base.panels[index]))
            result.panels[index] = mine.panels[index];
    if (!(mine.turn == base.turn) || !(mine.progress == base.progress)) {
        result.turn = mine.turn;
        result.progress = mine.progress;
    }
    if (!(mine.log == base.log))
        result.log = mine.log;
    return result;
}

} // namespace

FightKeeper::FightKeeper(QObject* parent) : QObject(parent), m_id(QRandomGenerator::global()->generate64() | 1)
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
    if (m_observer != 0)
        storage::removeReplaceObserver(m_observer);
    setKeeping(m_id, false);
}

void FightKeeper::start(const QString& boardFileName, Current current)
{
    m_timer.stop();
    stopKeeping();
    // A write of the session before lands before this one looks at the file.
    waitUntilIdle();
    m_boardFileName = boardFileName;
    m_path = fightFilePath(boardFileName);
    m_current = std::move(current);
    m_failureReported = false;

    // The fight file as it stands: another running copy's fight is merged into, any other is replaced.
    const FightFileRead read = readFightFile(m_path);
    m_shared = read.status == FightFileRead::Read && read.keptByRunningCopy;
    {
        const std::lock_guard lock(m_mutex);
        ++m_session;
        m_known = Known{m_current ? m_current().snapshot : Snapshot(), std::nullopt,
                        m_shared ? std::nullopt : fightFileBytes(m_path)};
    }
    setKeeping(m_id, true);

    // Told of the board file's saves, on the thread that saves it; writes of other files pass at once.
    const QString board = storage::writeTarget(storage::boardFilePath(boardFileName));
    m_observer = storage::addReplaceObserver([this, board](const QString& target, const storage::FileIdentity& next) {
        if (target == board)
            boardReplacing(next);
    });
}

void FightKeeper::stopKeeping()
{
    if (m_observer != 0)
        storage::removeReplaceObserver(m_observer);
    m_observer = 0;
    setKeeping(m_id, false);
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
    post(std::move(fight));
}

void FightKeeper::post(KeptFight fight)
{
    {
        const std::lock_guard lock(m_mutex);
        // A write not yet started is replaced: the newer fight holds everything the older one did.
        m_pending.emplace(Job{m_session, m_path, m_boardFileName, std::move(fight)});
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void FightKeeper::keep(const Job& job)
{
    Known known;
    {
        const std::lock_guard lock(m_mutex);
        if (job.session == m_session)
            known = m_known;
    }
    const Keeper self{storage::thisProcess(), m_id};
    KeptFight mine = job.fight;
    mine.boardFiles.emplace(
        QList{storage::identityOf(storage::boardFilePath(job.boardFileName)).value_or(storage::FileIdentity{})});

    makeFolderOf(job.path);
    storage::MergingWrite write;
    write.maxSize = MaxFightFileSize;
    const auto isStale = [&known](const QByteArray& bytes) { return known.stale && *known.stale == bytes; };
    write.isKnown = [&](const QByteArray& bytes) {
        return (known.written && *known.written == bytes) || isStale(bytes);
    };
    write.merge = [&](const std::optional<QByteArray>& current) {
        KeptFight out = mine;
        out.keepers.clear();
        // The fight file as this copy or another running copy left it: its panels stay where this copy changed
        // nothing since its last write, and the copies that still keep it keep it. A fight no copy keeps any more
        // is replaced.
        if (current && !isStale(*current)) {
            if (const std::optional<KeptFight> theirs = fromJson(*current)) {
                out.snapshot = merged(known.base, mine.snapshot, theirs->snapshot);
                for (const Keeper& keeper : theirs->keepers)
                    if (!(keeper == self) && isKeeping(keeper))
                        out.keepers.append(keeper);
            }
        }
        // A copy that leaves the board ends the fight only when no other copy keeps it.
        if (!mine.ended)
            out.keepers.append(self);
        out.ended = out.keepers.isEmpty();
        return toJson(out, job.boardFileName);
    };
    QByteArray bytes = storage::writeFileMerging(job.path, write);

    const std::lock_guard lock(m_mutex);
    if (job.session == m_session)
        m_known = Known{mine.snapshot, std::move(bytes), std::nullopt};
}

void FightKeeper::boardReplacing(const storage::FileIdentity& next)
{
    // Saves come from the window's thread, one at a time; a write of the keeper's lands first.
    waitUntilIdle();
    const std::optional<QByteArray> before = fightFileBytes(m_path);
    QString boardFileName;
    const std::optional<KeptFight> kept = before ? fromJson(*before, nullptr, &boardFileName) : std::nullopt;
    // Only a fight that is this board's follows it; none, or another board's, stays as it is.
    if (!kept || !isKeptFor(*kept, m_boardFileName))
        return;
    const storage::FileIdentity now =
        storage::identityOf(storage::boardFilePath(m_boardFileName)).value_or(storage::FileIdentity{});
    bool wasKnown = false;
    storage::MergingWrite write;
    write.maxSize = MaxFightFileSize;
    write.isKnown = [this](const QByteArray& bytes) {
        const std::lock_guard lock(m_mutex);
        return (m_known.written && *m_known.written == bytes) || (m_known.stale && *m_known.stale == bytes);
    };
    write.merge = [&](const std::optional<QByteArray>& current) {
        wasKnown = current && write.isKnown(*current);
        std::optional<KeptFight> fight = current ? fromJson(*current) : std::nullopt;
        if (!fight)
            fight = kept;
        // Either file is the board's until the new one has taken the old one's place.
        fight->boardFiles.emplace(QList{now, next});
        return toJson(*fight, m_boardFileName);
    };
    try {
        QByteArray bytes = storage::writeFileMerging(m_path, write);
        if (wasKnown) {
            // Still the file this copy knows, in its role: its last write, or the fight no copy keeps.
            const std::lock_guard lock(m_mutex);
            (m_known.written ? m_known.written : m_known.stale) = std::move(bytes);
        }
    } catch (const storage::Error& error) {
        // The board is saved all the same; the fight's next write says which board file it is kept for.
        reportResult(false, error.text());
    }
}

void FightKeeper::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_quit; });
        if (!m_pending)
            return;
        const Job job = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        bool ok = true;
        storage::Message error;
        try {
            QElapsedTimer timer;
            timer.start();
            keep(job);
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
    int session = 0;
    {
        const std::lock_guard lock(m_mutex);
        session = m_session;
    }
    try {
        keep(Job{session, m_path, m_boardFileName, fight});
    } catch (...) {
        stopKeeping();
        throw;
    }
    stopKeeping();
    m_failureReported = false;
    Q_EMIT written();
}

void FightKeeper::stop()
{
    m_timer.stop();
    m_current = nullptr;
    stopKeeping();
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
