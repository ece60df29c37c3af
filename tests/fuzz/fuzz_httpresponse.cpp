// SPDX-License-Identifier: GPL-3.0-or-later
// The download's reader of HTTP responses. Any bytes, split at places taken from the input, give the same answer as
// in one piece, and a body never beyond the limit. And a body sent chunked (chunk sizes and spellings taken from
// the input) reads back whole as it was, while every cut of it before its very end is never a complete response.

#include "FuzzSupport.h"

#include "model/download/HttpResponseReader.h"

#include <cstddef>
#include <cstdint>

using appearance::HttpResponseReader;

namespace {

constexpr qint64 MaxBody = 4096;

struct Read {
    HttpResponseReader::State state;
    int status;
    QByteArray body;
    bool headRead;
};

Read readAll(QByteArrayView bytes, qsizetype piece, bool closes)
{
    HttpResponseReader reader(MaxBody);
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        reader.feed(bytes.sliced(at, std::min(piece, bytes.size() - at)));
    if (closes)
        reader.endOfStream();
    fuzz::check(reader.body().size() <= MaxBody, "a body beyond the limit");
    fuzz::check((reader.state() == HttpResponseReader::State::Failed) != reader.error().isEmpty(),
                "a failure without a reason, or a reason without one");
    return {reader.state(), reader.status(), reader.body(), reader.headRead()};
}

// The body as a chunked response: chunk sizes from the bytes of shape, hexadecimal in upper or lower case,
// sometimes with leading zeros or an extension.
QByteArray chunked(const QByteArray& body, const QByteArray& shape)
{
    QByteArray out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    qsizetype at = 0;
    for (int i = 0; at < body.size(); ++i) {
        const auto s = static_cast<unsigned char>(shape.isEmpty() ? 7 : shape.at(i % shape.size()));
        const qsizetype size = std::min<qsizetype>(1 + s % 64, body.size() - at);
        QByteArray number = QByteArray::number(size, 16);
        if (s & 0x40)
            number = number.toUpper();
        if (s & 0x80)
            number.prepend("00");
        out += number + (s & 0x20 ? ";x=1" : "") + "\r\n" + body.mid(at, size) + "\r\n";
        at += size;
    }
    return out + "0\r\n\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    // Any bytes: the same answer in one piece as in pieces.
    const qsizetype piece = input.isEmpty() ? 1 : 1 + static_cast<unsigned char>(input.at(0)) % 13;
    for (const bool closes : {false, true}) {
        const Read whole = readAll(input, input.size() + 1, closes);
        const Read pieces = readAll(input, piece, closes);
        fuzz::check(whole.state == pieces.state && whole.status == pieces.status && whole.headRead == pieces.headRead,
                    "the answer depends on how the bytes arrive");
        fuzz::check(whole.state == HttpResponseReader::State::Failed || whole.body == pieces.body,
                    "the body depends on how the bytes arrive");
    }

    // A body sent chunked: whole, it reads back as it was; cut anywhere, it is never complete.
    const qsizetype split = input.size() / 4;
    const QByteArray shape = input.left(split);
    const QByteArray body = input.mid(split).left(MaxBody);
    const QByteArray response = chunked(body, shape);
    const Read back = readAll(response, piece, true);
    fuzz::check(back.state == HttpResponseReader::State::Complete && back.body == body,
                "a whole chunked body does not read back");
    // Cuts spread over the body, and every cut within its last chunk and final line end.
    const qsizetype headSize = response.indexOf("\r\n\r\n") + 4;
    QList<qsizetype> cuts;
    for (int k = 0; k < 16; ++k)
        cuts.append(headSize + (response.size() - headSize) * k / 16);
    for (qsizetype cut = std::max(headSize, response.size() - 7); cut < response.size(); ++cut)
        cuts.append(cut);
    for (const qsizetype cut : std::as_const(cuts)) {
        const Read partial = readAll(QByteArrayView(response).first(cut), piece, true);
        fuzz::check(partial.state == HttpResponseReader::State::Failed, "a cut chunked body reads as complete");
    }
    return 0;
}
