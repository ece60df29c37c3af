#include "appearance/BestiaryDownload.h"

#include "board/BestiarySettings.h"
#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVariant>

#include <memory>

namespace appearance {

QByteArray withCrLfLineEnds(const QByteArray& body)
{
    QByteArray text;
    text.reserve(body.size() + body.size() / 16 + 2);
    qsizetype lineStart = 0;
    const qsizetype size = body.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = body.at(i);
        if (c != '\r' && c != '\n')
            continue;
        text.append(body.constData() + lineStart, i - lineStart);
        text.append("\r\n", 2);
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

bool isBlank(const QByteArray& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 32)
            return false;
    return true;
}

std::optional<QUrl> downloadUrl(const QString& address)
{
    const QUrl url(address);
    const QString scheme = url.scheme();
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

bool isChunked(const QNetworkReply& reply)
{
    return reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

} // namespace

BestiaryDownload::BestiaryDownload(QNetworkAccessManager& network, DownloadOptions options)
    : m_network(network), m_options(std::move(options))
{
}

FetchResult BestiaryDownload::fetch(const QUrl& url, DownloadProgress* progress)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    // The body as sent, with no content encoding: its bytes are then counted against the length it announces.
    // (Qt decodes a compressed body itself, and does not tell when the compressed stream stopped short.)
    request.setRawHeader("Accept-Encoding", "identity");
    if (m_options.sslConfiguration)
        request.setSslConfiguration(*m_options.sslConfiguration);

    const std::unique_ptr<QNetworkReply> reply(m_network.get(request));
    // Without a bound the network layer reads as fast as the server sends, however far behind the body is.
    reply->setReadBufferSize(m_options.readBufferBytes);

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(m_options.transferTimeoutMs);
    // Each byte restarts the idle timer; this one only ends a transfer that takes too long as a whole.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setInterval(m_options.deadlineMs);
    QTimer progressDelay;
    progressDelay.setSingleShot(true);
    progressDelay.setInterval(m_options.progressDelayMs);

    QByteArray body;
    bool cancelled = false;
    bool timedOut = false;
    bool pastDeadline = false;
    bool tooLarge = false;
    bool progressShown = false;

    const auto drain = [&] {
        if (tooLarge || cancelled || timedOut || pastDeadline)
            return;
        const QByteArray chunk = reply->readAll();
        if (body.size() + chunk.size() > m_options.maxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        body.append(chunk);
    };

    // Anything heard from the server, redirects included, counts as activity.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] { idle.start(); });
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&] { idle.start(); });
    // The indicator follows readyRead: Qt throttles downloadProgress, which would leave it behind.
    const auto showProgress = [&] {
        if (!progressShown)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        progress->update(body.size(), length.isValid() ? length.toLongLong() : -1);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        idle.start();
        drain();
        showProgress();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&] { idle.start(); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        pastDeadline = true;
        reply->abort();
    });
    QObject::connect(&progressDelay, &QTimer::timeout, &loop, [&] {
        if (reply->isFinished())
            return;
        progressShown = true;
        progress->start([&] {
            if (reply->isFinished())
                return;
            cancelled = true;
            reply->abort();
        });
        showProgress();
    });

    idle.start();
    deadline.start();
    if (progress)
        progressDelay.start();
    if (!reply->isFinished())
        loop.exec();
    idle.stop();
    deadline.stop();
    progressDelay.stop();
    if (progressShown)
        progress->finish();

    drain();
    FetchResult result;
    if (cancelled) {
        result.outcome = FetchResult::Outcome::Cancelled;
        return result;
    }
    result.outcome = FetchResult::Outcome::Failed;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut)
        result.error = QStringLiteral("No data for %1 ms").arg(m_options.transferTimeoutMs);
    else if (pastDeadline)
        result.error = QStringLiteral("The transfer took longer than %1 ms").arg(m_options.deadlineMs);
    else if (tooLarge)
        result.error = QStringLiteral("The response is larger than %1 bytes").arg(m_options.maxBytes);
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (status != 200)
        result.error = QStringLiteral("HTTP status %1").arg(status);
    else if (const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
             !encoding.isEmpty() && encoding != "identity")
        // Asked for none: an encoded body cannot be shown to be whole here.
        result.error =
            QStringLiteral("The response came with the content encoding \"%1\"").arg(QString::fromLatin1(encoding));
    else if (const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
             length.isValid() && length.toLongLong() != body.size())
        result.error =
            QStringLiteral("The response ended after %1 of %2 bytes").arg(body.size()).arg(length.toLongLong());
    else if (body.isEmpty() && isChunked(*reply))
        // Qt 6.4 reads a chunk size that is no hexadecimal number as 0, the size of the last chunk, and reports
        // no error: a chunked body with no data is what such a broken body looks like, and holds no list anyway.
        result.error = QStringLiteral("A chunked body without data, or with a broken chunk size");
    else {
        result.outcome = FetchResult::Outcome::Received;
        result.body = std::move(body);
    }
    return result;
}

} // namespace appearance
