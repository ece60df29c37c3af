// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/download/BestiaryDownload.h"

#include "model/bestiary/BestiarySettings.h"
#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"

#include "model/download/HttpResponseReader.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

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

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The proxy a connection to url goes through: the client's own setting, or what its proxy factory, or the
// application's, gives for the address.
QNetworkProxy proxyFor(const QNetworkAccessManager* network, const QUrl& url)
{
    QList<QNetworkProxy> proxies;
    const QNetworkProxyQuery query(url);
    if (network && network->proxy().type() != QNetworkProxy::DefaultProxy)
        proxies = {network->proxy()};
    else if (network && network->proxyFactory())
        proxies = network->proxyFactory()->queryProxy(query);
    else
        proxies = QNetworkProxyFactory::proxyForQuery(query);
    if (proxies.isEmpty() || proxies.first().type() == QNetworkProxy::DefaultProxy)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return proxies.first();
}

QByteArray basicCredentials(const QString& user, const QString& password)
{
    return "Basic " + (user + u':' + password).toUtf8().toBase64();
}

// One GET with its redirects, each request on a connection of its own, waited for in a local event loop. Qt's
// own HTTP client is not used for the transfer: it reads a chunk size that is no hexadecimal number as the last
// chunk and reports a cut body as complete, without a sign of it.
class Fetch {
public:
    Fetch(QNetworkAccessManager* network, const DownloadOptions& options, DownloadProgress* progress)
        : m_network(network), m_options(options), m_progress(progress)
    {
    }

    FetchResult run(const QUrl& url);

private:
    enum class End { None, Received, Failed, Cancelled, Redirected };

    void open(const QUrl& url);
    void sendRequest();
    void take();
    void closed();
    void look();
    void showProgress();
    void finish(End end, const QString& error = {});

    QNetworkAccessManager* m_network;
    const DownloadOptions& m_options;
    DownloadProgress* m_progress;

    QEventLoop m_loop;
    QTimer m_idle;
    QTimer m_deadline;
    QTimer m_progressDelay;
    bool m_progressShown = false;

    QUrl m_url;
    QByteArray m_request;
    std::unique_ptr<QTcpSocket> m_socket;
    std::optional<HttpResponseReader> m_response;
    bool m_headLookedAt = false;
    End m_end = End::None;
    QString m_error;
    QUrl m_redirect;
};

FetchResult Fetch::run(const QUrl& url)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_options.transferTimeoutMs);
    // Each byte restarts the idle timer; this one only ends a transfer that takes too long as a whole.
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(m_options.deadlineMs);
    m_progressDelay.setSingleShot(true);
    m_progressDelay.setInterval(m_options.progressDelayMs);
    QObject::connect(&m_idle, &QTimer::timeout, &m_loop, [this] {
        finish(End::Failed, QStringLiteral("No data for %1 ms").arg(m_options.transferTimeoutMs));
    });
    QObject::connect(&m_deadline, &QTimer::timeout, &m_loop, [this] {
        finish(End::Failed, QStringLiteral("The transfer took longer than %1 ms").arg(m_options.deadlineMs));
    });
    QObject::connect(&m_progressDelay, &QTimer::timeout, &m_loop, [this] {
        if (m_end != End::None)
            return;
        m_progressShown = true;
        m_progress->start([this] {
            if (m_end == End::None)
                finish(End::Cancelled);
        });
        showProgress();
    });

    m_idle.start();
    m_deadline.start();
    if (m_progress)
        m_progressDelay.start();

    QUrl current = url;
    for (int redirects = 0;;) {
        m_end = End::None;
        open(current);
        if (m_end == End::None)
            m_loop.exec();
        if (m_socket) {
            m_socket->abort();
            m_socket.reset();
        }
        if (m_end != End::Redirected)
            break;
        if (++redirects > BestiaryDownload::MaxRedirects) {
            m_end = End::Failed;
            m_error = QStringLiteral("More than %1 redirects").arg(BestiaryDownload::MaxRedirects);
            break;
        }
        if (!downloadUrl(m_redirect.toString())) {
            m_end = End::Failed;
            m_error = QStringLiteral("A redirect to %1, which is no http or https address").arg(m_redirect.toString());
            break;
        }
        if (current.scheme().compare(u"https", Qt::CaseInsensitive) == 0 &&
            m_redirect.scheme().compare(u"https", Qt::CaseInsensitive) != 0) {
            m_end = End::Failed;
            m_error = QStringLiteral("A redirect from https down to %1").arg(m_redirect.toString());
            break;
        }
        current = m_redirect;
    }
    m_idle.stop();
    m_deadline.stop();
    m_progressDelay.stop();
    if (m_progressShown)
        m_progress->finish();

    FetchResult result;
    switch (m_end) {
    case End::Cancelled:
        result.outcome = FetchResult::Outcome::Cancelled;
        break;
    case End::Received:
        result.outcome = FetchResult::Outcome::Received;
        result.body = m_response->takeBody();
        break;
    default:
        result.outcome = FetchResult::Outcome::Failed;
        result.error = m_error;
        break;
    }
    return result;
}

void Fetch::open(const QUrl& url)
{
    m_url = url;
    m_response.emplace(m_options.maxBytes);
    m_headLookedAt = false;

    const bool https = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const int port = url.port(https ? 443 : 80);
    const QNetworkProxy proxy = proxyFor(m_network, url);
    // A plain request goes to an HTTP proxy whole, as for any web client; an https one through a tunnel.
    const bool forwarded =
        !https && (proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy);

    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(u':'))
        host = u'[' + host + u']';
    if (url.port() != -1 && url.port() != (https ? 443 : 80))
        host += u':' + QString::number(url.port());
    const QByteArray target = forwarded
                                  ? url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment)
                                  : url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    m_request = "GET " + (target.isEmpty() ? QByteArray("/") : target) + " HTTP/1.1\r\nHost: " + host.toLatin1() +
                "\r\nUser-Agent: Mozilla/5.0\r\n"
                // The body as sent, with no content encoding: its bytes are then counted against its framing.
                "Accept-Encoding: identity\r\n";
    if (!url.userName().isEmpty())
        m_request += "Authorization: " + basicCredentials(url.userName(), url.password()) + "\r\n";
    if (forwarded && !proxy.user().isEmpty())
        m_request += "Proxy-Authorization: " + basicCredentials(proxy.user(), proxy.password()) + "\r\n";
    m_request += "Connection: close\r\n\r\n";

    QSslSocket* tls = nullptr;
    if (https) {
        if (!QSslSocket::supportsSsl()) {
            finish(End::Failed, QStringLiteral("TLS is not available"));
            return;
        }
        m_socket = std::make_unique<QSslSocket>();
        tls = static_cast<QSslSocket*>(m_socket.get());
        QSslConfiguration tlsConfiguration =
            m_options.sslConfiguration.value_or(QSslConfiguration::defaultConfiguration());
        tlsConfiguration.setAllowedNextProtocols({QByteArray(QSslConfiguration::NextProtocolHttp1_1)});
        tls->setSslConfiguration(tlsConfiguration);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    QTcpSocket* socket = m_socket.get();
    // A socket goes through a SOCKS proxy or an HTTP tunnel; a proxy that offers neither is passed by.
    const bool tunnelled =
        !forwarded && (proxy.type() == QNetworkProxy::Socks5Proxy || proxy.type() == QNetworkProxy::HttpProxy);
    socket->setProxy(tunnelled ? proxy : QNetworkProxy(QNetworkProxy::NoProxy));
    // Without a bound the socket reads as fast as the server sends, however far behind the body is.
    socket->setReadBufferSize(m_options.readBufferBytes);

    QObject::connect(socket, &QTcpSocket::readyRead, &m_loop, [this] { take(); });
    QObject::connect(socket, &QTcpSocket::disconnected, &m_loop, [this] { closed(); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, &m_loop, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            closed();
        else if (m_end == End::None)
            finish(End::Failed, m_socket->errorString());
    });
    if (tls) {
        // The request goes out only over a connection whose certificate and host name were verified.
        QObject::connect(tls, &QSslSocket::encrypted, &m_loop, [this] { sendRequest(); });
        tls->connectToHostEncrypted(url.host(), quint16(port));
    } else {
        QObject::connect(socket, &QTcpSocket::connected, &m_loop, [this] { sendRequest(); });
        if (forwarded)
            socket->connectToHost(proxy.hostName(), proxy.port());
        else
            socket->connectToHost(url.host(), quint16(port));
    }
}

void Fetch::sendRequest()
{
    if (m_end != End::None)
        return;
    m_idle.start();
    m_socket->write(m_request);
}

void Fetch::take()
{
    if (m_end != End::None)
        return;
    m_idle.start();
    m_response->feed(m_socket->readAll());
    look();
}

void Fetch::closed()
{
    if (m_end != End::None)
        return;
    // What arrived before the close is still to be read.
    m_response->feed(m_socket->readAll());
    m_response->endOfStream();
    look();
}

void Fetch::look()
{
    if (m_end != End::None)
        return;
    const HttpResponseReader& response = *m_response;
    if (response.headRead() && !m_headLookedAt) {
        m_headLookedAt = true;
        const int status = response.status();
        const QByteArray location = response.header("Location");
        if (isRedirect(status) && !location.isEmpty()) {
            m_redirect = m_url.resolved(QUrl::fromEncoded(location));
            m_redirect.setFragment({});
            finish(End::Redirected);
            return;
        }
        if (status != 200) {
            finish(End::Failed, QStringLiteral("HTTP status %1").arg(status));
            return;
        }
        if (const QByteArray encoding = response.header("Content-Encoding").toLower();
            !encoding.isEmpty() && encoding != "identity") {
            // Asked for none: an encoded body cannot be shown to be whole here.
            finish(End::Failed, QStringLiteral("The response came with the content encoding \"%1\"")
                                    .arg(QString::fromLatin1(encoding)));
            return;
        }
    }
    switch (response.state()) {
    case HttpResponseReader::State::Failed:
        finish(End::Failed, response.error());
        return;
    case HttpResponseReader::State::Complete:
        finish(End::Received);
        return;
    default:
        showProgress();
        return;
    }
}

void Fetch::showProgress()
{
    // The indicator follows every read, so it never lags behind the bytes.
    if (m_progressShown && m_end == End::None && m_response)
        m_progress->update(m_response->body().size(), m_response->contentLength());
}

void Fetch::finish(End end, const QString& error)
{
    if (m_end != End::None)
        return;
    m_end = end;
    m_error = error;
    // Nothing more is read: the connection goes at once, and with it any further signal of it.
    if (m_socket)
        m_socket->abort();
    m_loop.quit();
}

} // namespace

BestiaryDownload::BestiaryDownload(QNetworkAccessManager& network, DownloadOptions options)
    : m_network(&network), m_options(std::move(options))
{
}

BestiaryDownload::BestiaryDownload(DownloadOptions options) : m_options(std::move(options)) {}

FetchResult BestiaryDownload::fetch(const QUrl& url, DownloadProgress* progress)
{
    return Fetch(m_network, m_options, progress).run(url);
}

} // namespace appearance
