// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The download module's interface: one GET over libcurl, behind plain C types so that the program and the module
// share no C++ type and no library but the C library. The program opens the module with QLibrary when a download
// starts (model/download/DownloadModule) and looks up the two functions named below.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Raised when a field is added or changes meaning; the module refuses a request of another version.
#define VITRACK_FETCH_INTERFACE 1

// The names under which the module exports vitrack_fetch_prepare and vitrack_fetch.
#define VITRACK_FETCH_PREPARE_SYMBOL "vitrack_fetch_prepare"
#define VITRACK_FETCH_SYMBOL "vitrack_fetch"

typedef struct VitrackFetchRequest {
    const char* url;        // an absolute http or https address, percent-encoded
    const char* userAgent;  // the User-Agent header
    const char* trustedPem; // NULL: the system's certificate authorities; else PEM certificates trusted instead
    size_t trustedPemSize;
    long connectTimeoutMs; // the connection (name lookup and TLS handshake included) must stand by then
    long idleTimeoutMs;    // fewer than one byte a second for this long fails (whole seconds, rounded up)
    long deadlineMs;       // the whole transfer, redirects included, fails when it takes longer
    int64_t maxBytes;      // a body larger than this fails, as soon as it grows past it
    long bufferBytes;      // the most a single read takes from the connection
    int maxRedirects;      // redirects followed in a row at most
    void* context;         // handed back to the callbacks
    // The body as it is decoded; returns nonzero to stop the transfer (it then fails).
    int (*body)(void* context, const char* data, size_t size);
    // Bytes of the final answer's body received so far, as they came over the connection, and its announced size
    // (-1 when unknown). Called on the transfer's thread.
    void (*progress)(void* context, int64_t received, int64_t total);
    // Asked by the transfer callback and between waits: nonzero ends the transfer as cancelled. Thread-safe.
    int (*cancelled)(void* context);
} VitrackFetchRequest;

enum VitrackFetchOutcome {
    VITRACK_FETCH_RECEIVED = 0,  // status 200 and the whole body, decoded and checked to its end
    VITRACK_FETCH_FAILED = 1,    // error holds what went wrong
    VITRACK_FETCH_CANCELLED = 2, // cancelled() said so
};

typedef struct VitrackFetchResult {
    int outcome;           // a VitrackFetchOutcome
    char contentType[256]; // the final answer's Content-Type, as sent (cut to fit), when received
    char error[512];       // what went wrong, in English, for diagnostics
} VitrackFetchResult;

// Loads and sets up the transfer library and its TLS once per process; 0 when it is ready. Thread-safe.
typedef int (*VitrackFetchPrepareFunction)(void);
// One GET of request->url, blocking until it has ended; runs on the calling thread, which is never the window's.
// Returns result->outcome.
typedef int (*VitrackFetchFunction)(int interfaceVersion, const VitrackFetchRequest* request,
                                    VitrackFetchResult* result);

#ifdef __cplusplus
}
#endif
