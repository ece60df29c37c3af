// SPDX-License-Identifier: GPL-3.0-or-later
#include "download/ContentDecoder.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace download {

namespace {

// Decoded bytes go on in pieces of this size.
constexpr std::size_t PieceBytes = 64 * 1024;
// libcurl undoes at most five encodings in a row; so does this decoder.
constexpr std::size_t MaxEncodings = 5;
// A Zstandard frame may ask for a window this large at most (8 MiB): what HTTP's content coding allows.
constexpr int ZstdWindowLogMax = 23;

// Content encoding names are compared without regard to case, so "GZIP" must become "gzip" first.
// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char above 127 can be.
std::string lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

// The result is a view into the caller's text, not a copy, so it lives no longer than that text.
// Text of blanks alone comes back empty, which forEncodings skips. Emptiness is tested first
// because front() and back() need at least one character.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

// One encoding undone: bytes in, decoded bytes out to the next stage.
class ContentDecoder::Stage {
public:
    using Out = std::function<bool(std::string_view)>;
    // ContentDecoder owns its stages through pointers to this base, so deleting one must reach the
    // derived destructor that frees the library's state.
    virtual ~Stage() = default;
    // false on an error (error set) or when out stopped.
    virtual bool feed(std::string_view in, const Out& out, std::string& error) = 0;
    // Tells the state after the bytes fed so far. It can go back from true to false: a gzip stage
    // that has ended starts over when another member follows.
    virtual bool finished() const = 0;
};

namespace {

// gzip (RFC 1952, members one after another) and deflate (RFC 1950's zlib format; a raw deflate stream, as some
// servers send it, is taken too).
class ZlibStage final : public ContentDecoder::Stage {
public:
    // The window is 15 bits (32 KiB), the largest deflate uses. Adding 16 makes zlib expect a gzip
    // head and trailer; without it, it expects the zlib format. A failed set-up is kept in m_ready
    // and reported by the first feed, as a constructor has no error to fill.
    explicit ZlibStage(bool gzip) : m_gzip(gzip) { m_ready = inflateInit2(&m_z, gzip ? 15 + 16 : 15) == Z_OK; }
    ~ZlibStage() override
    {
        if (m_ready)
            inflateEnd(&m_z);
    }

    bool feed(std::string_view in, const Out& out, std::string& error) override
    {
        if (!m_ready) {
            error = "zlib cannot be set up";
            return false;
        }
        // Must be read before inflate moves total_in on. It holds when no earlier call has
        // consumed input, so that in still has the body from its first byte, as the raw retry
        // below needs.
        const bool first = m_z.total_in == 0 && !m_ended;
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        m_z.avail_in = uInt(in.size());
        while (m_z.avail_in > 0) {
            if (m_ended) {
                // Only gzip puts streams one after another; each must end again.
                if (!m_gzip) {
                    error = "bytes after the end of the deflate stream";
                    return false;
                }
                // Keeps the memory and the gzip setting but leaves next_in and avail_in alone, so
                // decoding goes on at the next member's first byte.
                inflateReset(&m_z);
                m_ended = false;
            }
            // The piece stays on the stack while out runs the later stages, each with a piece of
            // its own. Five stages nest to at least 5 x 64 KiB = 320 KiB, which matters to whoever
            // raises PieceBytes or MaxEncodings.
            std::array<Bytef, PieceBytes> piece;
            m_z.next_out = piece.data();
            m_z.avail_out = uInt(piece.size());
            const int status = inflate(&m_z, Z_NO_FLUSH);
            const std::size_t produced = piece.size() - m_z.avail_out;
            // Retrying is possible only while nothing has been decoded, or the next stage would
            // get bytes twice. m_raw keeps the retry from happening a second time.
            if (status == Z_DATA_ERROR && !m_gzip && first && !m_raw && m_z.total_out == 0) {
                // No zlib head: read the body again from its start as a raw deflate stream.
                inflateEnd(&m_z);
                m_z = z_stream{};
                m_raw = true;
                // Negative window bits mean no head and no checksum. If this fails, m_ready is
                // false: the nested feed reports it, and the destructor does not end the stream a
                // second time.
                m_ready = inflateInit2(&m_z, -15) == Z_OK;
                return feed(in, out, error);
            }
            // error is left alone here: a later stage writes its reason into the same string, and
            // feedStage fills it in when the sink stops.
            if (produced > 0 && !out(std::string_view(reinterpret_cast<const char*>(piece.data()), produced)))
                return false;
            // The loop then looks at what is left. If a stream ends after 60 of 100 bytes, the
            // other 40 start a new gzip member, or are an error for deflate.
            if (status == Z_STREAM_END) {
                m_ended = true;
                continue;
            }
            // zlib gives no message for some statuses. A stream that wants a preset dictionary
            // returns Z_NEED_DICT, which is 2, and the text ends in "error 2".
            if (status != Z_OK && !(status == Z_BUF_ERROR && produced > 0)) {
                error = std::string(m_gzip ? "gzip" : "deflate") +
                        " body cannot be decoded: " + (m_z.msg ? m_z.msg : "error " + std::to_string(status));
                return false;
            }
        }
        return true;
    }

    bool finished() const override { return m_ended; }

private:
    z_stream m_z{};
    bool m_gzip;
    bool m_ready = false;
    bool m_raw = false;
    bool m_ended = false;
};

// br (RFC 7932): one stream, nothing after it.
class BrotliStage final : public ContentDecoder::Stage {
public:
    BrotliStage() : m_state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
    ~BrotliStage() override
    {
        if (m_state)
            BrotliDecoderDestroyInstance(m_state);
    }

    bool feed(std::string_view in, const Out& out, std::string& error) override
    {
        if (!m_state) {
            error = "Brotli cannot be set up";
            return false;
        }
        // Catches extra bytes that come in a later call; those in the same call as the stream's
        // end are caught below through available.
        if (m_ended && !in.empty()) {
            error = "bytes after the end of the Brotli stream";
            return false;
        }
        auto next = reinterpret_cast<const uint8_t*>(in.data());
        std::size_t available = in.size();
        for (;;) {
            std::array<uint8_t, PieceBytes> piece;
            uint8_t* nextOut = piece.data();
            std::size_t room = piece.size();
            const BrotliDecoderResult result =
                BrotliDecoderDecompressStream(m_state, &available, &next, &room, &nextOut, nullptr);
            const std::size_t produced = piece.size() - room;
            // Output goes on before the result is looked at, because the last decoded bytes can
            // come together with the success result.
            if (produced > 0 && !out(std::string_view(reinterpret_cast<const char*>(piece.data()), produced)))
                return false;
            switch (result) {
            case BROTLI_DECODER_RESULT_ERROR:
                error = std::string("Brotli body cannot be decoded: ") +
                        BrotliDecoderErrorString(BrotliDecoderGetErrorCode(m_state));
                return false;
            case BROTLI_DECODER_RESULT_SUCCESS:
                m_ended = true;
                if (available > 0) {
                    error = "bytes after the end of the Brotli stream";
                    return false;
                }
                return true;
            // The decoder has taken all the input and keeps what it needs of it. m_ended stays
            // false, so a body cut short here is not finished.
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                return true;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                // Leaves only the switch; the loop goes round with an empty piece for the output
                // still waiting.
                break;
            }
        }
    }

    bool finished() const override { return m_ended; }

private:
    BrotliDecoderState* m_state;
    bool m_ended = false;
};

// zstd (RFC 8878): frames one after another, each of them ended.
class ZstdStage final : public ContentDecoder::Stage {
public:
    ZstdStage() : m_stream(ZSTD_createDStream())
    {
        // A decoder without the window limit is not used: it is freed, and the null pointer makes
        // feed report the failure.
        if (m_stream && ZSTD_isError(ZSTD_DCtx_setParameter(m_stream, ZSTD_d_windowLogMax, ZstdWindowLogMax))) {
            ZSTD_freeDStream(m_stream);
            m_stream = nullptr;
        }
    }
    ~ZstdStage() override { ZSTD_freeDStream(m_stream); }

    bool feed(std::string_view in, const Out& out, std::string& error) override
    {
        if (!m_stream) {
            error = "Zstandard cannot be set up";
            return false;
        }
        ZSTD_inBuffer input{in.data(), in.size(), 0};
        for (;;) {
            std::array<char, PieceBytes> piece;
            ZSTD_outBuffer output{piece.data(), piece.size(), 0};
            const std::size_t hint = ZSTD_decompressStream(m_stream, &output, &input);
            // The return value is either an error code or a hint about the next input, so it must
            // be tested before it is read as a hint.
            if (ZSTD_isError(hint)) {
                error = std::string("Zstandard body cannot be decoded: ") + ZSTD_getErrorName(hint);
                return false;
            }
            m_frameEnded = hint == 0;
            if (output.pos > 0 && !out(std::string_view(piece.data(), output.pos)))
                return false;
            // A full piece may leave decoded bytes inside the decoder: ask again until it has none.
            if (input.pos == input.size && output.pos < output.size)
                return true;
        }
    }

    bool finished() const override { return m_frameEnded; }

private:
    ZSTD_DStream* m_stream;
    bool m_frameEnded = false;
};

} // namespace

std::unique_ptr<ContentDecoder> ContentDecoder::forEncodings(std::string_view contentEncoding, Sink sink,
                                                             std::string& error)
{
    // std::make_unique cannot reach the private constructor.
    std::unique_ptr<ContentDecoder> decoder(new ContentDecoder);
    decoder->m_sink = std::move(sink);
    std::vector<std::unique_ptr<Stage>> applied;
    while (!contentEncoding.empty()) {
        // For "gzip, br" the first round takes "gzip" and leaves " br"; the second finds no comma,
        // takes "br" and leaves nothing, which ends the loop. Repeated header lines work too,
        // since the caller joins them with commas.
        const std::size_t comma = contentEncoding.find(',');
        const std::string name = lower(trimmed(contentEncoding.substr(0, comma)));
        contentEncoding = comma == std::string_view::npos ? std::string_view() : contentEncoding.substr(comma + 1);
        if (name.empty() || name == "identity")
            continue;
        // Tested before adding, so five encodings pass and a sixth is refused. Empty entries and
        // "identity" do not count.
        if (applied.size() == MaxEncodings) {
            error = "more than " + std::to_string(MaxEncodings) + " content encodings";
            return nullptr;
        }
        if (name == "gzip" || name == "x-gzip")
            applied.push_back(std::make_unique<ZlibStage>(true));
        else if (name == "deflate")
            applied.push_back(std::make_unique<ZlibStage>(false));
        else if (name == "br")
            applied.push_back(std::make_unique<BrotliStage>());
        else if (name == "zstd")
            applied.push_back(std::make_unique<ZstdStage>());
        else {
            error = "the content encoding \"" + name + "\" is unknown";
            return nullptr;
        }
    }
    // Undone in the reverse order of their applying.
    decoder->m_stages.assign(std::make_move_iterator(applied.rbegin()), std::make_move_iterator(applied.rend()));
    return decoder;
}

// Defined here because destroying m_stages needs the complete Stage, which the header only
// declares.
ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::feed(std::string_view encoded)
{
    return feedStage(0, encoded);
}

// Passes bytes down the chain by calling itself through each stage's out; the index one past the
// last stage stands for the sink. Without stages the bytes reach the sink unchanged. A false from
// any depth returns through all the stages above it.
bool ContentDecoder::feedStage(std::size_t stage, std::string_view bytes)
{
    if (stage == m_stages.size()) {
        if (m_sink(bytes))
            return true;
        if (m_error.empty())
            m_error = "stopped";
        return false;
    }
    // The callback is used only during this call, so capturing this is enough. All stages share
    // m_error, so the reason set deepest in the chain reaches error().
    return m_stages[stage]->feed(
        bytes, [this, stage](std::string_view decoded) { return feedStage(stage + 1, decoded); }, m_error);
}

// With no stages this is true at once, as an unencoded body has no end of its own to check.
bool ContentDecoder::finished() const
{
    return std::all_of(m_stages.begin(), m_stages.end(), [](const auto& stage) { return stage->finished(); });
}

} // namespace download
