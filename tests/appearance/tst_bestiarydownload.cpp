/*
 * Tests how a bestiary list is fetched over HTTP, checked and stored, without needing an outside
 * network. The text, address and path rules are pure functions, checked row by row from data
 * tables. The storing tests work in a TestFolder of their own, while the fetch tests share one
 * local HTTP server and one network manager, which initTestCase must set up first. A fetch goes
 * through fetchWith, which turns the address into a URL and runs a fresh download with the given
 * options. RecordingProgress stands in for the progress indicator, so a test can count its calls
 * and cancel from inside an update.
 */
#include "appearance/BestiaryDownload.h"
#include "storage/Errors.h"
#include "storage/Paths.h"
#include "support/TestFolder.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTest>

using namespace Qt::StringLiterals;
using appearance::BestiaryDownload;
using appearance::DownloadOptions;
using appearance::FetchResult;

namespace {

// Records what a download shows, and cancels once a given number of bytes has arrived.
class RecordingProgress final : public appearance::DownloadProgress {
public:
    // A negative value means the transfer is not cancelled; 0 would already cancel at the first
    // update after start.
    qint64 cancelAtBytes = -1;
    int starts = 0;
    int finishes = 0;
    // Stays -1 until an update comes, which tells "no update" apart from an update reporting 0
    // bytes.
    qint64 lastReceived = -1;

    void start(std::function<void()> cancel) override
    {
        ++starts;
        m_cancel = std::move(cancel);
    }
    void update(qint64 received, qint64) override
    {
        lastReceived = received;
        // The callback is tested as well, because calling an empty std::function throws; it is
        // empty before start and after finish. Cancelling here means the download is cancelled
        // from within its own progress report.
        if (cancelAtBytes >= 0 && received >= cancelAtBytes && m_cancel)
            m_cancel();
    }
    void finish() override
    {
        ++finishes;
        // Drops the callback, so a late update cannot cancel a transfer that has already ended.
        m_cancel = nullptr;
    }

private:
    std::function<void()> m_cancel;
};

} // namespace

// Lets the outcome travel through QVariant as a column of the fetch table; the macro has to stand
// outside every namespace.
Q_DECLARE_METATYPE(FetchResult::Outcome)

class TestBestiaryDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void lineEnds_data();
    void lineEnds();
    void blank_data();
    void blank();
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

private:
    // With the default arguments a fetch runs with the program's own limits and without a progress
    // indicator.
    FetchResult fetchWith(const QString& address, DownloadOptions options = {},
                          appearance::DownloadProgress* progress = nullptr);

    QNetworkAccessManager m_network;
    TestHttpServer m_http;
};

void TestBestiaryDownload::initTestCase()
{
    // Requests must reach the local server directly, whatever proxy is configured for the system
    // or the application.
    m_network.setProxy(QNetworkProxy::NoProxy);
    // When this fails, Qt Test does not run the test functions, which would otherwise fail one by
    // one for want of a server.
    QVERIFY(m_http.listen());
    m_http.setResponse("/list", TestHttpServer::ok("Ork;12\nGoblin;7\n"));
    m_http.setResponse("/missing", TestHttpServer::status(404, "not here"));
    m_http.setResponse("/created", TestHttpServer::status(201, "Ork;12\n"));
    m_http.setResponse("/big", TestHttpServer::ok(QByteArray(4096, 'x')));
    // Exactly the limit of 1024 bytes that fetch() sets, while /big with its 4096 bytes lies above
    // it.
    m_http.setResponse("/exact", TestHttpServer::ok(QByteArray(1024, 'x')));
    m_http.setResponse("/stall", TestHttpServer::stalled());
    // Sends 100 of its 1000 bytes and then stalls, so the transfer has visible progress but ends
    // only by time-out or cancel.
    TestHttpServer::Response partial = TestHttpServer::ok(QByteArray(1000, 'x'));
    partial.stallAfterBytes = 100;
    m_http.setResponse("/partial", partial);
    // /hop/<n> redirects n times before answering.
    m_http.handler = [](const QByteArray& path) {
        if (path.startsWith("/hop/")) {
            // The number follows the five characters of "/hop/". For /hop/2 the server redirects
            // to /hop/1, then to /hop/0, which answers with 200: two redirects in all.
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
    // A refused address sends no request and gives a default-constructed result.
    if (!url)
        return {};
    // The download object is a temporary that lives until fetch has returned its result, so
    // nothing of it carries over to the next call.
    return BestiaryDownload(m_network, std::move(options)).fetch(*url, progress);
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
    // CR LF counts as one line end, the lone LF and the lone CR as one each, and the unfinished
    // last line "d" gets its own.
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    // Only the order CR LF forms a pair: here LF ends "a", CR ends an empty line, and "b" is
    // completed at the end.
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("blank lines stay") << QByteArray("a\n\n\nb\n") << QByteArray("a\r\n\r\n\r\nb\r\n");
    // An empty body has no line to finish, so no line end is added.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one line end") << QByteArray("\n") << QByteArray("\r\n");
    QTest::newRow("UTF-8 and BOM untouched") << QByteArray("\xEF\xBB\xBF\xC3\xBC;1\n")
                                             << QByteArray("\xEF\xBB\xBF\xC3\xBC;1\r\n");
    // This byte is not valid UTF-8 on its own, so converting the body to text and back as UTF-8
    // would damage it.
    QTest::newRow("Latin-1 byte untouched") << QByteArray("M\xFCller;1") << QByteArray("M\xFCller;1\r\n");
    // The sizes are given because a QByteArray made from a plain C string would end at the NUL.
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
    // Five bytes: space, tab, NUL, space and 0x1F. The size is needed to get past the NUL.
    QTest::newRow("spaces, tabs, NUL") << QByteArray(" \t\0 \x1F", 5) << true;
    QTest::newRow("one letter") << QByteArray("\r\n x \r\n") << false;
    // DEL is a control character too, but its value 127 lies above 32.
    QTest::newRow("DEL") << QByteArray("\x7F") << false;
    // As a signed char this byte is negative, so a signed comparison with 32 would wrongly take it
    // for blank.
    QTest::newRow("high byte") << QByteArray("\xA0") << false;
}

void TestBestiaryDownload::blank()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, blank);
    QCOMPARE(appearance::isBlank(text), blank);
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

// A "CSV Filename" that would lead outside the folder csv names no target.
void TestBestiaryDownload::targetPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << u"Vitrack.csv"_s << true;
    // Two dots are refused only as a whole name or a path step; a mere search for ".." would
    // reject this valid name.
    QTest::newRow("dots inside") << u"my..list.csv"_s << true;
    QTest::newRow("blank inside") << u"Neue Liste.csv"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << u"."_s << false;
    QTest::newRow("dot dot") << u".."_s << false;
    QTest::newRow("parent folder") << u"../Vitrack.csv"_s << false;
    // The backslash is refused on every system the test runs on, even where it is an ordinary
    // character in file names.
    QTest::newRow("backslash parent") << u"..\\Vitrack.csv"_s << false;
    QTest::newRow("subfolder") << u"old/Vitrack.csv"_s << false;
    QTest::newRow("absolute") << u"/tmp/Vitrack.csv"_s << false;
    // System calls take a NUL as the end of a path, so such a name would reach a different file,
    // here "a".
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
}

void TestBestiaryDownload::targetPath()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // Must exist before the path is asked for: bestiaryTargetPath is given only the name, yet its
    // result is expected inside this folder.
    TestFolder folder;
    const std::optional<QString> path = appearance::bestiaryTargetPath(name);
    QCOMPARE(path.has_value(), accepted);
    if (accepted)
        QCOMPARE(*path, folder.filePath(u"csv/"_s + name));
}

// Storing replaces the whole content of an existing bestiary file.
void TestBestiaryDownload::storeReplacesTheFile()
{
    TestFolder folder;
    // The old content is far longer than the new 5 bytes, so writing over it without cutting the
    // file would leave a tail that the comparison finds.
    folder.write(u"csv/Vitrack.csv"_s, QByteArray(5000, 'o'));
    appearance::storeBestiary(folder.filePath(u"csv/Vitrack.csv"_s), "new\r\n");
    QCOMPARE(folder.read(u"csv/Vitrack.csv"_s), QByteArray("new\r\n"));
    // The store may leave no extra file, such as a temporary one, listed beside the target.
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
    // Here the target path is itself a folder with a file in it; with "file" its parent is a plain
    // file, and with "none" nothing is created.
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
    // The server does send a text with its 404, but it must not come through as a body.
    QTest::newRow("404") << u"/missing"_s << O::Failed << QByteArray();
    QTest::newRow("201 is not 200") << u"/created"_s << O::Failed << QByteArray();
    QTest::newRow("one redirect") << u"/hop/1"_s << O::Received << QByteArray("Ork;12\n");
    QTest::newRow("16 redirects") << u"/hop/16"_s << O::Received << QByteArray("Ork;12\n");
    // The last permitted redirect leads to /hop/1, which redirects once more instead of answering.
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
    // A small limit keeps the test bodies small; it is inclusive, as 1024 bytes still pass.
    options.maxBytes = 1024;
    const FetchResult result = fetchWith(m_http.url(path), options);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.body, body);
    // An error text is present exactly when the fetch did not deliver.
    QCOMPARE(result.error.isEmpty(), outcome == FetchResult::Outcome::Received);
}

// One click makes one GET request and nothing else.
void TestBestiaryDownload::fetchSendsOneGet()
{
    // The server is shared, so requests recorded by earlier tests have to go first.
    m_http.requests.clear();
    QCOMPARE(fetchWith(m_http.url(u"/list"_s)).outcome, FetchResult::Outcome::Received);
    // Comparing the whole list also catches a HEAD request before the GET or a repeated GET.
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
    // With the default delay, the local server's answer is expected before the indicator is due.
    QCOMPARE(fetchWith(m_http.url(u"/list"_s), {}, &quick).outcome, FetchResult::Outcome::Received);
    QCOMPARE(quick.starts, 0);

    RecordingProgress slow;
    DownloadOptions options;
    // The delay of 20 ms ends well before the time-out of 400 ms, so the indicator appears while
    // the transfer is stalled.
    options.progressDelayMs = 20;
    options.transferTimeoutMs = 400;
    QCOMPARE(fetchWith(m_http.url(u"/partial"_s), options, &slow).outcome, FetchResult::Outcome::Failed);
    QCOMPARE(slow.starts, 1);
    QCOMPARE(slow.finishes, 1);
    // No more data follows the first 100 bytes, so if they arrive before the indicator is shown,
    // their count must still be passed on to it.
    QCOMPARE(slow.lastReceived, 100);
}

// Cancel ends the transfer at once as cancelled, not as failed, and yields no body.
void TestBestiaryDownload::cancelStopsTheTransfer()
{
    RecordingProgress progress;
    // Equal to what the server sends before it stalls, so the last bytes to arrive trigger the
    // cancel.
    progress.cancelAtBytes = 100;
    DownloadOptions options;
    options.progressDelayMs = 0;
    // Far longer than the test should take: the end has to come from the cancel, since a time-out
    // would give Failed.
    options.transferTimeoutMs = 60'000;
    const FetchResult result = fetchWith(m_http.url(u"/partial"_s), options, &progress);
    QCOMPARE(result.outcome, FetchResult::Outcome::Cancelled);
    QVERIFY(result.body.isEmpty());
    // The indicator is removed once, even though the cancel came from inside its own update.
    QCOMPARE(progress.finishes, 1);
}

// Runs with a QCoreApplication, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestBestiaryDownload)
#include "tst_bestiarydownload.moc"
