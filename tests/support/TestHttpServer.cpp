// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestHttpServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray readData(const QString& name)
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/download/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}

} // namespace

TestHttpServer::Response TestHttpServer::ok(const QByteArray& body)
{
    Response r;
    r.body = body;
    return r;
}

TestHttpServer::Response TestHttpServer::status(int code, const QByteArray& body)
{
    Response r;
    r.status = code;
    r.body = body;
    return r;
}

TestHttpServer::Response TestHttpServer::redirect(const QByteArray& location, int code)
{
    Response r;
    r.status = code;
    r.headers.append({"Location", location});
    return r;
}

TestHttpServer::Response TestHttpServer::stalled()
{
    Response r;
    r.stall = true;
    return r;
}

TestHttpServer::Response TestHttpServer::rawBytes(const QByteArray& bytes)
{
    Response r;
    r.raw = bytes;
    return r;
}

TestHttpServer::Response TestHttpServer::cutGzip()
{
    QByteArray lines;
    for (int i = 0; i < 3000; ++i)
        lines += "Kreatur " + QByteArray::number(100000 + i) + ";5;1;1;1;1;1;1\n";
    // qCompress gives a length of four bytes, a zlib head of two, the deflate stream and a check of four.
    const QByteArray zlib = qCompress(lines, 9);
    const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
    const QByteArray gzip =
        QByteArray("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10) + deflate.left(deflate.size() / 2);
    return rawBytes("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + QByteArray::number(gzip.size()) +
                    "\r\nConnection: close\r\n\r\n" + gzip);
}

TestHttpServer::Response TestHttpServer::trickle(const QByteArray& body, int intervalMs)
{
    Response r;
    r.body = body;
    r.trickleIntervalMs = intervalMs;
    return r;
}

TestHttpServer::Response TestHttpServer::chunked(const QByteArray& body, qsizetype chunkSize, qsizetype brokenAfter)
{
    QByteArray bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (qsizetype at = 0; at < body.size();) {
        if (at == brokenAfter) {
            bytes += "zz\r\n" + body.mid(at) + "\r\n";
            break;
        }
        qsizetype size = std::min(chunkSize, body.size() - at);
        if (brokenAfter > at)
            size = std::min(size, brokenAfter - at);
        bytes += QByteArray::number(size, 16) + "\r\n" + body.mid(at, size) + "\r\n";
        at += size;
    }
    return rawBytes(bytes + "0\r\n\r\n");
}

TestHttpServer::TestHttpServer(std::optional<QSslConfiguration> tls, QObject* parent) : QObject(parent)
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls);
        m_server = std::move(server);
        m_tls = true;
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // Emitted for a TLS connection only once its handshake is done (newConnection comes before it).
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
}

TestHttpServer::~TestHttpServer()
{
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets))
        if (socket)
            socket->abort();
}

bool TestHttpServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpServer::port() const
{
    return m_server->serverPort();
}

QString TestHttpServer::origin() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

QSslConfiguration TestHttpServer::serverTls(const QString& name)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(readData(name + QStringLiteral(".crt"))));
    config.setPrivateKey(QSslKey(readData(name + QStringLiteral(".key")), QSsl::Rsa));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

QSslConfiguration TestHttpServer::clientTrusting(const QString& name)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates({QSslCertificate(readData(name + QStringLiteral(".crt")))});
    return config;
}

void TestHttpServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void TestHttpServer::readRequest(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    requestHeads.append(buffer.left(headEnd));
    buffer.clear();
    const QList<QByteArray> parts = requestLine.split(' ');
    const QByteArray path = parts.size() > 1 ? parts.at(1) : QByteArray();
    requests.append(parts.value(0) + ' ' + path);
    if (onRequest)
        onRequest(path);

    Response response;
    if (m_responses.contains(path))
        response = m_responses.value(path);
    else if (handler)
        response = handler(path);
    else
        response = status(404, "not here");
    answer(socket, response);
}

void TestHttpServer::answer(QTcpSocket* socket, const Response& response)
{
    if (response.stall)
        return;
    if (!response.raw.isEmpty()) {
        socket->write(response.raw);
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (response.trickleIntervalMs > 0) {
        trickleNext(socket, response.body, response.trickleIntervalMs);
        return;
    }
    if (response.stallAfterBytes >= 0) {
        socket->write(response.body.left(response.stallAfterBytes));
        return;
    }
    socket->write(response.body);
    socket->disconnectFromHost();
}

void TestHttpServer::trickleNext(QPointer<QTcpSocket> socket, QByteArray rest, int intervalMs)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    QTimer::singleShot(intervalMs, this, [this, socket, rest, intervalMs] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->write(rest.left(1));
        trickleNext(socket, rest.mid(1), intervalMs);
    });
}

PushingHttpServer::PushingHttpServer()
{
    std::promise<quint16> port;
    std::future<quint16> listening = port.get_future();
    m_thread = std::thread([this, p = std::move(port)]() mutable { run(std::move(p)); });
    m_port = listening.get();
}

PushingHttpServer::~PushingHttpServer()
{
    m_stop = true;
    m_thread.join();
}

QString PushingHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/push").arg(m_port);
}

void PushingHttpServer::run(std::promise<quint16> port)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("the pushing server cannot listen");
    port.set_value(server.serverPort());
    while (!m_stop && !server.waitForNewConnection(50)) {
    }
    if (m_stop)
        return;
    std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    QByteArray request;
    while (!m_stop && !request.contains("\r\n\r\n")) {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(50) &&
            socket->state() != QAbstractSocket::ConnectedState)
            break;
        request += socket->readAll();
    }
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nConnection: close\r\n\r\n");
    const QByteArray chunk(64 * 1024, 'x');
    qint64 written = 0;
    // A safety stop for a client that never stops reading: far more than any test lets through.
    const qint64 limit = qint64(2) * 1024 * 1024 * 1024;
    while (!m_stop && written < limit) {
        if (socket->bytesToWrite() < chunk.size()) {
            socket->write(chunk);
            written += chunk.size();
        }
        // Waits while the client reads nothing; wakes up to look at m_stop now and then.
        socket->waitForBytesWritten(50);
        m_pushed = written - socket->bytesToWrite();
        if (socket->state() != QAbstractSocket::ConnectedState) {
            m_clientGone = true;
            break;
        }
    }
    socket->abort();
}
