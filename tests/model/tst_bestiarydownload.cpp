// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/BestiarySettings.h"
#include "model/download/BestiaryDownload.h"
#include "model/download/DownloadModule.h"
#include "storage/Errors.h"
#include "storage/Paths.h"
#include "support/TestFolder.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using appearance::BestiaryDownload;
using appearance::DownloadOptions;
using appearance::FetchResult;

namespace {

// Records what a download shows, and cancels once a given number of bytes has arrived.
class RecordingProgress final : public appearance::DownloadProgress {
public:
    qint64 cancelAtBytes = -1;
    int starts = 0;
    int finishes = 0;
    qint64 lastReceived = -1;

    void start(std::function<void()> cancel) override
    {
        ++starts;
        m_cancel = std::move(cancel);
    }
    void update(qint64 received, qint64) override
    {
        lastReceived = received;
        if (cancelAtBytes >= 0 && received >= cancelAtBytes && m_cancel)
            m_cancel();
    }
    void finish() override
    {
        ++finishes;
        m_cancel = nullptr;
    }

private:
    std::function<void()> m_cancel;
};

// The largest buffer the kernel gives one end of a TCP connection for receiving (tcp_rmem) or sending (tcp_wmem).
qint64 largestSocketBuffer(const char* setting)
{
    QFile file(u"/proc/sys/net/ipv4/"_s + QLatin1StringView(setting));
    const QList<QByteArray> values =
        file.open(QIODevice::ReadOnly) ? file.readAll().simplified().split(' ') : QList<QByteArray>{};
    return values.size() == 3 ? values.at(2).toLongLong() : 16 * 1024 * 1024;
}

} // namespace

Q_DECLARE_METATYPE(FetchResult::Outcome)

namespace {

// count bestiary lines of 24 bytes each.
QByteArray creatureLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "Kreatur " + QByteArray::number(i).rightJustified(3, '0') + ";5;1;1;1;1;1\n";
    return lines;
}
} // namespace

class TestBestiaryDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void lineEnds_data();
    void lineEnds();
    void blank_data();
    void blank();
    void noBestiary_data();
    void noBestiary();
    void address_data();
    void address();
    void targetPath_data();
    void targetPath();
    void storeReplacesTheFile();
    void storeFailure_data();
    void storeFailure();

    void fetch_data();
    void fetch();
    void fetchSendsOneGet();
    void stalledServerTimesOut();
    void progressAppearsOnlyForSlowTransfers();
    void cancelStopsTheTransfer();
    void brokenTransfer_data();
    void brokenTransfer();
    void tricklingServerMeetsTheDeadline();
    void pushingServerIsStoppedNearTheCap();
    void requestNamesItsEncodingsAndCredentials();
    void plainRequestGoesWholeToAnHttpProxy();
    void contentEncoding_data();
    void contentEncoding();
    void proxyFromTheEnvironmentAsksForBasicAuthentication();
    void httpsBodyEndsOnlyWithTheCloseNotice_data();
    void httpsBodyEndsOnlyWithTheCloseNotice();
    void missingModuleSendsNothing();

private:
    FetchResult fetchWith(const QString& address, DownloadOptions options = {},
                          appearance::DownloadProgress* progress = nullptr);

    TestHttpServer m_http;
    TestHttpServer m_https{TestHttpServer::serverTls(u"loopback"_s)};
};

void TestBestiaryDownload::initTestCase()
{
    clearProxyEnvironment();
    useBuiltDownloadModule();
    QVERIFY(m_http.listen());
    QVERIFY(m_https.listen());
    m_http.setResponse("/list", TestHttpServer::ok("Ork;12\nGoblin;7\n"));
    m_http.setResponse("/missing", TestHttpServer::status(404, "not here"));
    m_http.setResponse("/created", TestHttpServer::status(201, "Ork;12\n"));
    m_http.setResponse("/big", TestHttpServer::ok(QByteArray(4096, 'x')));
    m_http.setResponse("/exact", TestHttpServer::ok(QByteArray(1024, 'x')));
    m_http.setResponse("/stall", TestHttpServer::stalled());
    TestHttpServer::Response partial = TestHttpServer::ok(QByteArray(1000, 'x'));
    partial.stallAfterBytes = 100;
    m_http.setResponse("/partial", partial);
    const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    m_http.setResponse("/chunked", TestHttpServer::rawBytes(chunkedHead + "7\r\nOrk;12\n\r\n0\r\n\r\n"));
    m_http.setResponse("/chunked-empty", TestHttpServer::rawBytes(chunkedHead + "0\r\n\r\n"));
    m_http.setResponse("/chunk-size-not-hex", TestHttpServer::rawBytes(chunkedHead + "zz\r\nOrk;12\n\r\n0\r\n\r\n"));
    m_http.setResponse("/length-cut-short",
                       TestHttpServer::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n"
                                                "Ork;12\n"));
    m_http.setResponse("/trickle", TestHttpServer::trickle(QByteArray(1000, 'x'), 300));
    m_http.setResponse("/cut-gzip", TestHttpServer::cutGzip());
    m_http.setResponse("/chunked-lines", TestHttpServer::chunked(creatureLines(300), 240));
    m_http.setResponse("/chunked-cut-by-size", TestHttpServer::chunked(creatureLines(300), 240, 2400));
    m_http.setResponse("/chunked-closed-early", TestHttpServer::rawBytes(chunkedHead + "7\r\nOrk;12\n\r\n"));
    // The stray byte is a digit, so that no later line can make the answer fail in its place.
    m_http.setResponse("/chunk-stray-byte", TestHttpServer::rawBytes(chunkedHead + "2\r\nab0\n0\r\n\r\n"));
    // /hop/<n> redirects n times before answering.
    m_http.handler = [](const QByteArray& path) {
        if (path.startsWith("/hop/")) {
            const int left = path.mid(5).toInt();
            if (left == 0)
                return TestHttpServer::ok("Ork;12\n");
            return TestHttpServer::redirect("/hop/" + QByteArray::number(left - 1));
        }
        return TestHttpServer::status(404);
    };
}

FetchResult TestBestiaryDownload::fetchWith(const QString& address, DownloadOptions options,
                                            appearance::DownloadProgress* progress)
{
    const std::optional<QUrl> url = appearance::downloadUrl(address);
    if (!url)
        return {};
    return BestiaryDownload(std::move(options)).fetch(*url, progress);
}

// The stored text has CR LF after every line, whatever line ends the body used, and keeps every other byte.
void TestBestiaryDownload::lineEnds_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("LF with final LF") << QByteArray("a;1\nb;2\n") << QByteArray("a;1\r\nb;2\r\n");
    QTest::newRow("LF without final LF") << QByteArray("a;1\nb;2") << QByteArray("a;1\r\nb;2\r\n");
    QTest::newRow("CR LF kept") << QByteArray("a;1\r\nb;2\r\n") << QByteArray("a;1\r\nb;2\r\n");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("blank lines stay") << QByteArray("a\n\n\nb\n") << QByteArray("a\r\n\r\n\r\nb\r\n");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one line end") << QByteArray("\n") << QByteArray("\r\n");
    QTest::newRow("UTF-8 and BOM untouched")
        << QByteArray("\xEF\xBB\xBF\xC3\xBC;1\n") << QByteArray("\xEF\xBB\xBF\xC3\xBC;1\r\n");
    QTest::newRow("Latin-1 byte untouched") << QByteArray("M\xFCller;1") << QByteArray("M\xFCller;1\r\n");
    QTest::newRow("NUL byte untouched") << QByteArray("a\0b\n", 4) << QByteArray("a\0b\r\n", 5);
}

void TestBestiaryDownload::lineEnds()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, stored);
    QCOMPARE(appearance::withCrLfLineEnds(body), stored);
}

// Only characters 0 to 32 count as blank; any other byte makes a list.
void TestBestiaryDownload::blank_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("blank");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("line ends") << QByteArray("\r\n\r\n\r\n") << true;
    QTest::newRow("spaces, tabs, NUL") << QByteArray(" \t\0 \x1F", 5) << true;
    QTest::newRow("one letter") << QByteArray("\r\n x \r\n") << false;
    QTest::newRow("DEL") << QByteArray("\x7F") << false;
    QTest::newRow("high byte") << QByteArray("\xA0") << false;
}

void TestBestiaryDownload::blank()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, blank);
    QCOMPARE(appearance::isBlank(text), blank);
}

// An answer is no bestiary when it says it is a page of HTML, whatever it holds, or when no line of it gives a
// creature with the board's columns; any other type with such a line is one.
void TestBestiaryDownload::noBestiary_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("refused");
    const QByteArray list = "NSC;Bauer Alwin;18;8;9;;8;;\r\n";
    QTest::newRow("no type") << QByteArray() << list << false;
    QTest::newRow("text/csv") << QByteArray("text/csv; charset=utf-8") << list << false;
    QTest::newRow("text/plain") << QByteArray("text/plain") << list << false;
    QTest::newRow("octet stream") << QByteArray("application/octet-stream") << list << false;
    QTest::newRow("text/html") << QByteArray("text/html") << list << true;
    QTest::newRow("text/html, upper case, parameters") << QByteArray(" Text/HTML ;charset=UTF-8") << list << true;
    QTest::newRow("XHTML") << QByteArray("application/xhtml+xml") << list << true;
    QTest::newRow("text/htmlx is no HTML") << QByteArray("text/htmlx") << list << false;
    QTest::newRow("prose") << QByteArray("text/plain") << QByteArray("Bitte melden Sie sich an.\r\n") << true;
    QTest::newRow("comments and head line")
        << QByteArray() << QByteArray("# NSC;A;1;1;1;1;1;1;1\r\nName;HP\r\n") << true;
    QTest::newRow("too few cells") << QByteArray() << QByteArray("NSC;Bauer Alwin;18;8;9\r\n") << true;
    QTest::newRow("no name") << QByteArray() << QByteArray("NSC; ;18;8;9;;8;;\r\n") << true;
    QTest::newRow("one row among prose") << QByteArray() << "Willkommen\r\n" + list << false;
}

void TestBestiaryDownload::noBestiary()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, text);
    QFETCH(bool, refused);
    const std::optional<QString> reason = appearance::whyNoBestiary(contentType, text, board::BestiarySettings());
    QCOMPARE(reason.has_value(), refused);
    if (reason)
        QVERIFY(!reason->isEmpty());
}

// Only absolute http and https addresses with a host are fetched.
void TestBestiaryDownload::address_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("http") << u"http://example.org/lists/Derarader.csv"_s << true;
    QTest::newRow("https with port") << u"https://example.org:8443/x.csv"_s << true;
    QTest::newRow("upper-case scheme") << u"HTTP://example.org/x.csv"_s << true;
    QTest::newRow("ftp") << u"ftp://example.org/x.csv"_s << false;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("no scheme") << u"example.org/x.csv"_s << false;
    QTest::newRow("no host") << u"http:///x.csv"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestBestiaryDownload::address()
{
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    QCOMPARE(appearance::downloadUrl(address).has_value(), accepted);
}

// The target is the file the bestiary reader reads: the "CSV Filename" value trimmed, below the folder csv, "\\"
// separating folders too; a value that would lead outside the folder csv, or names csv itself, names no target.
void TestBestiaryDownload::targetPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target"); // relative to the program folder; empty: no target
    QTest::newRow("plain") << u"Vitrack.csv"_s << u"csv/Vitrack.csv"_s;
    QTest::newRow("dots inside") << u"my..list.csv"_s << u"csv/my..list.csv"_s;
    QTest::newRow("blank inside") << u"Neue Liste.csv"_s << u"csv/Neue Liste.csv"_s;
    QTest::newRow("control character after the name") << u"Vitrack.csv\x01"_s << u"csv/Vitrack.csv"_s;
    QTest::newRow("subfolder") << u"old/Vitrack.csv"_s << u"csv/old/Vitrack.csv"_s;
    QTest::newRow("subfolder, backslash") << u"Bestiarien\\Orks.csv"_s << u"csv/Bestiarien/Orks.csv"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("dot") << u"."_s << QString();
    QTest::newRow("dot dot") << u".."_s << QString();
    QTest::newRow("parent folder") << u"../Vitrack.csv"_s << QString();
    QTest::newRow("backslash parent") << u"..\\Vitrack.csv"_s << QString();
    QTest::newRow("absolute") << u"/tmp/Vitrack.csv"_s << QString();
    QTest::newRow("drive") << u"C:\\Vitrack.csv"_s << QString();
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QString();
}

void TestBestiaryDownload::targetPath()
{
    QFETCH(QString, name);
    QFETCH(QString, target);
    TestFolder folder;
    const std::optional<QString> path = appearance::bestiaryTargetPath(name);
    QCOMPARE(path.has_value(), !target.isEmpty());
    if (path)
        QCOMPARE(*path, folder.filePath(target));
}

// Storing replaces the whole content of an existing bestiary file.
void TestBestiaryDownload::storeReplacesTheFile()
{
    TestFolder folder;
    folder.write(u"csv/Vitrack.csv"_s, QByteArray(5000, 'o'));
    appearance::storeBestiary(folder.filePath(u"csv/Vitrack.csv"_s), "new\r\n");
    QCOMPARE(folder.read(u"csv/Vitrack.csv"_s), QByteArray("new\r\n"));
    QCOMPARE(QDir(folder.filePath(u"csv"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"Vitrack.csv"_s});
}

// A store that cannot be done throws and leaves what stood there, and creates no folder.
void TestBestiaryDownload::storeFailure_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("folder csv missing") << u"none"_s;
    QTest::newRow("a folder stands at the file") << u"folder"_s;
    QTest::newRow("a file stands at csv") << u"file"_s;
}

void TestBestiaryDownload::storeFailure()
{
    QFETCH(QString, setup);
    TestFolder folder;
    if (setup == u"folder")
        folder.write(u"csv/Vitrack.csv/keep.txt"_s, "keep");
    else if (setup == u"file")
        folder.write(u"csv"_s, "a file");
    QVERIFY_THROWS_EXCEPTION(storage::IoError,
                             appearance::storeBestiary(folder.filePath(u"csv/Vitrack.csv"_s), "new\r\n"));
    if (setup == u"none")
        QVERIFY(!folder.exists(u"csv"_s));
    else if (setup == u"folder")
        QCOMPARE(folder.read(u"csv/Vitrack.csv/keep.txt"_s), QByteArray("keep"));
    else
        QCOMPARE(folder.read(u"csv"_s), QByteArray("a file"));
}

// Only a final 200 delivers a body; redirects are followed up to 16 in a row; a body over the limit fails.
void TestBestiaryDownload::fetch_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FetchResult::Outcome>("outcome");
    QTest::addColumn<QByteArray>("body");
    using O = FetchResult::Outcome;
    QTest::newRow("200") << u"/list"_s << O::Received << QByteArray("Ork;12\nGoblin;7\n");
    QTest::newRow("404") << u"/missing"_s << O::Failed << QByteArray();
    QTest::newRow("201 is not 200") << u"/created"_s << O::Failed << QByteArray();
    QTest::newRow("one redirect") << u"/hop/1"_s << O::Received << QByteArray("Ork;12\n");
    QTest::newRow("16 redirects") << u"/hop/16"_s << O::Received << QByteArray("Ork;12\n");
    QTest::newRow("17 redirects") << u"/hop/17"_s << O::Failed << QByteArray();
    QTest::newRow("body at the limit") << u"/exact"_s << O::Received << QByteArray(1024, 'x');
    QTest::newRow("body over the limit") << u"/big"_s << O::Failed << QByteArray();
}

void TestBestiaryDownload::fetch()
{
    QFETCH(QString, path);
    QFETCH(FetchResult::Outcome, outcome);
    QFETCH(QByteArray, body);
    DownloadOptions options;
    options.maxBytes = 1024;
    const FetchResult result = fetchWith(m_http.url(path), options);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.body, body);
    QCOMPARE(result.error.isEmpty(), outcome == FetchResult::Outcome::Received);
}

// One click makes one GET request and nothing else.
void TestBestiaryDownload::fetchSendsOneGet()
{
    m_http.requests.clear();
    QCOMPARE(fetchWith(m_http.url(u"/list"_s)).outcome, FetchResult::Outcome::Received);
    QCOMPARE(m_http.requests, QList<QByteArray>{"GET /list"});
}

// A server that accepts the request and then says nothing makes the download fail after the time-out.
void TestBestiaryDownload::stalledServerTimesOut()
{
    DownloadOptions options;
    options.transferTimeoutMs = 300;
    const FetchResult result = fetchWith(m_http.url(u"/stall"_s), options);
    QCOMPARE(result.outcome, FetchResult::Outcome::Failed);
}

// The progress indicator appears only for a transfer still running after the delay, and is removed at the end.
void TestBestiaryDownload::progressAppearsOnlyForSlowTransfers()
{
    RecordingProgress quick;
    QCOMPARE(fetchWith(m_http.url(u"/list"_s), {}, &quick).outcome, FetchResult::Outcome::Received);
    QCOMPARE(quick.starts, 0);

    RecordingProgress slow;
    DownloadOptions options;
    options.progressDelayMs = 20;
    options.transferTimeoutMs = 400;
    QCOMPARE(fetchWith(m_http.url(u"/partial"_s), options, &slow).outcome, FetchResult::Outcome::Failed);
    QCOMPARE(slow.starts, 1);
    QCOMPARE(slow.finishes, 1);
    QCOMPARE(slow.lastReceived, 100);
}

// Cancel ends the transfer at once as cancelled, not as failed, and yields no body.
void TestBestiaryDownload::cancelStopsTheTransfer()
{
    RecordingProgress progress;
    progress.cancelAtBytes = 100;
    DownloadOptions options;
    options.progressDelayMs = 0;
    options.transferTimeoutMs = 60'000;
    const FetchResult result = fetchWith(m_http.url(u"/partial"_s), options, &progress);
    QCOMPARE(result.outcome, FetchResult::Outcome::Cancelled);
    QVERIFY(result.body.isEmpty());
    QCOMPARE(progress.finishes, 1);
}

// A body whose framing breaks (a chunk size that is no hexadecimal number, chunk data not followed by its line end,
// a chunked body closed before its last chunk, a body shorter than its announced length) fails like any other failed transfer; a chunked body is
// received only with its last chunk, and then also without data.
void TestBestiaryDownload::brokenTransfer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FetchResult::Outcome>("outcome");
    QTest::addColumn<QByteArray>("body");
    using O = FetchResult::Outcome;
    QTest::newRow("chunked") << u"/chunked"_s << O::Received << QByteArray("Ork;12\n");
    QTest::newRow("chunked, 300 lines") << u"/chunked-lines"_s << O::Received << creatureLines(300);
    QTest::newRow("chunked without data") << u"/chunked-empty"_s << O::Received << QByteArray();
    QTest::newRow("chunk size not hexadecimal") << u"/chunk-size-not-hex"_s << O::Failed << QByteArray();
    QTest::newRow("chunk size not hexadecimal after 100 of 300 lines")
        << u"/chunked-cut-by-size"_s << O::Failed << QByteArray();
    QTest::newRow("chunked, closed before the last chunk") << u"/chunked-closed-early"_s << O::Failed << QByteArray();
    QTest::newRow("chunk data, a stray byte and a bare LF") << u"/chunk-stray-byte"_s << O::Failed << QByteArray();
    QTest::newRow("shorter than its length") << u"/length-cut-short"_s << O::Failed << QByteArray();
    QTest::newRow("gzip cut in half, length matching") << u"/cut-gzip"_s << O::Failed << QByteArray();
}

void TestBestiaryDownload::brokenTransfer()
{
    QFETCH(QString, path);
    QFETCH(FetchResult::Outcome, outcome);
    QFETCH(QByteArray, body);
    const FetchResult result = fetchWith(m_http.url(path));
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.body, body);
    QCOMPARE(result.error.isEmpty(), outcome == FetchResult::Outcome::Received);
}

// A server that keeps sending a byte now and then, never idle long enough for the idle time-out, still fails the
// download once the whole transfer has taken longer than its deadline.
void TestBestiaryDownload::tricklingServerMeetsTheDeadline()
{
    DownloadOptions options;
    options.transferTimeoutMs = 5'000;
    options.deadlineMs = 1'500;
    RecordingProgress progress;
    options.progressDelayMs = 0;
    const FetchResult result = fetchWith(m_http.url(u"/trickle"_s), options, &progress);
    QCOMPARE(result.outcome, FetchResult::Outcome::Failed);
    QVERIFY2(result.error.contains(u"1500"_s), qPrintable(result.error));
    // Bytes kept coming, so it was not the idle time-out that ended it.
    QVERIFY(progress.lastReceived > 0);
}

// A server that pushes far more than the size limit, faster than it is read, is stopped with a failure before it
// has pushed much more than the limit and the read buffer: the download never takes in more than that.
void TestBestiaryDownload::pushingServerIsStoppedNearTheCap()
{
    PushingHttpServer server;
    DownloadOptions options;
    QCOMPARE(options.maxBytes, 64 * 1024 * 1024);
    const FetchResult result = fetchWith(server.url(), options);
    QCOMPARE(result.outcome, FetchResult::Outcome::Failed);
    QVERIFY(result.body.isEmpty());
    // Room for what the kernel buffers at the two ends of a loopback connection on its own.
    const qint64 socketBuffers = largestSocketBuffer("tcp_rmem") + largestSocketBuffer("tcp_wmem");
    QVERIFY2(server.pushed() <= options.maxBytes + options.readBufferBytes + socketBuffers,
             qPrintable(QString::number(server.pushed())));
}

// The request names the program and the encodings it can check to their end, and names the host and port; the
// user name and password of an address go with it.
void TestBestiaryDownload::requestNamesItsEncodingsAndCredentials()
{
    m_http.requestHeads.clear();
    QUrl address(m_http.url(u"/list"_s));
    address.setUserName(u"gm"_s);
    address.setPassword(u"geheim"_s);
    QCOMPARE(fetchWith(address.toString()).outcome, FetchResult::Outcome::Received);
    QCOMPARE(m_http.requestHeads.size(), 1);
    const QList<QByteArray> lines = (m_http.requestHeads.first() + "\r\n").split('\n');
    QCOMPARE(lines.first(), QByteArray("GET /list HTTP/1.1\r"));
    QVERIFY(lines.contains("Host: 127.0.0.1:" + QByteArray::number(m_http.port()) + '\r'));
    QVERIFY(lines.contains("Accept-Encoding: gzip, deflate, br, zstd\r"));
    QVERIFY(lines.contains("User-Agent: Vitrack/" + QByteArray(VITRACK_VERSION) + '\r'));
    QVERIFY(lines.contains("Authorization: Basic " + QByteArray("gm:geheim").toBase64() + '\r'));
}

// Through an HTTP proxy named by the environment, a plain request goes to the proxy with the whole address, as web
// clients send it.
void TestBestiaryDownload::plainRequestGoesWholeToAnHttpProxy()
{
    TestHttpServer proxy;
    QVERIFY(proxy.listen());
    proxy.setResponse("http://bestiary.example/list.csv", TestHttpServer::ok("Ork;12\n"));
    qputenv("http_proxy", proxy.origin().toLatin1());
    const auto unset = qScopeGuard([] { clearProxyEnvironment(); });
    const FetchResult result = BestiaryDownload().fetch(QUrl(u"http://bestiary.example/list.csv"_s));
    QCOMPARE(result.outcome, FetchResult::Outcome::Received);
    QCOMPARE(result.body, QByteArray("Ork;12\n"));
    QCOMPARE(proxy.requests, QList<QByteArray>{"GET http://bestiary.example/list.csv"});
}

// A body in any encoding libcurl knows (gzip, deflate, br, zstd, and several in a row) is received decoded, and only
// whole: the same body cut short, with a length that matches what is sent, fails, as do bytes after the end of an
// encoded stream and an encoding nobody asked for.
void TestBestiaryDownload::contentEncoding_data()
{
    QTest::addColumn<QByteArray>("encodings");
    QTest::addColumn<double>("keep");
    QTest::addColumn<FetchResult::Outcome>("outcome");
    using O = FetchResult::Outcome;
    for (const char* encoding : {"gzip", "deflate", "raw-deflate", "br", "zstd", "gzip, br", "zstd, gzip"}) {
        QTest::addRow("%s, whole", encoding) << QByteArray(encoding) << 1.0 << O::Received;
        QTest::addRow("%s, cut in half", encoding) << QByteArray(encoding) << 0.5 << O::Failed;
    }
    QTest::newRow("gzip without its last four bytes") << QByteArray("gzip") << -4.0 << O::Failed;
    QTest::newRow("zstd without its last byte") << QByteArray("zstd") << -1.0 << O::Failed;
    for (const char* encoding : {"gzip", "deflate", "br", "zstd"})
        QTest::addRow("%s, a line after its end", encoding) << QByteArray(encoding) << 2.0 << O::Failed;
    QTest::newRow("identity") << QByteArray("identity") << 1.0 << O::Received;
    QTest::newRow("an encoding not asked for") << QByteArray("compress") << 1.0 << O::Failed;
}

void TestBestiaryDownload::contentEncoding()
{
    QFETCH(QByteArray, encodings);
    QFETCH(double, keep);
    QFETCH(FetchResult::Outcome, outcome);
    const QByteArray lines = creatureLines(3000);
    TestHttpServer::Response response;
    if (encodings == "identity" || encodings == "compress") {
        response = TestHttpServer::ok(lines);
        response.headers.append(qMakePair(QByteArray("Content-Encoding"), encodings));
    } else if (keep < 0 || keep > 1) {
        // Cut by a few bytes, or with text after the encoded stream: sent with the length of what goes.
        QByteArray bytes = lines;
        for (const QByteArray& encoding : encodings.split(','))
            bytes = TestHttpServer::encode(bytes, encoding.trimmed());
        bytes = keep < 0 ? bytes.chopped(qsizetype(-keep)) : bytes + "Kreatur 999;5;1;1;1;1;1\n";
        response = TestHttpServer::ok(bytes);
        response.headers.append(qMakePair(QByteArray("Content-Encoding"), encodings));
    } else {
        response = TestHttpServer::encoded(lines, encodings, keep);
    }
    m_http.setResponse("/encoded", response);
    const FetchResult result = fetchWith(m_http.url(u"/encoded"_s));
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.body, outcome == FetchResult::Outcome::Received ? lines : QByteArray());
    QCOMPARE(result.error.isEmpty(), outcome == FetchResult::Outcome::Received);
}

// A proxy named in the environment that asks for Basic authentication gets the user and password of its address,
// and the body comes through it.
void TestBestiaryDownload::proxyFromTheEnvironmentAsksForBasicAuthentication()
{
    TestHttpServer proxy;
    QVERIFY(proxy.listen());
    proxy.requiredProxyAuthorization = "Basic " + QByteArray("spielleiter:w\xC3\xBCrfel").toBase64();
    proxy.setResponse("http://bestiary.example/list.csv", TestHttpServer::ok("Ork;12\n"));
    qputenv("http_proxy", "http://spielleiter:w%C3%BCrfel@127.0.0.1:" + QByteArray::number(proxy.port()));
    // Addresses the environment exempts go straight to their server.
    qputenv("no_proxy", "127.0.0.1");
    const auto unset = qScopeGuard([] { clearProxyEnvironment(); });

    const FetchResult result = BestiaryDownload().fetch(QUrl(u"http://bestiary.example/list.csv"_s));
    QCOMPARE(result.outcome, FetchResult::Outcome::Received);
    QCOMPARE(result.body, QByteArray("Ork;12\n"));
    QVERIFY(proxy.requests.size() >= 1);
    QCOMPARE(proxy.requests.constLast(), QByteArray("GET http://bestiary.example/list.csv"));

    m_http.requests.clear();
    QCOMPARE(fetchWith(m_http.url(u"/list"_s)).outcome, FetchResult::Outcome::Received);
    QCOMPARE(m_http.requests, QList<QByteArray>{"GET /list"});
}

// Over https a body with neither a length nor chunks is whole only when the server ends it with TLS's close notice;
// a connection dropped without it may have been cut by anyone on the way, and the body fails.
void TestBestiaryDownload::httpsBodyEndsOnlyWithTheCloseNotice_data()
{
    QTest::addColumn<bool>("closeNotice");
    QTest::addColumn<FetchResult::Outcome>("outcome");
    QTest::newRow("close notice") << true << FetchResult::Outcome::Received;
    QTest::newRow("no close notice") << false << FetchResult::Outcome::Failed;
}

void TestBestiaryDownload::httpsBodyEndsOnlyWithTheCloseNotice()
{
    QFETCH(bool, closeNotice);
    QFETCH(FetchResult::Outcome, outcome);
    m_https.setResponse("/until-close", TestHttpServer::untilClose(creatureLines(300), closeNotice));
    DownloadOptions options;
    options.trustedCertificates = TestHttpServer::clientTrusting(u"loopback"_s);
    const FetchResult result = fetchWith(m_https.url(u"/until-close"_s), options);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.body, outcome == FetchResult::Outcome::Received ? creatureLines(300) : QByteArray());
}

// Without its download module the download says so and sends nothing.
void TestBestiaryDownload::missingModuleSendsNothing()
{
    TestFolder folder;
    appearance::downloadModule::setPath(folder.filePath(u"vitrack-download.so"_s));
    const auto restore = qScopeGuard([] { useBuiltDownloadModule(); });
    m_http.requests.clear();
    const FetchResult result = fetchWith(m_http.url(u"/list"_s));
    QCOMPARE(result.outcome, FetchResult::Outcome::ModuleMissing);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(m_http.requests.isEmpty());
}

QTEST_GUILESS_MAIN(TestBestiaryDownload)
#include "tst_bestiarydownload.moc"
