// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

namespace appearance {

// Reads one HTTP/1.0 or HTTP/1.1 response to a GET from the bytes of its connection, in pieces as they arrive,
// and tells whether its body arrived whole. A body framed by Content-Length is whole when that many bytes have
// come; a chunked body when its last chunk (size 0) and the empty line after its trailers have come, every chunk
// size a hexadecimal number and every chunk followed by its line end; a body with neither runs until the
// connection closes and cannot be told from one cut short (HTTP/1.0 servers send such bodies). Interim answers
// (1xx) are passed over. No content encoding is decoded: the caller asks for none and refuses one.
class HttpResponseReader {
public:
    // The head of a response (status line and header lines), and the trailers of a chunked body, may take this
    // many bytes; a longer one is no answer of a web server.
    static constexpr qsizetype MaxHeadBytes = 256 * 1024;
    // A chunk size line (the size and its extensions) may take this many bytes.
    static constexpr qsizetype MaxChunkLineBytes = 4096;

    enum class State {
        Head,     // the final head has not been read whole yet
        Body,     // the head is read; the body is coming
        Complete, // the response arrived whole
        Failed,   // the bytes are no HTTP/1 response, its framing broke, or the body passed the limit
    };
    enum class Framing { None, Length, Chunked, UntilClose };

    // A body of more than maxBodyBytes bytes fails as soon as that shows (its announced length or chunk size).
    explicit HttpResponseReader(qint64 maxBodyBytes);

    // Takes the next bytes of the connection. Bytes after a complete response, or after a failure, are ignored.
    void feed(QByteArrayView bytes);
    // The connection has closed: a body that runs until the close is complete; any other unfinished response
    // fails.
    void endOfStream();

    State state() const { return m_state; }
    // Whether the final head has been read (status and headers are known), whatever came after it.
    bool headRead() const { return m_headRead; }
    int status() const { return m_status; }
    // The value of the first header field of that name (compared without case), trimmed; null when there is none.
    QByteArray header(QByteArrayView name) const;
    Framing framing() const { return m_framing; }
    // The announced length of the body, or -1.
    qint64 contentLength() const { return m_framing == Framing::Length ? m_contentLength : -1; }
    const QByteArray& body() const { return m_body; }
    QByteArray takeBody() { return std::move(m_body); }
    // What went wrong when Failed (for diagnostics).
    const QString& error() const { return m_error; }
    // Whether the failure is a body larger than the limit.
    bool tooLarge() const { return m_tooLarge; }

private:
    enum class Phase { StatusLine, HeaderLines, LengthData, UntilClose, ChunkSize, ChunkData, ChunkEnd, Trailers };

    // Appends bytes from data up to and including the next LF to the line being read; true when the line is whole.
    // The line is held without its LF and without a CR before it.
    bool takeLine(QByteArrayView data, qsizetype& at, qsizetype limit);
    void takeStatusLine();
    void takeHeaderLine();
    void beginBody();
    void takeChunkSize();
    void appendBody(QByteArrayView data);
    void fail(const QString& error);
    void failTooLarge();

    qint64 m_maxBodyBytes;
    State m_state = State::Head;
    Phase m_phase = Phase::StatusLine;
    bool m_headRead = false;
    QByteArray m_line;
    bool m_lineHasCr = false;
    qsizetype m_headBytes = 0; // bytes of the current head, or of the trailers
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    Framing m_framing = Framing::None;
    qint64 m_contentLength = -1;
    qint64 m_chunkLeft = 0;
    QByteArray m_body;
    QString m_error;
    bool m_tooLarge = false;
};

} // namespace appearance
