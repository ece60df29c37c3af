// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace board {
struct BestiarySettings;
}

namespace appearance {

// A fetched bestiary as it is stored: split into lines at CR LF, lone CR or lone LF, and joined again with CR LF
// after every line, the last one included. The bytes of the lines pass unchanged.
QByteArray withCrLfLineEnds(const QByteArray& body);

// True when text holds nothing but characters with codes 0 to 32.
bool isBlank(const QByteArray& text);

// Why an answer received whole is no bestiary, or nullopt when it is one: a page of HTML (Content-Type text/html
// or application/xhtml+xml; a login page, a captive portal, an error page answered with status 200), or text in
// which no line gives a creature with the board's columns. Such an answer never replaces the bestiary.
std::optional<QString> whyNoBestiary(QByteArrayView contentType, QByteArrayView text,
                                     const board::BestiarySettings& settings);

// The address to fetch, or nullopt when it is not an absolute http or https address with a host.
std::optional<QUrl> downloadUrl(const QString& address);

// Creates the missing folders between the folder csv and the bestiary file at path (a path in csv, as
// bestiaryTargetPath gives it), but never csv itself: without csv nothing is made and the write fails. Throws
// storage::IoError naming the folder on failure.
void makeBestiaryFolders(const QString& path);

// The bestiary file a download replaces: program folder + csv + "/" + the file that the "CSV Filename" value
// csvFilename names (board::bestiaryRelativePath, as the reader finds it). nullopt when the value names the
// folder csv itself or would lead out of it.
std::optional<QString> bestiaryTargetPath(const QString& csvFilename);

// Replaces the file at path with text atomically (temporary file + rename in the same folder), so a failed
// write leaves the earlier file whole. Creates no folder. Throws storage::IoError naming the path on failure.
void storeBestiary(const QString& path, const QByteArray& text);

// The progress indicator of a running download. The download starts it only when the transfer is still running
// after a delay, so quick downloads show nothing.
class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;
    // Shows the indicator. Calling cancel() stops the transfer; it must not be called after finish().
    virtual void start(std::function<void()> cancel) = 0;
    // received bytes so far; total is -1 while the size is unknown.
    virtual void update(qint64 received, qint64 total) = 0;
    // The transfer has ended: remove the indicator.
    virtual void finish() = 0;
};

struct DownloadOptions {
    // The connection, name lookup and TLS handshake included, must stand within this time.
    int connectTimeoutMs = 30'000;
    // A transfer that receives less than a byte a second for this long fails (counted in whole seconds).
    int transferTimeoutMs = 30'000;
    // A transfer that has not ended this long after it started fails, however steadily bytes come in.
    int deadlineMs = 5 * 60'000;
    // A body larger than this fails, as soon as the limit is passed.
    qint64 maxBytes = 64 * 1024 * 1024;
    // The most one read takes from the connection: what is held stays near maxBytes + readBufferBytes.
    qint64 readBufferBytes = 256 * 1024;
    // How long a transfer runs before the progress indicator appears.
    int progressDelayMs = 1'000;
    // PEM certificates trusted instead of the system's certificate authorities (a test's own); unset: the
    // system's.
    std::optional<QByteArray> trustedCertificates;
};

struct FetchResult {
    enum class Outcome { Received, Failed, Cancelled, ModuleMissing };
    Outcome outcome = Outcome::Failed;
    QByteArray body;        // the final response's body when Received
    QByteArray contentType; // the final response's Content-Type when Received, as sent
    QString error;          // what went wrong when Failed or ModuleMissing (for diagnostics; users see their own)
};

// One GET of a bestiary through the download module (libcurl), on a worker thread, waited for in a local event
// loop so that windows keep repainting. Redirects are followed up to 16 in a row, only to http and https and never
// from https down to http; only a final status 200 is received; TLS certificates and host names are verified as
// usual. Proxies come from the environment (http_proxy, https_proxy, all_proxy, no_proxy), with any
// authentication libcurl offers. Bodies in gzip, deflate, br and zstd are taken, and only when each encoded stream
// came to its end. A body is received only when it is shown whole: its announced length arrived, a chunked body
// ended with its last chunk, or, over https, the server closed the connection with TLS's close notice. A plain
// http body without either runs until the connection closes, and one cut short is received like a whole one:
// nothing in the answer tells them apart.
class BestiaryDownload {
public:
    explicit BestiaryDownload(DownloadOptions options = {});

    // ModuleMissing when the download module cannot be opened; nothing is sent then.
    FetchResult fetch(const QUrl& url, DownloadProgress* progress = nullptr);

    static constexpr int MaxRedirects = 16;
    // The User-Agent of every request: "Vitrack/" and the program's version.
    static QByteArray userAgent();

private:
    DownloadOptions m_options;
};

} // namespace appearance
