// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/download/DownloadModule.h"
#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/IniFile.h"
#include "support/FakeDialogs.h"
#include "support/TestFolder.h"
#include "support/TestHttpServer.h"
#include "ui/Application.h"
#include "windows/setup/DownloadFlow.h"

#include <QApplication>
#include <QDirIterator>
#include <QMap>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <cerrno>

using namespace Qt::StringLiterals;
using appearance::DownloadOutcome;

// Runs runBestiaryDownload against servers on the local machine and checks what one click leaves
// behind: the returned outcome, the dialogs shown, the number of reloads, the requests that
// arrived and the bytes of the whole working folder. The servers get their canned answers once in
// initTestCase and keep them for the whole run, while init builds a new folder, board file and
// message texts for every test. A test takes a DownloadFlowContext from context(), adjusts it,
// runs the flow and then compares a snapshot with one taken before the click. Most refusals are
// covered by the rows of download_data, which download() works through; cancelling, a failing
// reload, a full disk and a missing module have tests of their own.
Q_DECLARE_METATYPE(DownloadOutcome)

namespace {

// These are the bytes init puts into csv/Vitrack.csv, so a refused download must leave exactly
// them there.
const QByteArray OldList = "Old;1;1;1;1;1;1;1;1\r\n";

// Every file and folder below root with its bytes, to see that nothing else changed.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    // The map sorts by path, so two snapshots compare equal whatever order the directory iterator
    // delivers.
    QMap<QString, QByteArray> entries;
    // Hidden entries are included so that a temporary file left behind under a dot name would also
    // show up as a difference.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys match targets such as "csv/Vitrack.csv" only if root ends in a slash; without it
        // every key would begin with one.
        const QString relative = path.mid(root.size());
        if (it.fileInfo().isDir()) {
            // Folders get a marker instead of bytes, so that an empty folder made or removed by
            // the flow changes the snapshot too.
            entries.insert(relative, "<folder>");
        } else {
            // A file that cannot be opened gets no entry, so a file that became unreadable between
            // two snapshots appears as missing.
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                entries.insert(relative, file.readAll());
        }
    }
    return entries;
}

// A progress indicator that never shows anything, or cancels as soon as it is started.
class FakeProgress final : public appearance::DownloadProgress {
public:
    explicit FakeProgress(bool cancelOnStart) : m_cancelOnStart(cancelOnStart) {}
    // With m_cancelOnStart set, cancel runs inside start itself, so the flow has to cope with
    // being cancelled before start has returned.
    void start(std::function<void()> cancel) override
    {
        if (m_cancelOnStart)
            cancel();
    }
    void update(qint64, qint64) override {}
    void finish() override {}

private:
    bool m_cancelOnStart;
};

} // namespace

// The servers and the closed port live as long as this object, the folder and the board file for
// one test. The callbacks made by context() capture this, so they read and change the members at
// the moment the flow calls them.
class TestDownloadFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs the two by name: it calls download once for each row that download_data adds,
    // with init and cleanup around each row.
    void download_data();
    void download();
    void cancelLeavesEverything();
    void progressDialogCancel();
    void reloadFailureIsReported();
    void fullDiskIsAFailedDownload();
    void textsAreReadWhenShown();
    void otherWindowsTakeNoInput();
    void missingModuleLeavesEverything();

private:
    // The context of one click, with the board file at ini/Board.ini.
    appearance::DownloadFlowContext context(const QString& address);
    // Replaces placeholders such as %HTTP% with the origins of the running servers, whose ports
    // are known only after listen.
    QString resolve(QString address) const;
    // Takes lines for the section "CSV Reading Defaults" separated by "|"; an empty string leaves
    // just the default columns.
    void writeBoard(const QString& extraLines);
    int allRequests() const;

    TestHttpServer m_http;
    TestHttpServer m_https{TestHttpServer::serverTls(u"loopback"_s)};
    // A TLS server on the same machine whose certificate is made for another host, so that a
    // client can trust the certificate and still has to refuse the connection.
    TestHttpServer m_otherHost{TestHttpServer::serverTls(u"other-host"_s)};
    // A port that was free a moment ago and has no listener, for the row that expects a refused
    // connection.
    quint16 m_closedPort = 0;

    std::unique_ptr<TestFolder> m_folder;
    // Kept open on ini/Board.ini inside m_folder; contexts hold a pointer to it, so it must stay
    // in place while a flow runs.
    storage::IniFile m_board;
    QString m_question = u"Activate?"_s;
    QString m_empty = u"Empty!"_s;
    QString m_failure = u"Failed!"_s;
    // Counts calls of the reload callback; init sets it back to 0.
    int m_reloads = 0;
};

void TestDownloadFlow::initTestCase()
{
    clearProxyEnvironment();
    // missingModuleLeavesEverything calls this again to undo its own module path, so the tests
    // after it find the module.
    useBuiltDownloadModule();
    QVERIFY(m_http.listen());
    QVERIFY(m_https.listen());
    QVERIFY(m_otherHost.listen());
    QTcpServer closed;
    // Port 0 lets the system choose a free port. The number has to be read before close, because a
    // server that no longer listens reports port 0.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    m_closedPort = closed.serverPort();
    closed.close();

    // The last line has no line end; the stored file is expected to gain one, besides having LF
    // turned into CR LF.
    m_http.setResponse("/lf.csv", TestHttpServer::ok("Ork;12\nGoblin;7"));
    m_http.setResponse("/crlf.csv", TestHttpServer::ok("Name;HP\r\nOrk;12\r\n"));
    m_http.setResponse("/blank.csv", TestHttpServer::ok("\r\n\r\n\r\n"));
    m_http.setResponse("/empty.csv", TestHttpServer::ok({}));
    // The bodies of the 404 and 500 answers are lists the board would take, so the status alone
    // has to cause the refusal.
    m_http.setResponse("/missing.csv", TestHttpServer::status(404, "Ork;12\n"));
    m_http.setResponse("/error.csv", TestHttpServer::status(500, "Ork;12\n"));
    m_http.setResponse("/moved.csv", TestHttpServer::redirect("/crlf.csv"));
    m_http.setResponse("/loop.csv", TestHttpServer::redirect("/loop.csv"));
    m_http.setResponse("/stall.csv", TestHttpServer::stalled());
    // 5000 bytes exceed the limit of 4096 that context() sets.
    m_http.setResponse("/big.csv", TestHttpServer::ok(QByteArray(5000, 'x')));
    // Announces 1000 bytes and stops after 100, which keeps the transfer open long enough for the
    // two cancel tests.
    TestHttpServer::Response partial = TestHttpServer::ok(QByteArray(1000, 'x'));
    partial.stallAfterBytes = 100;
    m_http.setResponse("/partial.csv", partial);
    const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    // "zz" stands where a hexadecimal chunk size belongs, so the transfer breaks although a list
    // line follows.
    m_http.setResponse("/bad-chunk.csv", TestHttpServer::rawBytes(chunkedHead + "zz\r\nOrk;12\n\r\n0\r\n\r\n"));
    m_http.setResponse("/cut-gzip.csv", TestHttpServer::cutGzip());
    m_http.setResponse("/gzip.csv", TestHttpServer::encoded("Ork;12\nGoblin;7", "gzip"));
    TestHttpServer::Response login = TestHttpServer::ok("<!DOCTYPE html>\n<html><head><title>Anmelden</title></head>\n"
                                                        "<body><form>Ork;12</form></body></html>\n");
    // The type is written in mixed case and carries a charset, so recognising the page must depend
    // neither on case nor on the exact header text.
    login.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("Text/HTML; charset=utf-8")));
    m_http.setResponse("/login.csv", login);
    TestHttpServer::Response xhtml = TestHttpServer::ok("<html xmlns=\"http://www.w3.org/1999/xhtml\">Ork;12</html>\n");
    xhtml.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/xhtml+xml")));
    m_http.setResponse("/portal.csv", xhtml);
    TestHttpServer::Response csv = TestHttpServer::ok("Ork;12\nGoblin;7");
    csv.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/csv; charset=utf-8")));
    m_http.setResponse("/typed.csv", csv);
    // Neither line contains a semicolon, so no row can supply both a name from column 0 and a
    // value from column 1.
    m_http.setResponse("/no-rows.csv", TestHttpServer::ok("Willkommen im Hotel-WLAN\nBitte melden Sie sich an\n"));
    // The one line with a number is a comment and the other is a head line. With "Ork;12" below
    // the same head, /crlf.csv is accepted.
    m_http.setResponse("/comments.csv", TestHttpServer::ok("# Ork;12\nName;HP\n"));
    QByteArray lines;
    // Each line has 24 bytes: 8 for "Kreatur ", 3 for the number, 12 for the values and 1 for the
    // line end.
    for (int i = 0; i < 300; ++i)
        lines += "Kreatur " + QByteArray::number(i).rightJustified(3, '0') + ";5;1;1;1;1;1\n";
    m_http.setResponse("/cut-chunked.csv", TestHttpServer::chunked(lines, 240, 2400));
    // The sizes count the bytes of each chunk: "Ork;12\n" has 7 and "Goblin;7" has 8. Joined they
    // give the same body as /lf.csv.
    m_http.setResponse("/chunked.csv",
                       TestHttpServer::rawBytes(chunkedHead + "7\r\nOrk;12\n\r\n8\r\nGoblin;7\r\n0\r\n\r\n"));

    m_https.setResponse("/lf.csv", TestHttpServer::ok("Ork;12\nGoblin;7"));
    // The redirect leads to a list that m_http would serve and the flow would accept, so a failure
    // here comes from the step from https down to http. The address contains the port of m_http,
    // which therefore has to be listening already.
    m_https.setResponse("/down.csv", TestHttpServer::redirect(m_http.url(u"/lf.csv"_s).toLatin1()));
    m_otherHost.setResponse("/lf.csv", TestHttpServer::ok("Ork;12\nGoblin;7"));
}

void TestDownloadFlow::init()
{
    // The folder comes first, because the old list and the board file are written into it.
    m_folder = std::make_unique<TestFolder>();
    m_folder->makeWorkingFolders();
    m_folder->write(u"csv/Vitrack.csv"_s, OldList);
    writeBoard({});
    m_reloads = 0;
    // textsAreReadWhenShown changes these texts while it runs, so they are set again for every
    // test.
    m_question = u"Activate?"_s;
    m_empty = u"Empty!"_s;
    m_failure = u"Failed!"_s;
}

void TestDownloadFlow::cleanup()
{
    // The board file lies in the folder, so it is closed before the folder is dropped.
    m_board.close();
    m_folder.reset();
    // Checked here as well, so that a wait cursor left behind fails the tests that do not look for
    // it themselves.
    QVERIFY(!ui::isWaitCursorShown());
}

void TestDownloadFlow::writeBoard(const QString& extraLines)
{
    QByteArray board = "[Colors]\r\nBackground Player=7790271\r\n[CSV Reading Defaults]\r\n"
                       "HTTP URL NEW CSV LIST=http://127.0.0.1/list.csv\r\n";
    // These lines must come before the defaults to win over them: with "Zielzauber=8" the later
    // "Zielzauber=1" is ignored.
    for (const QString& line : extraLines.split(u'|', Qt::SkipEmptyParts))
        board += line.toUtf8() + "\r\n";
    // Unless said above (the first key counts), the board reads the name from the first column and every value
    // from the second, so that the short lists served here ("Ork;12") are bestiaries it takes.
    board += "Name=0\r\nLebenskraft=1\r\nAbwehr=1\r\nSchlagen=1\r\nSchiessen=1\r\nInitiative=1\r\nZauber=1\r\n"
             "Zielzauber=1\r\n";
    m_folder->write(u"ini/Board.ini"_s, board);
    // download() gets here a second time after init, so the board is opened anew to take in the
    // rewritten file.
    m_board.open(m_folder->filePath(u"ini/Board.ini"_s));
}

QString TestDownloadFlow::resolve(QString address) const
{
    // The closing percent sign keeps "%HTTP%" from matching inside "%HTTPS%", so the order of
    // these replacements does not matter. An address without placeholders comes back unchanged.
    address.replace(u"%HTTP%"_s, m_http.origin());
    address.replace(u"%HTTPS%"_s, m_https.origin());
    address.replace(u"%OTHER%"_s, m_otherHost.origin());
    address.replace(u"%CLOSED%"_s, u"http://127.0.0.1:%1"_s.arg(m_closedPort));
    address.replace(u"%HOSTPORT%"_s, u"127.0.0.1:%1"_s.arg(m_http.port()));
    return address;
}

int TestDownloadFlow::allRequests() const
{
    // A connection that ends in the TLS handshake adds nothing here, which is why the rows with a
    // refused certificate expect no request.
    return int(m_http.requests.size() + m_https.requests.size() + m_otherHost.requests.size());
}

appearance::DownloadFlowContext TestDownloadFlow::context(const QString& address)
{
    appearance::DownloadFlowContext c;
    c.address = resolve(address);
    c.boardFile = &m_board;
    // The texts are passed as functions reading the members, so a change made during the request
    // still reaches the dialog.
    c.activateQuestion = [this] { return m_question; };
    c.emptyListMessage = [this] { return m_empty; };
    c.failureMessage = [this] { return m_failure; };
    c.reload = [this] { ++m_reloads; };
    // Bounds the wait for a silent server. Tests that need another limit change it in their own
    // copy of the context.
    c.options.transferTimeoutMs = 3000;
    c.options.maxBytes = 4096;
    // By default the client trusts the certificate of m_https; download() replaces this with what
    // its row asks for.
    c.options.trustedCertificates = TestHttpServer::clientTrusting(u"loopback"_s);
    // The fake keeps real progress windows out of the tests; progressDialogCancel sets this to
    // null to get the real one.
    c.makeProgress = [](QWidget*) { return std::make_unique<FakeProgress>(false); };
    return c;
}

// What one click shows, stores and reloads, for answers, errors and refusals; the board file never changes and
// the wait cursor is up while every message is shown and gone afterwards.
void TestDownloadFlow::download_data()
{
    // Every row streams ten values in the order of these columns, and a value of the wrong type
    // stops the test run.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("board"); // extra lines of section "CSV Reading Defaults", "|" between them
    QTest::addColumn<QString>("trust"); // certificate the client trusts; empty: the system's
    // "csv": folder csv with the old list; "nocsv"; "folder" at the file; "subfolder": also an old list in
    // csv/Bestiarien/Orks.csv; "subfile": a file at csv/Sub
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("answer");
    // QFETCH and addColumn need the metatype declared at the top for this type.
    QTest::addColumn<DownloadOutcome>("outcome");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("target"); // file written, relative; empty: nothing written
    QTest::addColumn<QByteArray>("stored");
    // Whether at least one server received a request, which separates refusals before sending from
    // those made on the answer.
    QTest::addColumn<bool>("requested");

    const QStringList question{u"confirm:Activate?"_s};
    const QStringList empty{u"message:Empty!"_s};
    const QStringList failure{u"message:Failed!"_s};
    const QString loopback = u"loopback"_s;
    const QString csv = u"csv"_s;
    const QString vitrack = u"csv/Vitrack.csv"_s;
    const QByteArray lfStored = "Ork;12\r\nGoblin;7\r\n";
    const QByteArray crlf = "Name;HP\r\nOrk;12\r\n";
    using D = DownloadOutcome;

    QTest::newRow("LF list stored with CR LF, No") << u"%HTTP%/lf.csv"_s << QString() << loopback << csv << false
                                                   << D::Stored << question << vitrack << lfStored << true;
    QTest::newRow("CR LF list stored byte for byte, Yes reloads")
        << u"%HTTP%/crlf.csv"_s << QString() << loopback << csv << true << D::Activated << question << vitrack << crlf
        << true;
    // The queued answer is Yes here, yet no question is expected: an empty list is reported
    // without offering to activate it.
    QTest::newRow("three blank lines") << u"%HTTP%/blank.csv"_s << QString() << loopback << csv << true << D::EmptyList
                                       << empty << QString() << QByteArray() << true;
    QTest::newRow("empty body") << u"%HTTP%/empty.csv"_s << QString() << loopback << csv << true << D::EmptyList
                                << empty << QString() << QByteArray() << true;
    QTest::newRow("404 with a body") << u"%HTTP%/missing.csv"_s << QString() << loopback << csv << true << D::Failed
                                     << failure << QString() << QByteArray() << true;
    QTest::newRow("500 with a body") << u"%HTTP%/error.csv"_s << QString() << loopback << csv << true << D::Failed
                                     << failure << QString() << QByteArray() << true;
    QTest::newRow("redirect followed") << u"%HTTP%/moved.csv"_s << QString() << loopback << csv << false << D::Stored
                                       << question << vitrack << crlf << true;
    QTest::newRow("redirect loop") << u"%HTTP%/loop.csv"_s << QString() << loopback << csv << true << D::Failed
                                   << failure << QString() << QByteArray() << true;
    QTest::newRow("https trusted") << u"%HTTPS%/lf.csv"_s << QString() << loopback << csv << false << D::Stored
                                   << question << vitrack << lfStored << true;
    // Expects the same result as the row before, so the key must make no difference to an https
    // address.
    QTest::newRow("https trusted, Use https set") << u"%HTTPS%/lf.csv"_s << u"Use https=1"_s << loopback << csv << false
                                                  << D::Stored << question << vitrack << lfStored << true;
    QTest::newRow("https untrusted certificate") << u"%HTTPS%/lf.csv"_s << QString() << QString() << csv << true
                                                 << D::Failed << failure << QString() << QByteArray() << false;
    // The client trusts this very certificate, so the refusal must come from the host name in it
    // and not from an unknown issuer.
    QTest::newRow("https certificate of another host")
        << u"%OTHER%/lf.csv"_s << QString() << u"other-host"_s << csv << true << D::Failed << failure << QString()
        << QByteArray() << false;
    // A request is expected because the first https answer, the redirect itself, does arrive.
    QTest::newRow("https redirect to http refused") << u"%HTTPS%/down.csv"_s << QString() << loopback << csv << true
                                                    << D::Failed << failure << QString() << QByteArray() << true;
    QTest::newRow("closed port") << u"%CLOSED%/lf.csv"_s << QString() << loopback << csv << true << D::Failed << failure
                                 << QString() << QByteArray() << false;
    QTest::newRow("ftp address") << u"ftp://127.0.0.1/lf.csv"_s << QString() << loopback << csv << true << D::Failed
                                 << failure << QString() << QByteArray() << false;
    QTest::newRow("address without scheme") << u"%HOSTPORT%/lf.csv"_s << QString() << loopback << csv << true
                                            << D::Failed << failure << QString() << QByteArray() << false;
    QTest::newRow("empty address") << QString() << QString() << loopback << csv << true << D::Failed << failure
                                   << QString() << QByteArray() << false;
    // The request goes out although the list has nowhere to go, and the folder csv is not created
    // for it.
    QTest::newRow("folder csv missing") << u"%HTTP%/lf.csv"_s << QString() << loopback << u"nocsv"_s << true
                                        << D::Failed << failure << QString() << QByteArray() << true;
    // The folder holds keep.txt, so it cannot simply be replaced by a file; that file has to
    // survive too.
    QTest::newRow("a folder stands at the bestiary file")
        << u"%HTTP%/lf.csv"_s << QString() << loopback << u"folder"_s << true << D::Failed << failure << QString()
        << QByteArray() << true;
    // An empty value counts as a name that cannot be used; it does not fall back to
    // csv/Vitrack.csv.
    QTest::newRow("CSV Filename present but empty")
        << u"%HTTP%/lf.csv"_s << u"CSV Filename="_s << loopback << csv << true << D::Failed << failure << QString()
        << QByteArray() << true;
    QTest::newRow("CSV Filename leading out of csv")
        << u"%HTTP%/lf.csv"_s << u"CSV Filename=../Vitrack.csv"_s << loopback << csv << true << D::Failed << failure
        << QString() << QByteArray() << true;
    // The name is taken relative to csv, so the list lands in csv/ini/Board.ini and the real
    // ini/Board.ini keeps its bytes.
    QTest::newRow("CSV Filename naming another folder lands below csv")
        << u"%HTTP%/lf.csv"_s << u"CSV Filename=ini/Board.ini"_s << loopback << csv << false << D::Stored << question
        << u"csv/ini/Board.ini"_s << lfStored << true;
    QTest::newRow("CSV Filename in a new subfolder")
        << u"%HTTP%/lf.csv"_s << u"CSV Filename=Sub/New.csv"_s << loopback << csv << true << D::Activated << question
        << u"csv/Sub/New.csv"_s << lfStored << true;
    // The backslash separates folders here, so the old list in csv/Bestiarien is replaced and no
    // file with a backslash in its name appears.
    QTest::newRow("CSV Filename in a subfolder, backslash")
        << u"%HTTP%/lf.csv"_s << u"CSV Filename=Bestiarien\\Orks.csv"_s << loopback << u"subfolder"_s << false
        << D::Stored << question << u"csv/Bestiarien/Orks.csv"_s << lfStored << true;
    // The control character is dropped from the end of the name, so the ordinary bestiary file is
    // written.
    QTest::newRow("CSV Filename with a control character after it")
        << u"%HTTP%/lf.csv"_s << u"CSV Filename=Vitrack.csv\x01"_s << loopback << csv << false << D::Stored << question
        << vitrack << lfStored << true;
    QTest::newRow("a file stands at the subfolder")
        << u"%HTTP%/lf.csv"_s << u"CSV Filename=Sub/New.csv"_s << loopback << u"subfile"_s << true << D::Failed
        << failure << QString() << QByteArray() << true;
    // A missing subfolder is created only below an existing csv; here neither csv nor csv/Sub may
    // appear.
    QTest::newRow("folder csv missing, subfolder named")
        << u"%HTTP%/lf.csv"_s << u"CSV Filename=Sub/New.csv"_s << loopback << u"nocsv"_s << true << D::Failed << failure
        << QString() << QByteArray() << true;
    QTest::newRow("CSV Filename with a drive")
        << u"%HTTP%/lf.csv"_s << u"CSV Filename=C:\\Vitrack.csv"_s << loopback << csv << true << D::Failed << failure
        << QString() << QByteArray() << true;
    QTest::newRow("chunk size no number") << u"%HTTP%/bad-chunk.csv"_s << QString() << loopback << csv << true
                                          << D::Failed << failure << QString() << QByteArray() << true;
    // The announced length agrees with the bytes sent, so the damage can be noticed only when the
    // body is unpacked.
    QTest::newRow("gzip body cut in half, length matching")
        << u"%HTTP%/cut-gzip.csv"_s << QString() << loopback << csv << true << D::Failed << failure << QString()
        << QByteArray() << true;
    QTest::newRow("chunk size no number after 100 of 300 lines")
        << u"%HTTP%/cut-chunked.csv"_s << QString() << loopback << csv << true << D::Failed << failure << QString()
        << QByteArray() << true;
    QTest::newRow("gzip list") << u"%HTTP%/gzip.csv"_s << QString() << loopback << csv << false << D::Stored << question
                               << vitrack << lfStored << true;
    QTest::newRow("chunked list") << u"%HTTP%/chunked.csv"_s << QString() << loopback << csv << false << D::Stored
                                  << question << vitrack << lfStored << true;
    QTest::newRow("CSV Filename absolute") << u"%HTTP%/lf.csv"_s << u"CSV Filename=/tmp/Vitrack.csv"_s << loopback
                                           << csv << true << D::Failed << failure << QString() << QByteArray() << true;
    // The old csv/Vitrack.csv stays beside the new file, since the expected folder differs just by
    // the added list.
    QTest::newRow("CSV Filename of another list")
        << u"%HTTP%/lf.csv"_s << u"CSV Filename=Neue Liste.csv"_s << loopback << csv << true << D::Activated << question
        << u"csv/Neue Liste.csv"_s << lfStored << true;
    QTest::newRow("HTML page with status 200") << u"%HTTP%/login.csv"_s << QString() << loopback << csv << false
                                               << D::Failed << failure << QString() << QByteArray() << true;
    QTest::newRow("XHTML page with status 200") << u"%HTTP%/portal.csv"_s << QString() << loopback << csv << false
                                                << D::Failed << failure << QString() << QByteArray() << true;
    QTest::newRow("text without a row the board takes")
        << u"%HTTP%/no-rows.csv"_s << QString() << loopback << csv << false << D::Failed << failure << QString()
        << QByteArray() << true;
    QTest::newRow("comment and head line only") << u"%HTTP%/comments.csv"_s << QString() << loopback << csv << false
                                                << D::Failed << failure << QString() << QByteArray() << true;
    // Column 8 needs nine cells and "Ork;12" has two, so a list that other rows accept has no
    // usable row for this board.
    QTest::newRow("rows of too few cells for the board's columns")
        << u"%HTTP%/lf.csv"_s << u"Zielzauber=8"_s << loopback << csv << false << D::Failed << failure << QString()
        << QByteArray() << true;
    QTest::newRow("list sent as text/csv") << u"%HTTP%/typed.csv"_s << QString() << loopback << csv << false
                                           << D::Stored << question << vitrack << lfStored << true;
    // download() shortens the timeout to 300 ms for this row, going by "stall" in its address.
    QTest::newRow("stalled server times out") << u"%HTTP%/stall.csv"_s << QString() << loopback << csv << true
                                              << D::Failed << failure << QString() << QByteArray() << true;
    QTest::newRow("body over the limit") << u"%HTTP%/big.csv"_s << QString() << loopback << csv << true << D::Failed
                                         << failure << QString() << QByteArray() << true;
}

void TestDownloadFlow::download()
{
    QFETCH(QString, address);
    QFETCH(QString, board);
    QFETCH(QString, trust);
    QFETCH(QString, layout);
    QFETCH(bool, answer);
    QFETCH(DownloadOutcome, outcome);
    QFETCH(QStringList, shown);
    QFETCH(QString, target);
    QFETCH(QByteArray, stored);
    QFETCH(bool, requested);

    writeBoard(board);
    if (layout == u"nocsv") {
        QVERIFY(QDir(m_folder->filePath(u"csv"_s)).removeRecursively());
    } else if (layout == u"folder") {
        // The file has to go first, because a folder cannot be made under a name that a file
        // holds.
        QVERIFY(QFile::remove(m_folder->filePath(u"csv/Vitrack.csv"_s)));
        m_folder->write(u"csv/Vitrack.csv/keep.txt"_s, "keep");
    } else if (layout == u"subfolder") {
        m_folder->write(u"csv/Bestiarien/Orks.csv"_s, OldList);
    } else if (layout == u"subfile") {
        m_folder->write(u"csv/Sub"_s, "a file");
    }
    // Taken after the layout is prepared, so that the preparation does not count as a change made
    // by the flow.
    const QMap<QString, QByteArray> before = snapshot(m_folder->path());
    const int requestsBefore = allRequests();

    FakeDialogs dialogs;
    // Queued for every row, even where no question is expected; a question that should not appear
    // then shows up in the list of dialogs.
    dialogs.answers.enqueue(answer);
    appearance::DownloadFlowContext c = context(address);
    if (address.contains(u"stall"_s))
        c.options.transferTimeoutMs = 300;
    // Removes the default from context(), so that a row with an empty trust column really runs
    // with the system's certificates.
    c.options.trustedCertificates.reset();
    if (!trust.isEmpty())
        c.options.trustedCertificates = TestHttpServer::clientTrusting(trust);
    QCOMPARE(appearance::runBestiaryDownload(c), outcome);

    QStringList seen;
    for (const FakeDialogs::Shown& s : std::as_const(dialogs.shown)) {
        // Kind and text are joined, for example "confirm:Activate?", so one comparison covers
        // which dialogs came, in what order and with what words.
        seen.append(s.kind + u':' + s.text);
        QVERIFY2(s.waitCursorShown, qPrintable(s.kind));
    }
    QCOMPARE(seen, shown);
    QVERIFY(!ui::isWaitCursorShown());
    // A reload belongs to Yes alone: Stored, EmptyList and Failed must leave the counter at 0.
    QCOMPARE(m_reloads, outcome == DownloadOutcome::Activated ? 1 : 0);
    QCOMPARE(allRequests() > requestsBefore, requested);

    QMap<QString, QByteArray> expected = before;
    // For csv/Sub/New.csv the loop below adds csv/Sub as a folder and stops at "csv", which has no
    // slash left and must have existed before. With an empty target the folder has to be exactly
    // as it was.
    if (!target.isEmpty()) {
        expected.insert(target, stored);
        // Folders made on the way to the target.
        for (QString folder = target.section(u'/', 0, -2); folder.contains(u'/'); folder = folder.section(u'/', 0, -2))
            expected.insert(folder, expected.value(folder, "<folder>"));
    }
    QCOMPARE(snapshot(m_folder->path()), expected);
}

// Cancel in the progress indicator stops the download: nothing shown, nothing written.
void TestDownloadFlow::cancelLeavesEverything()
{
    const QMap<QString, QByteArray> before = snapshot(m_folder->path());
    FakeDialogs dialogs;
    appearance::DownloadFlowContext c = context(u"%HTTP%/partial.csv"_s);
    // A full minute keeps the timeout from ending the stalled transfer first, which would give
    // Failed instead of Cancelled.
    c.options.transferTimeoutMs = 60'000;
    // A short delay makes the flow start the indicator soon, and with this fake the start is what
    // cancels.
    c.options.progressDelayMs = 10;
    c.makeProgress = [](QWidget*) { return std::make_unique<FakeProgress>(true); };
    QCOMPARE(appearance::runBestiaryDownload(c), DownloadOutcome::Cancelled);
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(m_reloads, 0);
    QCOMPARE(snapshot(m_folder->path()), before);
}

// The real progress dialog appears for a slow transfer and its Cancel button stops it.
void TestDownloadFlow::progressDialogCancel()
{
    const QMap<QString, QByteArray> before = snapshot(m_folder->path());
    FakeDialogs dialogs;
    appearance::DownloadFlowContext c = context(u"%HTTP%/partial.csv"_s);
    c.options.transferTimeoutMs = 60'000;
    c.options.progressDelayMs = 10;
    // Without a factory the flow shows its own QProgressDialog, the one the timer below looks for.
    c.makeProgress = nullptr;
    bool clicked = false;
    // runBestiaryDownload does not return until the download is over, so the click has to come
    // from a timer that fires while the flow handles events.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(window);
            // The server stops after 100 bytes, so a label starting with "100 " shows that the
            // received amount has reached the dialog. Until then the poll tries again every 10 ms.
            if (!progress || !progress->isVisible() || !progress->labelText().startsWith(u"100 "_s))
                continue;
            if (auto* cancel = progress->findChild<QPushButton*>()) {
                clicked = true;
                // Stopped before the click, so that the poll cannot fire again while the click is
                // being handled.
                poll.stop();
                QTest::mouseClick(cancel, Qt::LeftButton);
                return;
            }
        }
    });
    poll.start();
    QCOMPARE(appearance::runBestiaryDownload(c), DownloadOutcome::Cancelled);
    // Shows that the Cancelled outcome came from the button and not from some other end of the
    // transfer.
    QVERIFY(clicked);
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(snapshot(m_folder->path()), before);
    // The flow must have destroyed its dialog by the time it returns; a merely hidden one would
    // still be found here.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        QVERIFY(!qobject_cast<QProgressDialog*>(window));
}

// A reload that fails after Yes shows the failure message; the new list stays stored.
void TestDownloadFlow::reloadFailureIsReported()
{
    FakeDialogs dialogs;
    dialogs.answers.enqueue(true);
    appearance::DownloadFlowContext c = context(u"%HTTP%/crlf.csv"_s);
    // The exception must not leave the flow: it is expected to become the failure message and the
    // outcome Failed.
    c.reload = [] { throw storage::IoError(u"cannot read"_s); };
    QCOMPARE(appearance::runBestiaryDownload(c), DownloadOutcome::Failed);
    QCOMPARE(dialogs.texts(u"confirm"_s), QStringList{u"Activate?"_s});
    QCOMPARE(dialogs.texts(u"message"_s), QStringList{u"Failed!"_s});
    QCOMPARE(m_folder->read(u"csv/Vitrack.csv"_s), QByteArray("Name;HP\r\nOrk;12\r\n"));
}

// A download that cannot be written because the disk is full is a failed download: the old list stays whole
// and nobody is asked to activate a list that was never stored.
void TestDownloadFlow::fullDiskIsAFailedDownload()
{
    const QMap<QString, QByteArray> before = snapshot(m_folder->path());
    // Every write made through this function now fails the way a full disk does, with -1 and
    // ENOSPC, so no disk has to be filled.
    storage::setWriteFunctionForTests([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    // A failing QCOMPARE returns from the test early, so a guard puts the normal function back;
    // otherwise later tests could not write either.
    const auto restore = qScopeGuard([] { storage::setWriteFunctionForTests(nullptr); });
    FakeDialogs dialogs;
    // Yes is ready, so a question asked by mistake would lead on to a reload and be caught by the
    // checks below.
    dialogs.answers.enqueue(true);
    QCOMPARE(appearance::runBestiaryDownload(context(u"%HTTP%/crlf.csv"_s)), DownloadOutcome::Failed);
    QCOMPARE(dialogs.texts(u"confirm"_s), QStringList());
    QCOMPARE(dialogs.texts(u"message"_s), QStringList{u"Failed!"_s});
    QCOMPARE(m_reloads, 0);
    QCOMPARE(snapshot(m_folder->path()), before);
}

// Message texts are read when they are shown, not when the click starts.
void TestDownloadFlow::textsAreReadWhenShown()
{
    FakeDialogs dialogs;
    // Runs when the request reaches the server, which is after the click has started and before
    // any message is shown.
    m_http.onRequest = [this](const QByteArray&) {
        m_question = u"Neue Liste aktivieren?"_s;
        m_failure = u"Fehler!"_s;
    };
    // One answer is enough for two downloads, because the 404 answer leads to a message and not to
    // a question.
    dialogs.answers.enqueue(false);
    QCOMPARE(appearance::runBestiaryDownload(context(u"%HTTP%/lf.csv"_s)), DownloadOutcome::Stored);
    // Changes the failure text again, so "Fehler!" from the first download must not appear: the
    // second one reads the text afresh.
    m_http.onRequest = [this](const QByteArray&) { m_failure = u"Nicht gefunden!"_s; };
    QCOMPARE(appearance::runBestiaryDownload(context(u"%HTTP%/missing.csv"_s)), DownloadOutcome::Failed);
    // The server outlives this test, so the callback is removed before other tests send requests.
    m_http.onRequest = nullptr;
    QCOMPARE(dialogs.texts(u"confirm"_s), QStringList{u"Neue Liste aktivieren?"_s});
    QCOMPARE(dialogs.texts(u"message"_s), QStringList{u"Nicht gefunden!"_s});
}

// While the request runs, a click on a window that was open before does nothing, so the board and the setup
// window cannot be used meanwhile.
void TestDownloadFlow::otherWindowsTakeNoInput()
{
    // A window of its own, opened before the flow starts, in place of the board and setup windows.
    QPushButton button(u"Download"_s);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, this, [&] { ++clicks; });
    // Through the window, as the window system delivers a click.
    const auto click = [&] { QTest::mouseClick(button.windowHandle(), Qt::LeftButton, {}, button.rect().center()); };
    m_http.onRequest = [&](const QByteArray&) { click(); };
    FakeDialogs dialogs;
    QCOMPARE(appearance::runBestiaryDownload(context(u"%HTTP%/lf.csv"_s)), DownloadOutcome::Stored);
    // The callback refers to local variables of this test and must not remain on the shared
    // server.
    m_http.onRequest = nullptr;
    QCOMPARE(clicks, 0);
    // The same click counts once the flow is over. This shows that input is released again and
    // that the click would have worked before.
    click();
    QCOMPARE(clicks, 1);
}

// Without the download module the user is told which file is missing; nothing is sent, shown or written beside
// that, and the wait cursor goes.
void TestDownloadFlow::missingModuleLeavesEverything()
{
    const QMap<QString, QByteArray> before = snapshot(m_folder->path());
    const QString missing = m_folder->filePath(u"vitrack-download.so"_s);
    QFile::remove(missing);
    // From here on the flow looks for its module at a path inside the test folder where no file
    // exists.
    appearance::downloadModule::setPath(missing);
    // Puts the built module back even if a check fails and returns early, since the path outlasts
    // this test.
    const auto restore = qScopeGuard([] { useBuiltDownloadModule(); });
    const int requestsBefore = allRequests();
    FakeDialogs dialogs;
    dialogs.answers.enqueue(true);
    QCOMPARE(appearance::runBestiaryDownload(context(u"%HTTP%/crlf.csv"_s)), DownloadOutcome::NoModule);
    QCOMPARE(dialogs.texts(u"message"_s),
             QStringList{u"The download cannot start: its program file \"%1\" is missing or cannot be loaded. "
                         "Installing Vitrack again brings it back."_s.arg(missing)});
    // The first dialog must be this message, shown with the wait cursor up as in the other
    // failures.
    QVERIFY(dialogs.shown.constFirst().waitCursorShown);
    QCOMPARE(dialogs.texts(u"confirm"_s), QStringList());
    QCOMPARE(allRequests(), requestsBefore);
    QCOMPARE(m_reloads, 0);
    QCOMPARE(snapshot(m_folder->path()), before);
}

// Supplies the main function with an application object, which the widgets here need. The moc file
// is included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestDownloadFlow)
#include "tst_downloadflow.moc"
