// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/download/HttpResponseReader.h"

#include <algorithm>
#include <limits>

namespace appearance {

namespace {

// Turns the bytes of one HTTP/1 connection, cut into pieces of whatever size, into a status,
// header fields and a body. feed() runs a state machine: m_phase says what the next byte belongs
// to, and m_state whether more is wanted at all. Unfinished lines wait in m_line between calls,
// while body bytes go straight to m_body through appendBody(). The empty line after the final head
// leads to beginBody(), which picks the framing and with it the phases that follow. Once the
// connection closes, endOfStream() must be called, since a body without a length or chunks
// completes only there.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives 0 to 15 for a hexadecimal digit in either case, and -1 for anything else, which is how
// takeChunkSize() finds the end of the number.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A decimal length of digits only; -1 for anything else (a sign, blanks inside, more digits than any body has).
qint64 decimalLength(QByteArrayView text)
{
    // With at most 18 digits the value stays below 10^18, which fits a qint64, so the sum below
    // cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// A negative limit counts as 0, so that the room left, m_maxBodyBytes less the size of m_body,
// never starts below zero.
HttpResponseReader::HttpResponseReader(qint64 maxBodyBytes) : m_maxBodyBytes(std::max<qint64>(maxBodyBytes, 0)) {}

QByteArray HttpResponseReader::header(QByteArrayView name) const
{
    for (const auto& [field, value] : m_headers)
        if (QByteArrayView(field).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Every failure gets its text here. Status, headers and the body read so far are left as they are;
// only the unfinished line is dropped.
void HttpResponseReader::fail(const QString& error)
{
    m_state = State::Failed;
    m_error = error;
    m_line.clear();
}

void HttpResponseReader::failTooLarge()
{
    m_tooLarge = true;
    fail(QStringLiteral("The response is larger than %1 bytes").arg(m_maxBodyBytes));
}

// On false the caller must look at m_state: Failed means the line passed the limit, and the caller
// then gives the error its text through fail(); otherwise the data ran out and the part read waits
// in m_line for the next call. The limit counts a CR but not the LF.
bool HttpResponseReader::takeLine(QByteArrayView data, qsizetype& at, qsizetype limit)
{
    const qsizetype lf = data.indexOf('\n', at);
    const qsizetype end = lf < 0 ? data.size() : lf;
    if (m_line.size() + (end - at) > limit) {
        at = data.size();
        m_line.clear();
        m_state = State::Failed;
        return false;
    }
    m_line.append(data.sliced(at, end - at));
    if (lf < 0) {
        at = data.size();
        return false;
    }
    at = lf + 1;
    // The line end is CR LF; a bare LF is taken too, as every client does.
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    return true;
}

// Each pass of the loop takes at least one byte, because the data phases are entered only with a
// length or chunk size above 0 and left when nothing remains. One call may therefore go through
// several phases, from the status line to the last trailer.
void HttpResponseReader::feed(QByteArrayView data)
{
    qsizetype at = 0;
    while (at < data.size() && (m_state == State::Head || m_state == State::Body)) {
        switch (m_phase) {
        case Phase::StatusLine:
        case Phase::HeaderLines: {
            const qsizetype from = at;
            const bool whole = takeLine(data, at, MaxHeadBytes - m_headBytes);
            // Counted before the line is looked at, because takeHeaderLine() may set the count
            // back to 0 for the next head.
            m_headBytes += at - from;
            if (m_state == State::Failed) {
                fail(QStringLiteral("The response head is longer than %1 bytes").arg(MaxHeadBytes));
                return;
            }
            // The data is used up here, so the loop ends too and the phase stays for the next
            // call.
            if (!whole)
                break;
            if (m_phase == Phase::StatusLine)
                takeStatusLine();
            else
                takeHeaderLine();
            m_line.clear();
            break;
        }
        case Phase::LengthData: {
            // Takes no more than the body still lacks: with 100 bytes announced and 90 held, a
            // piece of 25 gives 10, and the other 15 are ignored because the state is then
            // Complete.
            const qsizetype n = qsizetype(std::min<qint64>(m_contentLength - m_body.size(), data.size() - at));
            appendBody(data.sliced(at, n));
            at += n;
            // The state is asked first because appendBody() may have failed, and a failure must
            // not turn into Complete.
            if (m_state == State::Body && m_body.size() == m_contentLength)
                m_state = State::Complete;
            break;
        }
        case Phase::UntilClose:
            appendBody(data.sliced(at));
            at = data.size();
            break;
        case Phase::ChunkSize:
            if (!takeLine(data, at, MaxChunkLineBytes)) {
                if (m_state == State::Failed)
                    fail(QStringLiteral("A chunk size line is longer than %1 bytes").arg(MaxChunkLineBytes));
                break;
            }
            takeChunkSize();
            m_line.clear();
            break;
        case Phase::ChunkData: {
            // A chunk may come in several pieces, and one piece may hold several chunks;
            // m_chunkLeft carries the rest over from call to call.
            const qsizetype n = qsizetype(std::min<qint64>(m_chunkLeft, data.size() - at));
            appendBody(data.sliced(at, n));
            at += n;
            m_chunkLeft -= n;
            if (m_chunkLeft == 0)
                m_phase = Phase::ChunkEnd;
            break;
        }
        case Phase::ChunkEnd:
            // Nothing but the line end may follow a chunk's data (a CR waits here for its LF).
            if (!takeLine(data, at, 1)) {
                if (m_state == State::Failed)
                    fail(QStringLiteral("A chunk is not followed by a line end"));
                break;
            }
            // A single stray character before the LF fits the limit of 1, so it is caught here.
            if (!m_line.isEmpty()) {
                fail(QStringLiteral("A chunk is not followed by a line end"));
                return;
            }
            m_phase = Phase::ChunkSize;
            break;
        case Phase::Trailers: {
            const qsizetype from = at;
            const bool whole = takeLine(data, at, MaxHeadBytes - m_headBytes);
            m_headBytes += at - from;
            if (m_state == State::Failed) {
                fail(QStringLiteral("The trailers are longer than %1 bytes").arg(MaxHeadBytes));
                return;
            }
            if (!whole)
                break;
            // The empty line after the trailers ends the body; trailer fields themselves are not used.
            if (m_line.isEmpty())
                m_state = State::Complete;
            m_line.clear();
            break;
        }
        }
    }
}

void HttpResponseReader::takeStatusLine()
{
    // "HTTP/1.x 200 OK": the version, a blank, three digits, and a reason that may be missing.
    const QByteArray& line = m_line;
    // The shortest line taken is "HTTP/1.1 200" with 12 characters. The size is tested first, so
    // that the fixed positions 7 to 11 exist when they are read.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigit(line.at(7)) || line.at(8) != ' ' ||
        !isDigit(line.at(9)) || !isDigit(line.at(10)) || !isDigit(line.at(11)) ||
        (line.size() > 12 && line.at(12) != ' ')) {
        fail(QStringLiteral("The answer is no HTTP/1 response"));
        return;
    }
    m_status = (line.at(9) - '0') * 100 + (line.at(10) - '0') * 10 + (line.at(11) - '0');
    // Fields of an interim answer are dropped here, so header() and beginBody() see those of the
    // latest head alone.
    m_headers.clear();
    m_phase = Phase::HeaderLines;
}

// The empty line ends the head, and the status decides what follows it. Other lines are stored in
// the order they came, duplicates included.
void HttpResponseReader::takeHeaderLine()
{
    if (m_line.isEmpty()) {
        // Must come before the test for interim answers, which would otherwise take 101 as one and
        // wait for a further HTTP head.
        if (m_status == 101) {
            fail(QStringLiteral("The server switched protocols"));
            return;
        }
        if (m_status >= 100 && m_status < 200) {
            // An interim answer ("100 Continue", "103 Early Hints"): the final one follows.
            m_phase = Phase::StatusLine;
            m_headBytes = 0;
            return;
        }
        // Set before beginBody(), so that status and headers count as known even when the framing
        // is refused.
        m_headRead = true;
        beginBody();
        return;
    }
    if (isBlank(m_line.at(0))) {
        // A field folded onto a further line belongs to the field before it.
        if (!m_headers.isEmpty())
            m_headers.last().second += ' ' + m_line.trimmed();
        return;
    }
    const qsizetype colon = m_line.indexOf(':');
    // A line that is no field says nothing about the body; it is passed over.
    if (colon <= 0)
        return;
    // Only the first colon divides the line: "A: b:c" gives the field "A" with the value "b:c".
    m_headers.append({m_line.left(colon).trimmed(), m_line.mid(colon + 1).trimmed()});
}

// Decides from status and headers how the end of the body will be recognised. When it returns with
// the state still Body, m_framing and m_phase are set, which feed() and endOfStream() rely on.
void HttpResponseReader::beginBody()
{
    m_state = State::Body;
    if (m_status == 204 || m_status == 304) {
        m_state = State::Complete;
        return;
    }

    bool transferCoded = false;
    QList<QByteArray> codings;
    qint64 length = -1;
    bool lengthGiven = false;
    for (const auto& [field, value] : std::as_const(m_headers)) {
        if (field.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            transferCoded = true;
            for (const QByteArray& part : value.split(',')) {
                const QByteArray coding = part.trimmed().toLower();
                // "identity" stands for no coding, so a Transfer-Encoding with nothing else leaves
                // the decision to the length.
                if (!coding.isEmpty() && coding != "identity")
                    codings.append(coding);
            }
        } else if (field.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            for (const QByteArray& part : value.split(',')) {
                const qint64 given = decimalLength(part.trimmed());
                // A length may be repeated, in one field or in several, as long as it is the same:
                // "5, 5" is 5, while "5, 6" or an empty part fails. This holds even when a
                // transfer coding is given as well.
                if (given < 0 || (lengthGiven && given != length)) {
                    fail(QStringLiteral("The response has an invalid Content-Length"));
                    return;
                }
                length = given;
                lengthGiven = true;
            }
        }
    }

    // A transfer coding wins over a length, as HTTP/1.1 says. Only chunked can be read here, and so shown whole.
    if (transferCoded && !codings.isEmpty()) {
        if (codings != QList<QByteArray>{"chunked"}) {
            fail(QStringLiteral("The response came with the transfer coding \"%1\"")
                     .arg(QString::fromLatin1(codings.join(", "))));
            return;
        }
        m_framing = Framing::Chunked;
        m_phase = Phase::ChunkSize;
        return;
    }
    if (lengthGiven) {
        m_framing = Framing::Length;
        m_contentLength = length;
        // Refused on the announcement alone, before a byte of the body is taken.
        if (length > m_maxBodyBytes) {
            failTooLarge();
            return;
        }
        m_phase = Phase::LengthData;
        // Completed here because feed() would otherwise wait for a byte that never comes.
        if (length == 0)
            m_state = State::Complete;
        return;
    }
    m_framing = Framing::UntilClose;
    m_phase = Phase::UntilClose;
}

void HttpResponseReader::takeChunkSize()
{
    // 1*HEXDIG, then blanks, then nothing or ";" and extensions, which are not used.
    const QByteArray& line = m_line;
    // Never negative, since appendBody() lets m_body grow no further than the limit.
    const qint64 room = m_maxBodyBytes - m_body.size();
    qsizetype p = 0;
    qint64 size = 0;
    bool over = false;
    for (int digit; p < line.size() && (digit = hexValue(line.at(p))) >= 0; ++p) {
        // Tested before multiplying, so that size * 16 + 15 still fits. "1a" gives 1 * 16 + 10 =
        // 26. After an overflow the digits are still read on, so that the syntax check below sees
        // the whole line.
        if (size > (std::numeric_limits<qint64>::max() - 15) / 16)
            over = true;
        else
            size = size * 16 + digit;
    }
    qsizetype q = p;
    while (q < line.size() && isBlank(line.at(q)))
        ++q;
    // "5", "5 ;x" and "5;x" pass; an empty line or "5 x" does not.
    if (p == 0 || (q < line.size() && line.at(q) != ';')) {
        fail(QStringLiteral("A chunk size is not a hexadecimal number"));
        return;
    }
    if (over || size > room) {
        failTooLarge();
        return;
    }
    if (size == 0) {
        m_phase = Phase::Trailers;
        // The count starts anew, so the trailers have the full allowance whatever the head used.
        m_headBytes = 0;
        return;
    }
    m_chunkLeft = size;
    m_phase = Phase::ChunkData;
}

void HttpResponseReader::appendBody(QByteArrayView data)
{
    // A piece that passes the limit is refused whole, not cut to fit. For a body that runs until
    // the close this is the only check of its size.
    if (data.size() > m_maxBodyBytes - m_body.size()) {
        failTooLarge();
        return;
    }
    m_body.append(data);
}

void HttpResponseReader::endOfStream()
{
    if (m_state != State::Head && m_state != State::Body)
        return;
    if (m_state == State::Head) {
        // Nothing counted while a status line is awaited means that no byte of a head came, or
        // none after an interim answer.
        fail(m_phase == Phase::StatusLine && m_headBytes == 0
                 ? QStringLiteral("The connection closed without an answer")
                 : QStringLiteral("The connection closed before the response head was complete"));
        return;
    }
    switch (m_framing) {
    case Framing::UntilClose:
        // The one body that ends with its connection; one cut short looks the same.
        m_state = State::Complete;
        return;
    case Framing::Length:
        fail(QStringLiteral("The response ended after %1 of %2 bytes").arg(m_body.size()).arg(m_contentLength));
        return;
    case Framing::Chunked:
        fail(m_phase == Phase::Trailers ? QStringLiteral("The chunked body ended within its trailers")
                                        : QStringLiteral("The chunked body ended before its last chunk"));
        return;
    case Framing::None:
        return;
    }
}

} // namespace appearance
