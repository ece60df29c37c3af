// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/download/HttpResponseReader.h"

#include <QTest>

using appearance::HttpResponseReader;
using State = HttpResponseReader::State;

// QVariant carries the enum from the State column into QFETCH, which is what this declaration
// provides for. The macro has to stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(HttpResponseReader::State)

namespace {

// Stops after the status line, so a row can append its own header fields and must supply the empty
// line that ends the head.
const QByteArray Ok = "HTTP/1.1 200 OK\r\n";
// Already holds the empty line that ends the head, so the next byte appended is the first of a
// chunk size.
const QByteArray Chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

} // namespace

// Feeds literal HTTP responses to a reader and checks where it ends up: state, status, error and
// body. One table-driven test covers framing and failures, replaying each row in pieces of several
// sizes; the other tests use single responses to check leftover bytes, progress and header lookup.
// Every reader is built on the spot, so the tests share no state and can run in any order.
class TestHttpResponseReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with read() by the _data suffix and runs read() once for each row added
    // here.
    void read_data();
    void read();
    void bytesAfterTheEndAreIgnored();
    void lengthAndProgress();
    void headerLookup();
};

// A response is complete only when its framing says it arrived whole: its length, its last chunk and the empty
// line after the trailers, or the close of a body without either; anything cut, malformed or over the limit
// fails. The answer is the same however the bytes are split as they arrive.
void TestHttpResponseReader::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("closes"); // the connection closes after the bytes
    // The reader's body limit. Every row uses 100, so 101 bytes is the smallest body that is too
    // large.
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<State>("state");
    // Stays 0 when no status line was accepted. A failure further on keeps the status already
    // read, so most failed rows still expect 200.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    // Only fills the column: read() skips the body comparison when the expected state is Failed.
    const QByteArray cut; // a failed read keeps no body worth checking
    QTest::newRow("length, whole") << Ok + "Content-Length: 7\r\n\r\nOrk;12\n"
                                   << false << 100 << State::Complete << 200 << QByteArray("Ork;12\n");
    // Nine bytes are announced and seven arrive. Without a close that is not a failure, and the
    // seven are already readable.
    QTest::newRow("length, still coming") << Ok + "Content-Length: 9\r\n\r\nOrk;12\n"
                                          << false << 100 << State::Body << 200 << QByteArray("Ork;12\n");
    QTest::newRow("length, closed short") << Ok + "Content-Length: 9\r\n\r\nOrk;12\n"
                                          << true << 100 << State::Failed << 200 << cut;
    QTest::newRow("length zero") << Ok + "Content-Length: 0\r\n\r\n"
                                 << false << 100 << State::Complete << 200 << QByteArray();
    // Repeats count as one length when all values agree, both within one comma-separated field and
    // across fields.
    QTest::newRow("length given twice alike") << Ok + "Content-Length: 3, 3\r\nContent-Length: 3\r\n\r\nabc" << false
                                              << 100 << State::Complete << 200 << QByteArray("abc");
    QTest::newRow("lengths that differ") << Ok + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd" << false << 100
                                         << State::Failed << 200 << cut;
    QTest::newRow("length not a number") << Ok + "Content-Length: -3\r\n\r\nabc" << false << 100 << State::Failed << 200
                                         << cut;
    // No body byte follows, so the announced length alone must cause the failure.
    QTest::newRow("length over the limit") << Ok + "Content-Length: 101\r\n\r\n"
                                           << false << 100 << State::Failed << 200 << cut;
    QTest::newRow("until the close") << Ok + "\r\nOrk;12\n"
                                     << true << 100 << State::Complete << 200 << QByteArray("Ork;12\n");
    QTest::newRow("until the close, still open") << Ok + "\r\nOrk;12\n"
                                                 << false << 100 << State::Body << 200 << QByteArray("Ork;12\n");
    // Nothing announces the size here, so the limit has to be applied to the bytes as they gather,
    // without waiting for the close.
    QTest::newRow("until the close, over the limit")
        << Ok + "\r\n" + QByteArray(101, 'x') << false << 100 << State::Failed << 200 << cut;
    QTest::newRow("HTTP/1.0, LF line ends") << QByteArray("HTTP/1.0 200 OK\nContent-Length: 2\n\nab") << false << 100
                                            << State::Complete << 200 << QByteArray("ab");
    QTest::newRow("status without reason") << QByteArray("HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n") << false << 100
                                           << State::Complete << 404 << QByteArray();
    // The two 1xx heads are passed over, and status and body come from the 200 that follows.
    QTest::newRow("interim answers first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n") + Ok +
               "Content-Length: 2\r\n\r\nab"
        << false << 100 << State::Complete << 200 << QByteArray("ab");
    // A 204 has no body, so it completes at the end of its head. Treated like other heads without
    // a length, it would stay in Body until the close.
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << 100 << State::Complete
                                << 204 << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("Ork;12\nGoblin;7\n") << true << 100 << State::Failed << 0 << cut;
    QTest::newRow("HTTP/2 status line") << QByteArray("HTTP/2 200\r\n\r\n") << true << 100 << State::Failed << 0 << cut;
    QTest::newRow("closed before any answer") << QByteArray() << true << 100 << State::Failed << 0 << cut;
    // The status line was read before the close, hence 200 although the head never ended.
    QTest::newRow("closed within the head") << Ok + "Content-Length: 2\r\n"
                                            << true << 100 << State::Failed << 200 << cut;
    // The field never reaches a line end, so the limit must also hold for an unfinished line.
    QTest::newRow("head too long") << Ok + "X: " + QByteArray(HttpResponseReader::MaxHeadBytes, 'x') << false << 100
                                   << State::Failed << 200 << cut;

    QTest::newRow("chunked") << Chunked + "7\r\nOrk;12\n\r\n8\r\nGoblin;7\r\n0\r\n\r\n"
                             << false << 100 << State::Complete << 200 << QByteArray("Ork;12\nGoblin;7");
    // Hexadecimal 1A is 26, matching the 26 bytes of data. A size of 00 is as good a last chunk as
    // 0, and the trailer line does not enter the body.
    QTest::newRow("chunked, hex sizes, extensions, trailers")
        << Chunked + "1A ; name=value\r\n" + QByteArray(26, 'a') + "\r\n00\r\nExpires: never\r\n\r\n"
        << false << 100 << State::Complete << 200 << QByteArray(26, 'a');
    QTest::newRow("chunked, LF line ends") << QByteArray("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\nab\n0\n\n")
                                           << false << 100 << State::Complete << 200 << QByteArray("ab");
    QTest::newRow("chunked without data") << Chunked + "0\r\n\r\n"
                                          << false << 100 << State::Complete << 200 << QByteArray();
    // Obeying the length of 1 would give a one-byte body; the chunk delivers two.
    QTest::newRow("chunked wins over a length") << Ok + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                        "2\r\nab\r\n0\r\n\r\n"
                                                << false << 100 << State::Complete << 200 << QByteArray("ab");
    QTest::newRow("chunk size not hexadecimal") << Chunked + "7\r\nOrk;12\n\r\nzz\r\nGoblin;7\r\n0\r\n\r\n"
                                                << false << 100 << State::Failed << 200 << cut;
    QTest::newRow("chunk size empty") << Chunked + "\r\nab\r\n0\r\n\r\n" << false << 100 << State::Failed << 200 << cut;
    // Common number parsers accept a leading plus, so the digits need a check of their own.
    QTest::newRow("chunk size with a sign") << Chunked + "+2\r\nab\r\n0\r\n\r\n"
                                            << false << 100 << State::Failed << 200 << cut;
    QTest::newRow("chunk size followed by other text") << Chunked + "2 x\r\nab\r\n0\r\n\r\n"
                                                       << false << 100 << State::Failed << 200 << cut;
    QTest::newRow("chunk longer than its size") << Chunked + "2\r\nabc\r\n0\r\n\r\n"
                                                << false << 100 << State::Failed << 200 << cut;
    // The stray byte is a digit, so that no later line can make the response fail in its place.
    QTest::newRow("chunk data, a stray byte and a bare LF") << Chunked + "2\r\nab0\n0\r\n\r\n"
                                                            << false << 100 << State::Failed << 200 << cut;
    // Two bytes over the limit and no line end, so the reader must fail while still waiting for
    // one.
    QTest::newRow("chunk size line too long") << Chunked + "2;" + QByteArray(HttpResponseReader::MaxChunkLineBytes, 'x')
                                              << false << 100 << State::Failed << 200 << cut;
    // Hexadecimal 65 is 101, one over the limit, and the size line is enough to fail.
    QTest::newRow("chunk over the limit") << Chunked + "65\r\n" << false << 100 << State::Failed << 200 << cut;
    // 24 hexadecimal digits are 96 bits, more than a 64-bit integer holds. The size must fail, not
    // wrap round to a small number.
    QTest::newRow("chunk size beyond any number") << Chunked + "FFFFFFFFFFFFFFFFFFFFFFFF\r\n"
                                                  << false << 100 << State::Failed << 200 << cut;
    // Hexadecimal 32 and 33 are 50 and 51: each fits alone, but together they make 101. The second
    // size line fails before its data comes.
    QTest::newRow("chunks adding up over the limit") << Chunked + "32\r\n" + QByteArray(50, 'a') + "\r\n33\r\n"
                                                     << false << 100 << State::Failed << 200 << cut;
    QTest::newRow("chunked, closed within a chunk")
        << Chunked + "7\r\nOrk;" << true << 100 << State::Failed << 200 << cut;
    QTest::newRow("chunked, closed before the last chunk") << Chunked + "7\r\nOrk;12\n\r\n"
                                                           << true << 100 << State::Failed << 200 << cut;
    // The size 0 has arrived but not the empty line after it, so the close comes too early. The
    // row after next sends the same bytes without a close and expects Body.
    QTest::newRow("chunked, closed after the last chunk's size") << Chunked + "7\r\nOrk;12\n\r\n0\r\n"
                                                                 << true << 100 << State::Failed << 200 << cut;
    QTest::newRow("chunked, last chunk still coming") << Chunked + "7\r\nOrk;12\n\r\n0\r\n"
                                                      << false << 100 << State::Body << 200 << QByteArray("Ork;12\n");
    QTest::newRow("other transfer coding") << Ok + "Transfer-Encoding: gzip, chunked\r\n\r\n"
                                           << false << 100 << State::Failed << 200 << cut;
    // Identity means no coding, so the length frames the body as usual.
    QTest::newRow("transfer coding identity") << Ok + "Transfer-Encoding: identity\r\nContent-Length: 2\r\n\r\nab"
                                              << false << 100 << State::Complete << 200 << QByteArray("ab");
}

void TestHttpResponseReader::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, closes);
    QFETCH(int, maxBytes);
    QFETCH(State, state);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    // Single bytes split every CR from its LF; the last size is larger than the input and delivers
    // it in one call.
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(5), bytes.size() + 1}) {
        HttpResponseReader reader(maxBytes);
        // Feeding goes on after an early end or failure, so later pieces must not change either
        // state. The last piece is cut to what remains: 7 bytes in pieces of 5 go as 5 and 2.
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        if (closes)
            reader.endOfStream();
        QCOMPARE(reader.state(), state);
        QCOMPARE(reader.status(), status);
        // An error text is present exactly when the read failed.
        QCOMPARE(reader.error().isEmpty(), state != State::Failed);
        if (state != State::Failed)
            QCOMPARE(reader.body(), body);
    }
}

// What follows a complete response on the connection is not part of it.
void TestHttpResponseReader::bytesAfterTheEndAreIgnored()
{
    HttpResponseReader reader(100);
    // The end of the body and the start of another response share one call, so the reader must
    // stop in the middle of its input.
    reader.feed(Ok + "Content-Length: 2\r\n\r\nabHTTP/1.1 500 Oops\r\n\r\n");
    reader.feed("more");
    // A close after completion must not turn the result into a failure.
    reader.endOfStream();
    QCOMPARE(reader.state(), State::Complete);
    QCOMPARE(reader.status(), 200);
    QCOMPARE(reader.body(), QByteArray("ab"));
}

// The announced length is known from the head on, and the body grows as its bytes come; a chunked body has none.
void TestHttpResponseReader::lengthAndProgress()
{
    HttpResponseReader length(100);
    // Before the head is read, -1 stands for an unknown length.
    QCOMPARE(length.contentLength(), -1);
    length.feed(Ok + "Content-Length: 10\r\n\r\nabc");
    QVERIFY(length.headRead());
    QCOMPARE(length.framing(), HttpResponseReader::Framing::Length);
    QCOMPARE(length.contentLength(), 10);
    QCOMPARE(length.body().size(), 3);

    HttpResponseReader chunked(100);
    // The chunk's data can be read at once, although no last chunk has come.
    chunked.feed(Chunked + "3\r\nabc\r\n");
    QCOMPARE(chunked.framing(), HttpResponseReader::Framing::Chunked);
    QCOMPARE(chunked.contentLength(), -1);
    QCOMPARE(chunked.body(), QByteArray("abc"));
}

// Header fields are found by name without regard to case, trimmed, the first of a name counting; a field folded
// onto a further line keeps its continuation, and a line that is no field is passed over.
void TestHttpResponseReader::headerLookup()
{
    HttpResponseReader reader(100);
    // The two spellings of Location are one name to the lookup, so the first value wins.
    reader.feed(Ok + "location:  /next \r\nLocation: /other\r\nX-Long: one\r\n two\r\nno field here\r\n\r\n");
    QVERIFY(reader.headRead());
    QCOMPARE(reader.header("Location"), QByteArray("/next"));
    // The line break and indent of the folded line become a single space.
    QCOMPARE(reader.header("X-LONG"), QByteArray("one two"));
    // Null, not merely empty, marks a field that is absent.
    QVERIFY(reader.header("Content-Encoding").isNull());
}

// Runs without a GUI application. The moc include below is needed because the Q_OBJECT class is
// declared in a source file.
QTEST_GUILESS_MAIN(TestHttpResponseReader)
#include "tst_httpresponsereader.moc"
