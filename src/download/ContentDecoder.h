// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace download {

// Undoes the content encodings of an answer (gzip, deflate, br, zstd; several in a row), each with the library
// that made it (zlib, Brotli, Zstandard), and tells whether every encoded stream came to its end. libcurl decodes
// the same encodings, but takes a gzip or deflate stream cut short for a whole one; here a body is whole only
// when each of its encodings says it has ended.
class ContentDecoder {
public:
    // Receives the decoded bytes; returns false to stop.
    using Sink = std::function<bool(std::string_view)>;

    // The encodings it undoes, as an Accept-Encoding value.
    static constexpr const char* Accepted = "gzip, deflate, br, zstd";

    // A decoder for a Content-Encoding value (a list of encodings in the order they were applied; "identity"
    // stands for none). nullptr with error set when an encoding is unknown or there are too many.
    static std::unique_ptr<ContentDecoder> forEncodings(std::string_view contentEncoding, Sink sink,
                                                        std::string& error);

    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Feeds encoded bytes. false when they cannot be decoded or the sink stopped; error() then says why.
    bool feed(std::string_view encoded);
    // Whether every encoded stream has come to its end: the body is whole.
    bool finished() const;
    const std::string& error() const { return m_error; }

    class Stage;

private:
    ContentDecoder() = default;
    bool feedStage(std::size_t stage, std::string_view bytes);

    // The encodings in the order they are undone: the last one applied first.
    std::vector<std::unique_ptr<Stage>> m_stages;
    Sink m_sink;
    std::string m_error;
};

} // namespace download
