// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/download/BestiaryDownload.h"

#include "model/bestiary/Bestiary.h"
#include "model/bestiary/BestiarySettings.h"
#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"

#include "model/download/DownloadModule.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <thread>

namespace appearance {

// Ends each line with "\r\n", whether it ended with "\r\n", a lone "\r" or a lone "\n": "a\nb"
// becomes "a\r\nb\r\n". Empty lines are kept, and an empty body stays empty.
QByteArray withCrLfLineEnds(const QByteArray& body)
{
    QByteArray text;
    // An estimate of one added byte for every sixteen, plus the end of the last line; shorter
    // lines only make the array grow.
    text.reserve(body.size() + body.size() / 16 + 2);
    qsizetype lineStart = 0;
    const qsizetype size = body.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = body.at(i);
        if (c != '\r' && c != '\n')
            continue;
        text.append(body.constData() + lineStart, i - lineStart);
        text.append("\r\n", 2);
        // The "\n" of a pair belongs to the "\r" just handled. Without the skip, "a\r\nb" would
        // gain an empty line.
        if (c == '\r' && i + 1 < size && body.at(i + 1) == '\n')
            ++i;
        lineStart = i + 1;
    }
    // A last line without a line end still is a line; a line end at the very end opens no new one.
    if (lineStart < size) {
        text.append(body.constData() + lineStart, size - lineStart);
        text.append("\r\n", 2);
    }
    return text;
}

// Bytes up to 32 count as blank, so an empty text is blank too. Without the cast, bytes from 128
// on would be negative where char is signed, and would pass for blanks.
bool isBlank(const QByteArray& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 32)
            return false;
    return true;
}

std::optional<QString> whyNoBestiary(QByteArrayView contentType, QByteArrayView text,
                                     const board::BestiarySettings& settings)
{
    // Parameters are cut off and case is levelled before comparing: "Text/HTML; charset=utf-8"
    // becomes "text/html".
    const qsizetype parameters = contentType.indexOf(';');
    const QByteArray mediaType =
        (parameters < 0 ? contentType : contentType.first(parameters)).trimmed().toByteArray().toLower();
    if (mediaType == "text/html" || mediaType == "application/xhtml+xml")
        return QStringLiteral("The answer is a page of HTML (%1), no bestiary").arg(QString::fromLatin1(mediaType));
    // The media type alone does not settle it: an answer under any other type, or none, must still
    // hold a creature in the columns the settings name.
    if (!board::Bestiary::hasCreature(text, settings))
        return QStringLiteral("No line of the answer gives a creature with the board's columns");
    return std::nullopt;
}

std::optional<QUrl> downloadUrl(const QString& address)
{
    const QUrl url(address);
    const QString scheme = url.scheme();
    // A valid QUrl may still be relative or lack a host, hence the further tests. QUrl gives the
    // scheme in lower case, so "HTTP" passes as well.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void makeBestiaryFolders(const QString& path)
{
    // Folder csv is made by the start window; a download that finds none fails on writing, as it always has.
    if (!QDir(storage::folderPath(storage::Folder::Csv)).exists())
        return;
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        throw storage::IoError(storage::Message(storage::texts::CannotCreateFolder).arg(folder));
}

std::optional<QString> bestiaryTargetPath(const QString& csvFilename)
{
    const std::optional<QString> name = board::bestiaryRelativePath(csvFilename);
    if (!name || name->isEmpty())
        return std::nullopt;
    return storage::filePath(storage::Folder::Csv, *name);
}

void storeBestiary(const QString& path, const QByteArray& text)
{
    storage::writeFileSafely(path, text);
}

namespace {

// One fetch: the module's transfer on a thread of its own, the window's thread in a local event loop meanwhile,
// showing progress and taking a cancel. The worker reports through queued calls to the loop, and the two share
// nothing else but the atomics below; the body is the worker's until it has ended.
class Fetch {
public:
    Fetch(VitrackFetchFunction transfer, const DownloadOptions& options, DownloadProgress* progress)
        : m_transfer(transfer), m_options(options), m_progress(progress)
    {
    }

    FetchResult run(const QUrl& url);

private:
    void transfer(const QByteArray& url);
    void showProgress();

    static int takeBody(void* context, const char* data, size_t size);
    static void takeProgress(void* context, int64_t received, int64_t total);
    static int askCancelled(void* context);

    VitrackFetchFunction m_transfer;
    // Held by reference: the options must outlive the fetch.
    const DownloadOptions& m_options;
    // Null when no progress is wanted; the delay timer is then not started, so nothing calls
    // through it.
    DownloadProgress* m_progress;

    QEventLoop m_loop;
    // Touched only on the loop's thread, so it needs no atomic.
    bool m_progressShown = false;

    std::atomic<bool> m_cancelled{false};
    std::atomic<qint64> m_received{0};
    std::atomic<qint64> m_total{-1};
    // Whether a progress call is on its way to the loop: the worker sends one at a time, and the loop reads the
    // latest figures when it comes.
    std::atomic<bool> m_progressPosted{false};

    // The worker's until it has ended.
    QByteArray m_body;
    VitrackFetchResult m_result{};
};

FetchResult Fetch::run(const QUrl& url)
{
    QTimer progressDelay;
    progressDelay.setSingleShot(true);
    progressDelay.setInterval(m_options.progressDelayMs);
    // Fires only when the transfer outlasts the delay, so a quick download shows no indicator.
    // Cancelling just sets a flag, which the worker hands on through askCancelled; the loop runs
    // on until the transfer returns.
    QObject::connect(&progressDelay, &QTimer::timeout, &m_loop, [this] {
        m_progressShown = true;
        m_progress->start([this] { m_cancelled = true; });
        showProgress();
    });
    if (m_progress)
        progressDelay.start();

    // The address is encoded before the thread starts, and the lambda owns the copy, so the worker
    // does not touch the caller's QUrl.
    std::thread worker([this, encoded = url.toEncoded(QUrl::RemoveFragment)] {
        transfer(encoded);
        // Queued, since a direct quit before exec has begun would be lost and the loop would then
        // wait forever. It also comes after the progress calls posted earlier.
        QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    m_loop.exec();
    // From here on the worker's body and result may be read without a lock.
    worker.join();
    progressDelay.stop();
    // Finish is paired with start: an indicator that was not started is not finished.
    if (m_progressShown)
        m_progress->finish();

    FetchResult result;
    switch (m_result.outcome) {
    case VITRACK_FETCH_RECEIVED:
        result.outcome = FetchResult::Outcome::Received;
        result.body = std::move(m_body);
        result.contentType = QByteArray(m_result.contentType);
        break;
    case VITRACK_FETCH_CANCELLED:
        result.outcome = FetchResult::Outcome::Cancelled;
        break;
    default:
        result.outcome = FetchResult::Outcome::Failed;
        result.error = QString::fromUtf8(m_result.error);
        if (result.error.isEmpty())
            result.error = QStringLiteral("The download failed");
        break;
    }
    return result;
}

void Fetch::transfer(const QByteArray& url)
{
    // The request holds bare pointers, so this array and url must live until the transfer returns.
    const QByteArray agent = BestiaryDownload::userAgent();
    VitrackFetchRequest request{};
    request.url = url.constData();
    request.userAgent = agent.constData();
    if (m_options.trustedCertificates) {
        request.trustedPem = m_options.trustedCertificates->constData();
        request.trustedPemSize = size_t(m_options.trustedCertificates->size());
    }
    request.connectTimeoutMs = m_options.connectTimeoutMs;
    request.idleTimeoutMs = m_options.transferTimeoutMs;
    request.deadlineMs = m_options.deadlineMs;
    request.maxBytes = m_options.maxBytes;
    request.bufferBytes = long(m_options.readBufferBytes);
    request.maxRedirects = BestiaryDownload::MaxRedirects;
    request.context = this;
    request.body = &Fetch::takeBody;
    request.progress = &Fetch::takeProgress;
    request.cancelled = &Fetch::askCancelled;
    // Blocks this thread for the whole transfer, while the callbacks reach the fetch through the
    // context set above.
    m_transfer(VITRACK_FETCH_INTERFACE, &request, &m_result);
    // Drops what arrived before a failure or cancel, so a partial body is not kept.
    if (m_result.outcome != VITRACK_FETCH_RECEIVED)
        m_body.clear();
}

int Fetch::takeBody(void* context, const char* data, size_t size)
{
    static_cast<Fetch*>(context)->m_body.append(data, qsizetype(size));
    return 0;
}

void Fetch::takeProgress(void* context, int64_t received, int64_t total)
{
    auto* fetch = static_cast<Fetch*>(context);
    // The figures are stored before the flag is tested: if a call is already posted, it picks them
    // up. Ten reports while the loop is busy thus cost one call, which shows the tenth.
    fetch->m_received = received;
    fetch->m_total = total;
    if (!fetch->m_progressPosted.exchange(true))
        QMetaObject::invokeMethod(
            &fetch->m_loop,
            [fetch] {
                // Cleared before the figures are read, so a report arriving in between posts a new
                // call. Cleared afterwards, the last figures could go unshown.
                fetch->m_progressPosted = false;
                fetch->showProgress();
            },
            Qt::QueuedConnection);
}

int Fetch::askCancelled(void* context)
{
    return static_cast<Fetch*>(context)->m_cancelled.load() ? 1 : 0;
}

void Fetch::showProgress()
{
    // The indicator shows the latest figures whenever the worker has sent new ones.
    if (m_progressShown && !m_cancelled)
        m_progress->update(m_received.load(), m_total.load());
}

} // namespace

BestiaryDownload::BestiaryDownload(DownloadOptions options) : m_options(std::move(options)) {}

QByteArray BestiaryDownload::userAgent()
{
    return QByteArray("Vitrack/" VITRACK_VERSION);
}

FetchResult BestiaryDownload::fetch(const QUrl& url, DownloadProgress* progress)
{
    QString error;
    const VitrackFetchFunction transfer = downloadModule::fetchFunction(&error);
    // Without the module, the fetch ends here with the loader's error; no thread is started and
    // progress is left alone.
    if (!transfer) {
        FetchResult result;
        result.outcome = FetchResult::Outcome::ModuleMissing;
        result.error = error;
        return result;
    }
    return Fetch(transfer, m_options, progress).run(url);
}

} // namespace appearance
