#include "appearance/BestiaryDownload.h"

#include "storage/Errors.h"
#include "storage/Paths.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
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

std::optional<QString> bestiaryTargetPath(const QString& csvFilename)
{
    // Anything but a file directly in the csv folder could make a download write somewhere else.
    if (!storage::isPlainFileName(csvFilename))
        return std::nullopt;
    return storage::filePath(storage::Folder::Csv, csvFilename);
}

void storeBestiary(const QString& path, const QByteArray& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw storage::IoError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(text) != text.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw storage::IoError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    }
    if (!file.commit())
        throw storage::IoError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

BestiaryDownload::BestiaryDownload(QNetworkAccessManager& network, DownloadOptions options)
    : m_network(network), m_options(std::move(options))
{
}

FetchResult BestiaryDownload::fetch(const QUrl& url, DownloadProgress* progress)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    if (m_options.sslConfiguration)
        request.setSslConfiguration(*m_options.sslConfiguration);

    const std::unique_ptr<QNetworkReply> reply(m_network.get(request));

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(m_options.transferTimeoutMs);
    QTimer progressDelay;
    progressDelay.setSingleShot(true);
    progressDelay.setInterval(m_options.progressDelayMs);

    QByteArray body;
    bool cancelled = false;
    bool timedOut = false;
    bool tooLarge = false;
    bool progressShown = false;

    const auto drain = [&] {
        if (tooLarge || cancelled || timedOut)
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
    if (progress)
        progressDelay.start();
    if (!reply->isFinished())
        loop.exec();
    idle.stop();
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
    else if (tooLarge)
        result.error = QStringLiteral("The response is larger than %1 bytes").arg(m_options.maxBytes);
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (status != 200)
        result.error = QStringLiteral("HTTP status %1").arg(status);
    else {
        result.outcome = FetchResult::Outcome::Received;
        result.body = std::move(body);
    }
    return result;
}

} // namespace appearance
