// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestHttpServer.h"

#include "model/download/DownloadModule.h"

#include <brotli/encode.h>
#include <zlib.h>
#include <zstd.h>

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Gives download tests HTTP servers on the loopback address whose answers they choose, including
// broken, slow and unfinished ones. The static builders fill a Response; accept takes in
// connections, readRequest gathers a request and picks its Response, and answer sends it as the
// fields say. That server runs on the event loop of its thread, so listen must come first and the
// loop must turn for anything to be answered. The pushing server at the end works with blocking
// waits in its own thread and shares only atomics with the test.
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
    case 407:
        return "Proxy Authentication Required";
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

// The lines are numbered from 100000 so that they differ and the compressed body keeps some
// length. The header sent is a complete one and the length matches the bytes sent, so the cut
// shows only when the client decompresses and meets no end of the stream.
TestHttpServer::Response TestHttpServer::cutGzip()
{
    QByteArray lines;
    for (int i = 0; i < 3000; ++i)
        lines += "Kreatur " + QByteArray::number(100000 + i) + ";5;1;1;1;1;1;1\n";
    // qCompress gives a length of four bytes, a zlib head of two, the deflate stream and a check of four.
    const QByteArray zlib = qCompress(lines, 9);
    // Drops 4 + 2 bytes in front and 4 behind, 10 in all: from a result of 1,000 bytes, the 990
    // from offset 6 on remain.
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

// With a body of 10 bytes, chunkSize 4 and brokenAfter 6, the chunks are 4 and 2 bytes, then comes
// "zz" with the last 4 bytes. brokenAfter has to be below the body's size to have an effect, and
// chunkSize must be above 0 or the loop would not advance.
TestHttpServer::Response TestHttpServer::chunked(const QByteArray& body, qsizetype chunkSize, qsizetype brokenAfter)
{
    QByteArray bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (qsizetype at = 0; at < body.size();) {
        if (at == brokenAfter) {
            bytes += "zz\r\n" + body.mid(at) + "\r\n";
            break;
        }
        qsizetype size = std::min(chunkSize, body.size() - at);
        // Shortens the chunk that would run past brokenAfter, so that the loop lands exactly on it
        // and the test for equality above can hold. The default of -1 never passes this condition.
        if (brokenAfter > at)
            size = std::min(size, brokenAfter - at);
        // Chunk sizes are hexadecimal in HTTP: 26 bytes are announced as "1a".
        bytes += QByteArray::number(size, 16) + "\r\n" + body.mid(at, size) + "\r\n";
        at += size;
    }
    return rawBytes(bytes + "0\r\n\r\n");
}

QByteArray TestHttpServer::encode(const QByteArray& body, const QByteArray& encoding)
{
    if (encoding == "gzip" || encoding == "deflate" || encoding == "raw-deflate") {
        z_stream z{};
        // zlib chooses the wrapper by this number: 15 is the largest window with a zlib header, 16
        // more asks for a gzip header instead, and a negative value leaves the deflate stream
        // bare.
        const int windowBits = encoding == "gzip" ? 15 + 16 : encoding == "deflate" ? 15 : -15;
        if (deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            qFatal("zlib cannot be set up");
        // With room for deflateBound bytes, a single call with Z_FINISH can complete the stream;
        // the array is cut to the real size afterwards.
        QByteArray out(qsizetype(deflateBound(&z, uLong(body.size()))), Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
        z.avail_in = uInt(body.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            qFatal("zlib cannot encode");
        out.resize(qsizetype(z.total_out));
        deflateEnd(&z);
        return out;
    }
    if (encoding == "br") {
        // size goes in as the room available and comes back as the number of bytes written.
        size_t size = BrotliEncoderMaxCompressedSize(size_t(body.size()));
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, size_t(body.size()),
                                   reinterpret_cast<const uint8_t*>(body.constData()), &size,
                                   reinterpret_cast<uint8_t*>(out.data())))
            qFatal("Brotli cannot encode");
        out.resize(qsizetype(size));
        return out;
    }
    if (encoding == "zstd") {
        QByteArray out(qsizetype(ZSTD_compressBound(size_t(body.size()))), Qt::Uninitialized);
        const size_t size = ZSTD_compress(out.data(), size_t(out.size()), body.constData(), size_t(body.size()), 3);
        if (ZSTD_isError(size))
            qFatal("Zstandard cannot encode");
        out.resize(qsizetype(size));
        return out;
    }
    qFatal("unknown encoding %s", encoding.constData());
}

TestHttpServer::Response TestHttpServer::encoded(const QByteArray& body, const QByteArray& encodings, double keep)
{
    QByteArray bytes = body;
    // Each round encodes the result of the one before, so "gzip, br" yields a gzip stream wrapped
    // in Brotli, and a client has to undo them from the last to the first.
    for (const QByteArray& encoding : encodings.split(','))
        bytes = encode(bytes, encoding.trimmed());
    // Cuts before the length is taken below, so the Content-Length fits the shortened bytes: 1,000
    // encoded bytes with keep 0.5 are sent and announced as 500.
    if (keep < 1)
        bytes.truncate(qsizetype(double(bytes.size()) * keep));
    // "raw-deflate" is a name of this class only. On the wire it goes out as "deflate", so the
    // client has to notice the absent zlib header by itself.
    const QByteArray sentAs = QByteArray(encodings).replace("raw-deflate", "deflate");
    return rawBytes("HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Encoding: " + sentAs +
                    "\r\nContent-Length: " + QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n" +
                    bytes);
}

TestHttpServer::Response TestHttpServer::untilClose(const QByteArray& body, bool closeNotice)
{
    Response r = rawBytes("HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nConnection: close\r\n\r\n" + body);
    r.noCloseNotice = !closeNotice;
    return r;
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

// Aborting here can emit disconnected, whose handler uses m_buffers. In the destructor's body that
// map still exists; once the members are being destroyed it would be gone before m_server.
TestHttpServer::~TestHttpServer()
{
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets))
        if (socket)
            socket->abort();
}

bool TestHttpServer::listen()
{
    // Port 0 lets the system pick a free one, so servers can run side by side. port, origin and
    // url are meaningful only after this has succeeded.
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
    // The server asks the client for no certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

QByteArray TestHttpServer::clientTrusting(const QString& name)
{
    return readData(name + QStringLiteral(".crt"));
}

void TestHttpServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The map is keyed by the bare pointer, so the entry must go before a later socket can
            // get the same address.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came in before readyRead was connected would raise no signal for this
        // handler, so they are read at once.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

// A request may arrive in pieces, so the bytes gather in the socket's buffer until the empty line
// that ends the head. Both lists are filled before onRequest runs, so the callback finds its own
// request as their last entry.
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
    // The second word of the request line as it stands, query included. A client that uses this
    // server as a proxy for plain HTTP sends the whole URL there, so the table and the handler
    // then have to deal with that.
    const QByteArray path = parts.size() > 1 ? parts.at(1) : QByteArray();
    requests.append(parts.value(0) + ' ' + path);
    if (onRequest)
        onRequest(path);

    Response response;
    // The proxy check comes first, then the table, then the handler: a path set with setResponse
    // never reaches the handler.
    if (!requiredProxyAuthorization.isEmpty() &&
        !requestHeads.constLast().contains("\r\nProxy-Authorization: " + requiredProxyAuthorization)) {
        response = status(407, "who are you?");
        response.headers.append(
            qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"Vitrack test proxy\"")));
    } else if (m_responses.contains(path))
        response = m_responses.value(path);
    else if (handler)
        response = handler(path);
    else
        response = status(404, "not here");
    answer(socket, response);
}

// The order of the tests decides when several fields are set: stall wins over raw, raw over the
// rest, and trickling over stallAfterBytes. Stalled answers leave the connection open, so it ends
// when the client gives up or the server is destroyed.
void TestHttpServer::answer(QTcpSocket* socket, const Response& response)
{
    if (response.stall)
        return;
    if (!response.raw.isEmpty()) {
        socket->write(response.raw);
        if (response.noCloseNotice)
            dropWhenWritten(socket);
        else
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
    // Closes only after the bytes still waiting have been written, unlike abort, which would
    // discard them.
    socket->disconnectFromHost();
}

void TestHttpServer::dropWhenWritten(QPointer<QTcpSocket> socket)
{
    if (!socket)
        return;
    auto* tls = qobject_cast<QSslSocket*>(socket.data());
    // Over TLS, bytes leave the first count once they are encrypted but may still wait to be sent,
    // so both counts must reach zero before abort, which drops what is left. Until then it looks
    // again every 5 ms.
    if (socket->bytesToWrite() > 0 || (tls && tls->encryptedBytesToWrite() > 0)) {
        QTimer::singleShot(5, this, [this, socket] { dropWhenWritten(socket); });
        return;
    }
    // abort() closes the connection as it stands: no close notice goes out before it.
    socket->abort();
}

// Sends one byte per timer shot and passes the rest on to itself. The first byte waits one
// interval too: 3 bytes at 20 ms are out after about 60 ms, and the connection is then closed at
// once.
void TestHttpServer::trickleNext(QPointer<QTcpSocket> socket, QByteArray rest, int intervalMs)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    QTimer::singleShot(intervalMs, this, [this, socket, rest, intervalMs] {
        // The client may have left while the timer ran; the QPointer is null if the socket has
        // been deleted since.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->write(rest.left(1));
        trickleNext(socket, rest.mid(1), intervalMs);
    });
}

// Changes the environment of the whole process, so it has to run before the code that reads these
// variables.
void clearProxyEnvironment()
{
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(name);
}

void useBuiltDownloadModule()
{
    appearance::downloadModule::setPath(QStringLiteral(VITRACK_DOWNLOAD_MODULE));
}

PushingHttpServer::PushingHttpServer()
{
    std::promise<quint16> port;
    std::future<quint16> listening = port.get_future();
    m_thread = std::thread([this, p = std::move(port)]() mutable { run(std::move(p)); });
    // Blocks until run has its port, so url is valid and the server is listening as soon as the
    // constructor returns.
    m_port = listening.get();
}

PushingHttpServer::~PushingHttpServer()
{
    // Must be set before join, since the loops in run end on it. Their waits last at most 50 ms
    // each, so the thread sees it soon.
    m_stop = true;
    m_thread.join();
}

QString PushingHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/push").arg(m_port);
}

// The server and its socket are created here because they belong to the thread that uses them. No
// event loop runs in it, so the waitFor calls do the network work.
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
    // Declared after server and so destroyed before it; the other way round, server would delete
    // its child socket first and this pointer would delete it again.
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
        // Adds a chunk only while less than one is waiting, so the write buffer stays below 128
        // KiB however slowly the client reads.
        if (socket->bytesToWrite() < chunk.size()) {
            socket->write(chunk);
            written += chunk.size();
        }
        // Waits while the client reads nothing; wakes up to look at m_stop now and then.
        socket->waitForBytesWritten(50);
        // With three chunks written (196,608 bytes) and one still waiting (65,536), this gives
        // 131,072. Bytes handed to the system count as pushed even if the client has not read them
        // yet.
        m_pushed = written - socket->bytesToWrite();
        if (socket->state() != QAbstractSocket::ConnectedState) {
            // Set only when the connection ended during the push; stopping or reaching the limit
            // leaves it false.
            m_clientGone = true;
            break;
        }
    }
    socket->abort();
}
