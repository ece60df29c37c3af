// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/BestiaryPreload.h"

#include "storage/FileAccess.h"
#include "storage/IniFile.h"

#include <QFile>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace board {

namespace {

// The test seam that holds reads before they read.
struct Hold {
    std::mutex mutex;
    std::condition_variable_any released;
    bool held = false;
};

Hold& hold()
{
    static Hold instance;
    return instance;
}

std::atomic<int> stopped{0};

// Whether the file still holds what was read: a file whose stamp changed does not; one whose stamp is the same
// does, unless it was written so shortly before it was read that its times cannot tell, when its bytes are
// compared. A larger file is not read at all.
bool holdsTheSame(const QString& path, const BestiaryLoad::Content& content)
{
    const std::optional<BestiaryLoad::FileStamp> stamp = BestiaryLoad::FileStamp::of(path);
    if (!stamp || !stamp->sameFileAs(content.stamp))
        return false;
    if (!content.stamp.recent)
        return true;
    QFile file(path);
    if (storage::openRegularFile(file, content.size))
        return false;
    const QByteArray bytes = storage::readOpenFile(file, content.size + 1);
    return file.error() == QFileDevice::NoError && BestiaryLoad::contentOf(bytes).sameBytesAs(content);
}

} // namespace

BestiaryPreload::Outcome BestiaryPreload::readAhead(const QString& boardFilePath, const QLocale& collationLocale,
                                                    const std::stop_token& stop)
{
    {
        Hold& seam = hold();
        std::unique_lock lock(seam.mutex);
        seam.released.wait(lock, stop, [&seam] { return !seam.held; });
    }
    Outcome outcome;
    try {
        stopIfAsked(stop);
        outcome.boardFile.emplace(boardFilePath);
        stopIfAsked(stop);
        outcome.settings = BestiarySettings::fromBoardFile(*outcome.boardFile);
        outcome.load = BestiaryLoad::load(outcome.settings, collationLocale, &outcome.content, stop);
    } catch (const Stopped&) {
        ++stopped;
        throw;
    } catch (...) {
        // Whatever went wrong is met again, and reported, when the board opens.
        outcome.load = BestiaryLoad();
    }
    if (stop.stop_requested()) {
        ++stopped;
        throw Stopped{};
    }
    return outcome;
}

BestiaryPreload::BestiaryPreload(QObject* parent) : QObject(parent)
{
    // A read told to stop ends within a block; the new one starts beside it at once.
    m_pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount() * 2));
}

BestiaryPreload::~BestiaryPreload()
{
    m_job.drop();
    m_pool.waitForDone();
}

void BestiaryPreload::start(const QString& boardFilePath, const QLocale& collationLocale)
{
    if (m_started && m_boardFilePath == boardFilePath && m_locale == collationLocale)
        return;
    m_boardFilePath = boardFilePath;
    m_locale = collationLocale;
    m_started = true;
    m_job.start(
        m_pool,
        [boardFilePath, collationLocale](const std::stop_token& stop) {
            return readAhead(boardFilePath, collationLocale, stop);
        },
        [this] { QMetaObject::invokeMethod(this, &BestiaryPreload::readAheadEnded, Qt::QueuedConnection); });
}

std::optional<BestiaryLoad> BestiaryPreload::take(const BestiarySettings& settings, const QLocale& collationLocale)
{
    if (!m_started)
        return std::nullopt;
    m_started = false;
    std::optional<Outcome> outcome = m_job.take();
    if (!outcome)
        return std::nullopt;
    if (outcome->load.status != BestiaryLoad::Loaded || m_locale != collationLocale ||
        !(outcome->settings == settings) || !holdsTheSame(outcome->load.path, outcome->content)) {
        // A bestiary nobody takes may be large: it goes on a worker.
        BackgroundJob<Outcome>::freeOnWorker(m_pool, std::move(*outcome));
        return std::nullopt;
    }
    return std::move(outcome->load);
}

std::optional<storage::IniFile> BestiaryPreload::takeBoardFile(const QString& boardFilePath)
{
    if (!m_started || m_boardFilePath != boardFilePath)
        return std::nullopt;
    m_job.wait();
    Outcome* outcome = m_job.ready();
    if (!outcome)
        return std::nullopt;
    std::optional<storage::IniFile> file = std::move(outcome->boardFile);
    outcome->boardFile.reset();
    if (!file || !file->holdsWhatWasRead())
        return std::nullopt;
    return file;
}

bool BestiaryPreload::isReading() const
{
    return m_started && !m_job.hasEnded();
}

void BestiaryPreload::wait() const
{
    if (m_started)
        m_job.wait();
}

void BestiaryPreload::clear()
{
    m_started = false;
    m_job.drop();
}

void BestiaryPreload::holdReads(bool held)
{
    Hold& seam = hold();
    {
        const std::lock_guard lock(seam.mutex);
        seam.held = held;
    }
    seam.released.notify_all();
}

int BestiaryPreload::stoppedReads()
{
    return stopped.load();
}

} // namespace board
