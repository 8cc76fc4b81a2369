#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// A path made safe for a URL: every byte but letters, digits, "-", ".", "_", "~" and "/" becomes
// "%XX". A '%' is encoded too, so a name is always taken literally.
std::string PercentEncodePath(const std::string& path);

// Limits of a blocking call, so that a silent or stalled server cannot hold a worker for ever.
struct HttpTimeouts {
    long connectSeconds = 15;      // to open the connection
    long lowSpeedBytes = 1;        // a transfer slower than this many bytes per second...
    long lowSpeedSeconds = 30;     // ...for this long is abandoned
};

// What every blocking call uses unless it is given its own. Any thread.
HttpTimeouts GetDefaultHttpTimeouts();
void SetDefaultHttpTimeouts(const HttpTimeouts& timeouts);

// The answer to a HEAD. 'error' is the transfer's error text (empty when an answer came);
// 'status' and 'contentLength' are those of the last answer after redirects.
struct HttpHeadResult {
    long status = 0;
    int64_t contentLength = -1;  // -1: the answer announced no length
    std::string statusLine;      // "HTTP/1.1 404 Not Found"; empty for file URLs
    std::string error;
    std::string etag;            // the ETag and Last-Modified headers as sent, empty when absent
    std::string lastModified;
};

// HEAD of url (or of a local file path, see WebRequest), blocking the calling thread. Any thread.
HttpHeadResult HttpHead(const std::string& url, const HttpTimeouts& timeouts = GetDefaultHttpTimeouts());

// The head of the answer to a streaming GET, known before its first body byte.
struct HttpStreamHead {
    long status = 0;             // 200, 206, 416, ... (file URLs: 200 or 206)
    std::string statusLine;
    int64_t contentLength = -1;  // of this answer's body, -1 when not announced
    std::string contentRange;    // the Content-Range header as sent, empty when none
    int64_t rangeStart = -1, rangeEnd = -1, rangeTotal = -1;  // parsed from it, -1 when absent
};

struct HttpStreamHandler {
    // Called once with the final answer's head before any block; false stops the transfer.
    std::function<bool(const HttpStreamHead&)> onHead;
    // Called with the body in blocks of HttpStreamBlockSize bytes (the last may be shorter);
    // false stops the transfer.
    std::function<bool(const char* data, size_t size)> onBlock;
    // Polled while waiting for data too (at least once a second): true stops the transfer, so a
    // caller that gives up is not held until the next block arrives.
    std::function<bool()> isCancelled;
};

inline constexpr size_t HttpStreamBlockSize = 1024;

struct HttpStreamResult {
    HttpStreamHead head;
    bool stopped = false;    // a handler asked to stop
    int64_t received = 0;    // body bytes handed to onBlock
    std::string error;       // transfer error, empty when the answer ended normally or was stopped
};

// GET of url from byte 'from' to the end ("Range: bytes=from-"; no Range header when from is 0 or
// less), streaming the body to the handler, blocking the calling thread. Redirects are followed.
// A non-empty ifRange (an ETag or a Last-Modified date) goes with the range as "If-Range", so a
// server whose file no longer has that validator answers 200 with the whole file instead of 206.
// Any thread; one connection per thread is kept alive between calls.
HttpStreamResult HttpGetStream(const std::string& url, int64_t from, const HttpStreamHandler& handler,
                               const HttpTimeouts& timeouts = GetDefaultHttpTimeouts(),
                               const std::string& ifRange = {});

}  // namespace engine
