// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

class QTcpServer;
class QTcpSocket;

// A small scripted HTTP/1.1 server on 127.0.0.1 for the download tests, plain or over TLS. It answers each GET by
// its path from a table (or a handler) and closes the connection after every answer.
class TestHttpServer final : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Read the request and answer nothing at all.
        bool stall = false;
        // >= 0: send the head (announcing the whole body) and this many body bytes, then nothing more.
        qsizetype stallAfterBytes = -1;
        // Not empty: these bytes go out as they stand instead of status line, headers and body (for answers no
        // correct server gives, such as a broken chunked body), then the connection is closed.
        QByteArray raw;
        // > 0: the head (announcing the whole body) goes out at once, then the body one byte every this many
        // milliseconds.
        int trickleIntervalMs = 0;
        // With raw: once the bytes are out, the connection is dropped without TLS's close notice (over TLS; a plain
        // connection just closes).
        bool noCloseNotice = false;
    };
    static Response ok(const QByteArray& body);
    static Response status(int code, const QByteArray& body = {});
    static Response redirect(const QByteArray& location, int code = 302);
    static Response stalled();
    static Response rawBytes(const QByteArray& bytes);
    // A gzip body of 3,000 bestiary lines cut in half, sent with a length that matches the half: an answer that
    // looks whole by its length and is not.
    static Response cutGzip();
    static Response trickle(const QByteArray& body, int intervalMs);
    // body sent chunked in chunks of chunkSize bytes and closed after the last chunk. brokenAfter >= 0: once that
    // many bytes of the body have gone, the next chunk size is "zz", no hexadecimal number, and the rest of the
    // body follows as one chunk.
    static Response chunked(const QByteArray& body, qsizetype chunkSize, qsizetype brokenAfter = -1);
    // body with this Content-Encoding (gzip, deflate, br, zstd, or several separated by ", ", applied in that
    // order) and a Content-Length that matches what is sent. keep < 1: only that share of the encoded bytes is sent.
    static Response encoded(const QByteArray& body, const QByteArray& encodings, double keep = 1);
    // body with neither a length nor chunks, ended by closing the connection, with or without TLS's close notice.
    static Response untilClose(const QByteArray& body, bool closeNotice);

    // body encoded as one encoding names it: "gzip", "deflate" (zlib's format), "raw-deflate", "br" or "zstd".
    static QByteArray encode(const QByteArray& body, const QByteArray& encoding);

    // tls set: an HTTPS server with that configuration (certificate and key).
    explicit TestHttpServer(std::optional<QSslConfiguration> tls = std::nullopt, QObject* parent = nullptr);
    ~TestHttpServer() override;

    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>" or "https://...", without a trailing slash.
    QString origin() const;
    QString url(const QString& path) const { return origin() + path; }

    void setResponse(const QByteArray& path, const Response& response) { m_responses.insert(path, response); }
    // Answers paths that have no table entry; unset: 404.
    std::function<Response(const QByteArray& path)> handler;
    // Called when a request has arrived, before it is answered.
    std::function<void(const QByteArray& path)> onRequest;
    // Not empty: the server acts as a proxy that asks for this Proxy-Authorization value, and answers a request
    // without it with 407 and a challenge for Basic authentication.
    QByteArray requiredProxyAuthorization;

    // Request lines received so far, such as "GET /list.csv".
    QList<QByteArray> requests;
    // The heads of the requests received so far, request line and header lines, without the empty line after them.
    QList<QByteArray> requestHeads;

    // Server configuration with the certificate and key named name (.crt/.key) from the test data folder.
    static QSslConfiguration serverTls(const QString& name);
    // The certificate named name (PEM), for a client that trusts it and nothing else.
    static QByteArray clientTrusting(const QString& name);

private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);
    void trickleNext(QPointer<QTcpSocket> socket, QByteArray rest, int intervalMs);
    void dropWhenWritten(QPointer<QTcpSocket> socket);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QMap<QByteArray, Response> m_responses;
    QList<QPointer<QTcpSocket>> m_sockets;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

// A server in a thread of its own that answers one request with an endless body (no length: it would end when the
// connection closes) as fast as the client takes it, and counts the bytes the client has taken. Its own thread
// lets it push while the client's thread is busy, as a real server does.
// Takes away the proxies of the environment (http_proxy, https_proxy, all_proxy and their upper-case spellings,
// no_proxy), so that requests to the loopback servers go straight to them, whatever the machine that runs the tests
// sets.
void clearProxyEnvironment();

// Points the download at the module this build made (tests run from their own folders, not beside the program).
void useBuiltDownloadModule();

class PushingHttpServer final {
public:
    PushingHttpServer();
    ~PushingHttpServer();
    PushingHttpServer(const PushingHttpServer&) = delete;
    PushingHttpServer& operator=(const PushingHttpServer&) = delete;

    // "http://127.0.0.1:<port>/push"; the server listens from construction on.
    QString url() const;
    // Body bytes handed to the connection so far, those still waiting in its own write buffer not counted.
    qint64 pushed() const { return m_pushed.load(); }
    // Whether the client has closed or reset the connection.
    bool clientGone() const { return m_clientGone.load(); }

private:
    void run(std::promise<quint16> port);

    std::atomic<qint64> m_pushed{0};
    std::atomic<bool> m_clientGone{false};
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
    std::thread m_thread;
};
