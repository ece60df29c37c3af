/*
 * Keeps one bestiary read at a time on a worker and hands over what it produced. start() launches
 * readAhead(), which parses the board file, derives the settings and loads the bestiary into an
 * Outcome behind a shared future. When a board opens, takeBoardFile() has to come before take(),
 * because take() drops the whole read.
 */
#include "board/BestiaryPreload.h"

#include "storage/FileAccess.h"
#include "storage/IniFile.h"

#include <QFile>

#include <future>

namespace board {

namespace {

struct Outcome {
    // Handed out once, to the board window's thread, after the worker has ended.
    mutable std::optional<storage::IniFile> boardFile;
    BestiarySettings settings;
    BestiaryLoad load;
    BestiaryLoad::Content content;
};

// An exception left in the future would be rethrown by get() in take() and takeBoardFile(). The
// default load put in its place has status Missing, so take() returns nothing.
Outcome readAhead(const QString& boardFilePath, const QLocale& collationLocale)
{
    Outcome outcome;
    try {
        outcome.boardFile.emplace(boardFilePath);
        outcome.settings = BestiarySettings::fromBoardFile(*outcome.boardFile);
        outcome.load = BestiaryLoad::load(outcome.settings, collationLocale, &outcome.content);
    } catch (...) {
        // Whatever went wrong is met again, and reported, when the board opens.
        outcome.load = BestiaryLoad();
    }
    return outcome;
}

// Whether the file still holds what was read; a larger file is not read at all.
bool holdsTheSame(const QString& path, const BestiaryLoad::Content& content)
{
    QFile file(path);
    if (storage::openRegularFile(file, content.size))
        return false;
    const QByteArray bytes = storage::readOpenFile(file, content.size + 1);
    return file.error() == QFileDevice::NoError && BestiaryLoad::contentOf(bytes) == content;
}

} // namespace

struct BestiaryPreload::Read {
    QString boardFilePath;
    QLocale locale;
    std::shared_future<Outcome> outcome;
};

BestiaryPreload::BestiaryPreload() = default;

BestiaryPreload::~BestiaryPreload()
{
    clear();
}

void BestiaryPreload::start(const QString& boardFilePath, const QLocale& collationLocale)
{
    // A finished read is kept too; take() settles whether it is out of date.
    if (m_read && m_read->boardFilePath == boardFilePath && m_read->locale == collationLocale)
        return;
    clear();
    auto read = std::make_unique<Read>();
    read->boardFilePath = boardFilePath;
    read->locale = collationLocale;
    // std::async copies both arguments, so the worker does not depend on the caller's references.
    read->outcome = std::async(std::launch::async, readAhead, boardFilePath, collationLocale).share();
    m_read = std::move(read);
}

std::optional<BestiaryLoad> BestiaryPreload::take(const BestiarySettings& settings, const QLocale& collationLocale)
{
    if (!m_read)
        return std::nullopt;
    // Holding the read in a local drops it on every return path; the result is copied out before
    // that happens.
    const std::unique_ptr<Read> read = std::move(m_read);
    const Outcome& outcome = read->outcome.get();
    if (outcome.load.status != BestiaryLoad::Loaded || read->locale != collationLocale ||
        !(outcome.settings == settings) || !holdsTheSame(outcome.load.path, outcome.content))
        return std::nullopt;
    return outcome.load;
}

std::optional<storage::IniFile> BestiaryPreload::takeBoardFile(const QString& boardFilePath)
{
    if (!m_read || m_read->boardFilePath != boardFilePath)
        return std::nullopt;
    std::optional<storage::IniFile> file = std::move(m_read->outcome.get().boardFile);
    // A moved-from optional still counts as filled, so this reset is what makes a second call
    // return nothing.
    m_read->outcome.get().boardFile.reset();
    if (!file || !file->holdsWhatWasRead())
        return std::nullopt;
    return file;
}

void BestiaryPreload::wait() const
{
    if (m_read)
        m_read->outcome.wait();
}

void BestiaryPreload::clear()
{
    wait();
    m_read.reset();
}

} // namespace board
