// SPDX-License-Identifier: GPL-3.0-or-later
// The download module: one GET over libcurl, on the thread that calls it, behind the C interface of FetchModule.h.
#include "download/ContentDecoder.h"
#include "download/FetchModule.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#define VITRACK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;

// How long the transfer waits for its connection at most before it asks cancelled() again.
constexpr int CancelPollMs = 100;

CURLcode globalInit()
{
    static std::once_flag once;
    static CURLcode code = CURLE_OK;
    // Sets up OpenSSL too. Done once and never undone: the module stays loaded until the program ends.
    std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return code;
}

// Whether libcurl speaks TLS through OpenSSL, whose context onTlsContext sets up.
bool usesOpenSsl()
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && info->ssl_version && std::strncmp(info->ssl_version, "OpenSSL/", 8) == 0;
}

// Whether the server ended a TLS connection of the transfer with its close notice. libcurl 7.88 takes a connection
// that closes without it for the end of the data (OpenSSL 3 reports it, libcurl lets it pass); for a body that runs
// until its connection closes, only the notice tells the server's own end from a cut by anyone on the way.
struct TlsEnd {
    bool closeNotice = false;
};

int tlsEndIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

void onTlsInfo(const SSL* ssl, int where, int value)
{
    // An alert read from the server, not one written to it (libcurl sends its own notice on closing).
    if ((where & SSL_CB_READ_ALERT) != SSL_CB_READ_ALERT || (value & 0xff) != SSL_AD_CLOSE_NOTIFY)
        return;
    if (auto* end = static_cast<TlsEnd*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), tlsEndIndex())))
        end->closeNotice = true;
}

// Called for every TLS connection libcurl opens (OpenSSL makes a context for each), before its handshake.
CURLcode onTlsContext(CURL*, void* context, void* end)
{
    auto* ssl = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_ex_data(ssl, tlsEndIndex(), end);
    SSL_CTX_set_info_callback(ssl, &onTlsInfo);
    return CURLE_OK;
}

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool hasScheme(const std::string& url, std::string_view scheme)
{
    if (url.size() <= scheme.size() + 3)
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (char(std::tolower(static_cast<unsigned char>(url[i]))) != scheme[i])
            return false;
    return url.compare(scheme.size(), 3, "://") == 0;
}

// The state of one answer of the request (a redirect's or the final one).
struct Answer {
    enum class Stop { None, NotOk, TooLarge, Undecodable, Refused };

    const VitrackFetchRequest* request = nullptr;
    CURL* curl = nullptr;
    Stop stop = Stop::None;
    std::string stopReason;
    bool bodyStarted = false;
    std::unique_ptr<download::ContentDecoder> decoder;
    int64_t decodedBytes = 0;
    int64_t lastReceived = -1;
    int64_t lastTotal = -2;

    long status() const
    {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    // A header of the answer, its lines joined with commas; empty when there is none.
    std::string header(const char* name) const
    {
        std::string value;
        curl_header* header = nullptr;
        if (curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
            return value;
        const std::size_t amount = header->amount;
        for (std::size_t i = 0; i < amount; ++i) {
            if (curl_easy_header(curl, name, i, CURLH_HEADER, -1, &header) != CURLHE_OK)
                break;
            if (!value.empty())
                value += ',';
            value += header->value;
        }
        return value;
    }

    // Whether the body ran until the connection closed: HTTP/1 with neither a length nor chunks.
    bool endsWithTheConnection() const
    {
        long version = 0;
        curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version);
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        std::string encoding = header("Transfer-Encoding");
        std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return (version == CURL_HTTP_VERSION_1_0 || version == CURL_HTTP_VERSION_1_1) && length < 0 &&
               encoding.find("chunked") == std::string::npos;
    }

    // At the first bytes of a body: only a 200's body is taken, through the decoder of its encodings.
    bool startBody()
    {
        bodyStarted = true;
        if (status() != 200) {
            stop = Stop::NotOk;
            return false;
        }
        std::string error;
        decoder = download::ContentDecoder::forEncodings(
            header("Content-Encoding"), [this](std::string_view decoded) { return take(decoded); }, error);
        if (!decoder) {
            stop = Stop::Refused;
            stopReason = error;
            return false;
        }
        return true;
    }

    bool take(std::string_view decoded)
    {
        if (int64_t(decoded.size()) > request->maxBytes - decodedBytes) {
            stop = Stop::TooLarge;
            stopReason = "the body is larger than " + std::to_string(request->maxBytes) + " bytes";
            return false;
        }
        decodedBytes += int64_t(decoded.size());
        if (request->body(request->context, decoded.data(), decoded.size()) != 0) {
            stop = Stop::Refused;
            stopReason = "the body was refused";
            return false;
        }
        return true;
    }

    size_t received(const char* data, size_t size)
    {
        if (!bodyStarted && !startBody())
            return CURL_WRITEFUNC_ERROR;
        if (!decoder->feed(std::string_view(data, size))) {
            if (stop == Stop::None) {
                stop = Stop::Undecodable;
                stopReason = decoder->error();
            }
            return CURL_WRITEFUNC_ERROR;
        }
        return size;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self)
    {
        return static_cast<Answer*>(self)->received(data, size * count);
    }

    // The transfer callback: progress of a 200's body out, a cancel in.
    static int onTransfer(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
    {
        auto* answer = static_cast<Answer*>(self);
        const VitrackFetchRequest* request = answer->request;
        if (request->cancelled(request->context))
            return 1;
        if (answer->status() == 200) {
            const int64_t knownTotal = total > 0 ? int64_t(total) : -1;
            if (now != answer->lastReceived || knownTotal != answer->lastTotal) {
                answer->lastReceived = now;
                answer->lastTotal = knownTotal;
                request->progress(request->context, now, knownTotal);
            }
        }
        return 0;
    }
};

void setError(VitrackFetchResult* result, const std::string& text)
{
    result->outcome = VITRACK_FETCH_FAILED;
    std::snprintf(result->error, sizeof result->error, "%s", text.c_str());
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Runs one request of the transfer to its end on multi, asking cancelled() at least every CancelPollMs.
CURLcode perform(CURLM* multi, CURL* curl, const VitrackFetchRequest* request, bool& cancelled)
{
    curl_multi_add_handle(multi, curl);
    CURLcode code = CURLE_OK;
    for (int running = 1; running;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (!running)
            break;
        if (request->cancelled(request->context)) {
            cancelled = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, CancelPollMs, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            code = message->data.result;
    curl_multi_remove_handle(multi, curl);
    return code;
}

void setUp(CURL* curl, const VitrackFetchRequest* request, char* errorBuffer, TlsEnd* tlsEnd)
{
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // A worker thread: name lookups must not time out through signals.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request->userAgent);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed below, one at a time, so that each one's target is looked at first.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // TLS as libcurl checks it by default, spelt out: the certificate and the host name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request->trustedPem) {
        curl_blob blob{const_cast<char*>(request->trustedPem), request->trustedPemSize, CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (usesOpenSsl()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &onTlsContext);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, tlsEnd);
    }
    // A host that asked for https once in this transfer is not asked over http again.
    curl_easy_setopt(curl, CURLOPT_HSTS_CTRL, long(CURLHSTS_ENABLE));
    // Proxies come from the environment (http_proxy, https_proxy, all_proxy, no_proxy), as libcurl reads it;
    // a proxy may ask for any authentication libcurl knows, with the user and password of the proxy's address.
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
    // Encoded bodies are asked for, and decoded here, where a stream cut short is told from a whole one.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, download::ContentDecoder::Accepted);
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request->connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (request->idleTimeoutMs + 999) / 1000));
    // An announced length over the limit fails before the body comes; a body that grows past it, at once.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request->maxBytes));
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, request->bufferBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Answer::onBody);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Answer::onTransfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

} // namespace

VITRACK_EXPORT int vitrack_fetch_prepare(void)
{
    return globalInit() == CURLE_OK ? 0 : 1;
}

VITRACK_EXPORT int vitrack_fetch(int interfaceVersion, const VitrackFetchRequest* request, VitrackFetchResult* result)
{
    *result = VitrackFetchResult{};
    if (interfaceVersion != VITRACK_FETCH_INTERFACE) {
        setError(result, "the download module speaks interface " + std::to_string(VITRACK_FETCH_INTERFACE) +
                             ", the program " + std::to_string(interfaceVersion));
        return result->outcome;
    }
    if (const CURLcode code = globalInit(); code != CURLE_OK) {
        setError(result, std::string("libcurl cannot be set up: ") + curl_easy_strerror(code));
        return result->outcome;
    }
    // Outlives the connections, whose TLS may report to it until they are closed.
    TlsEnd tlsEnd;
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    const std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!multi || !curl) {
        setError(result, "libcurl cannot be set up");
        return result->outcome;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    setUp(curl.get(), request, errorBuffer, &tlsEnd);

    const Clock::time_point start = Clock::now();
    std::string url = request->url;
    for (int redirects = 0;; ++redirects) {
        const long elapsedMs =
            long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        const long leftMs = request->deadlineMs - elapsedMs;
        if (leftMs <= 0) {
            setError(result, "The transfer took longer than " + std::to_string(request->deadlineMs) + " ms");
            return result->outcome;
        }
        Answer answer;
        answer.request = request;
        answer.curl = curl.get();
        errorBuffer[0] = '\0';
        tlsEnd.closeNotice = false;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, leftMs);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &answer);

        bool cancelled = false;
        const CURLcode code = perform(multi.get(), curl.get(), request, cancelled);
        if (cancelled || code == CURLE_ABORTED_BY_CALLBACK) {
            result->outcome = VITRACK_FETCH_CANCELLED;
            return result->outcome;
        }
        const long status = answer.status();
        // The address as it was fetched: libcurl may have taken an http address to https for a host that asked for
        // https before (HSTS).
        if (char* effective = nullptr;
            curl_easy_getinfo(curl.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            url = effective;
        if (answer.stop == Answer::Stop::TooLarge || answer.stop == Answer::Stop::Undecodable ||
            answer.stop == Answer::Stop::Refused) {
            setError(result, answer.stopReason);
            return result->outcome;
        }
        // A redirect's or refused answer's body is not read to its end: what its head says is enough.
        const bool headTells =
            code == CURLE_OK || code == CURLE_FILESIZE_EXCEEDED || answer.stop == Answer::Stop::NotOk;
        if (headTells && isRedirect(status)) {
            char* location = nullptr;
            curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
            if (location) {
                const std::string next = location;
                if (redirects + 1 > request->maxRedirects) {
                    setError(result, "More than " + std::to_string(request->maxRedirects) + " redirects");
                    return result->outcome;
                }
                if (!hasScheme(next, "http") && !hasScheme(next, "https")) {
                    setError(result, "A redirect to " + next + ", which is no http or https address");
                    return result->outcome;
                }
                if (hasScheme(url, "https") && !hasScheme(next, "https")) {
                    setError(result, "A redirect from https down to " + next);
                    return result->outcome;
                }
                url = next;
                continue;
            }
        }
        if (headTells && status != 200) {
            setError(result, "HTTP status " + std::to_string(status));
            return result->outcome;
        }
        if (code == CURLE_OPERATION_TIMEDOUT) {
            const long tookMs =
                long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
            // The whole transfer's time-out, or the connection's or the low speed's, which libcurl names.
            setError(result, tookMs >= request->deadlineMs
                                 ? "The transfer took longer than " + std::to_string(request->deadlineMs) + " ms"
                                 : std::string("Timed out: ") + errorBuffer);
            return result->outcome;
        }
        if (code != CURLE_OK) {
            setError(result, std::string(curl_easy_strerror(code)) + (errorBuffer[0] ? ": " : "") + errorBuffer);
            return result->outcome;
        }
        if (answer.decoder && !answer.decoder->finished()) {
            setError(result, "The encoded body ended before its end");
            return result->outcome;
        }
        if (hasScheme(url, "https") && answer.endsWithTheConnection() && !tlsEnd.closeNotice) {
            setError(result, "The connection closed without TLS's close notice before the body had a known end");
            return result->outcome;
        }
        char* contentType = nullptr;
        curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &contentType);
        if (contentType)
            std::snprintf(result->contentType, sizeof result->contentType, "%s", contentType);
        result->outcome = VITRACK_FETCH_RECEIVED;
        return result->outcome;
    }
}
