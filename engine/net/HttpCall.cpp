/*
 * Runs blocking HTTP and file transfers with libcurl on the calling thread. HttpHead and
 * HttpGetStream both borrow that thread's easy handle, reset and given the common options and
 * timeouts, then add their own callbacks and perform the transfer. For a stream, the header
 * callback fills a ResponseHead, the write callback hands out that head once and regroups the body
 * into fixed-size blocks, and the progress callback polls for cancellation. A refusing handler
 * makes its callback abort curl, and the stopped flag keeps that abort from being reported as an
 * error.
 */
#include "engine/net/HttpCall.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/net/detail/HttpCurl.h"

namespace engine {

namespace {

std::mutex& TimeoutMutex() {
    static std::mutex m;
    return m;
}
// Hold TimeoutMutex while using this reference; the public getter hands out a copy, so its callers
// need no lock.
HttpTimeouts& DefaultTimeouts() {
    static HttpTimeouts t;
    return t;
}

// One easy handle per thread, so a HEAD and the GET after it (and the next file on that worker)
// reuse the connection.
class ThreadTransfer {
public:
    ThreadTransfer() {
        detail::EnsureCurlGlobal();
        m_easy = curl_easy_init();
    }
    ~ThreadTransfer() {
        if (m_easy) curl_easy_cleanup(m_easy);
    }
    CURL* Prepare(const std::string& url, const HttpTimeouts& timeouts, char* errorBuffer) {
        // Reset clears the options left by the previous call, among them pointers to that call's
        // stack objects, but keeps live connections for reuse.
        curl_easy_reset(m_easy);
        detail::ApplyCommonOptions(m_easy, errorBuffer);
        // curl copies string options, so the temporary may die after this line.
        curl_easy_setopt(m_easy, CURLOPT_URL, detail::ToRequestUrl(url).c_str());
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT, timeouts.connectSeconds);
        curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, timeouts.lowSpeedBytes);
        curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, timeouts.lowSpeedSeconds);
        return m_easy;
    }

private:
    CURL* m_easy = nullptr;
};

// The handle belongs to the thread, not to the call: a stream handler that starts another HttpHead
// or HttpGetStream on the same thread would reset the handle in mid-transfer.
CURL* ThreadEasy(const std::string& url, const HttpTimeouts& timeouts, char* errorBuffer) {
    thread_local ThreadTransfer transfer;
    return transfer.Prepare(url, timeouts, errorBuffer);
}

size_t FeedHead(char* data, size_t size, size_t count, void* user) {
    static_cast<detail::ResponseHead*>(user)->Feed(data, size * count);
    return size * count;
}

// Without a write callback curl would print body bytes to stdout; claiming the full count lets the
// transfer go on.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// Gives -1 unless the whole header value is a non-negative number: "1024" gives 1024, "12ab" stops
// after two characters and gives -1, and an empty or overflowing value makes stoll throw, which
// also ends as -1.
int64_t ContentLengthOf(const detail::ResponseHead& head) {
    const std::string* v = head.Find("content-length");
    if (!v) return -1;
    try {
        size_t used = 0;
        long long n = std::stoll(*v, &used);
        return used == v->size() && n >= 0 ? n : -1;
    } catch (...) {
        return -1;
    }
}

struct StreamContext {
    const HttpStreamHandler* handler;
    const std::string* url;
    int64_t from;
    CURL* easy;
    detail::ResponseHead head;
    HttpStreamResult result;
    bool headDelivered = false;
    std::string pending;  // bytes short of a whole block

    // The head goes out once, at the first body bytes or at the end of a body-less answer.
    bool DeliverHead() {
        if (headDelivered) return true;
        headDelivered = true;
        HttpStreamHead& h = result.head;
        h.status = head.status;
        h.statusLine = head.statusLine;
        h.contentLength = ContentLengthOf(head);
        if (detail::IsFileUrl(detail::ToRequestUrl(*url))) {
            // A file read announces the whole file's size and no range; it starts exactly where
            // it was asked to.
            h.status = from > 0 ? 206 : 200;
            // Asked to start at 100 in a 1000-byte file, this reports range 100-999 of 1000 and a
            // body length of 900.
            if (from > 0 && h.contentLength > from) {
                h.rangeStart = from;
                h.rangeEnd = h.contentLength - 1;
                h.rangeTotal = h.contentLength;
                h.contentLength -= from;
            }
        }
        if (h.contentLength < 0) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
                h.contentLength = length;
        }
        if (const std::string* cr = head.Find("content-range")) {
            h.contentRange = *cr;
            // An unreadable range still reaches the handler as text, with its numbers set to -1.
            if (!detail::ParseContentRange(*cr, h.rangeStart, h.rangeEnd, h.rangeTotal))
                h.rangeStart = h.rangeEnd = h.rangeTotal = -1;
        }
        if (handler->onHead && !handler->onHead(h)) {
            result.stopped = true;
            return false;
        }
        return true;
    }

    bool Block(const char* data, size_t size) {
        if (handler->onBlock && !handler->onBlock(data, size)) {
            result.stopped = true;
            return false;
        }
        result.received += static_cast<int64_t>(size);
        return true;
    }

    // curl delivers chunks of varying size, and this cuts them into blocks of 1024. A first chunk
    // of 1500 yields one block and leaves 476 pending; a next chunk of 600 gives 548 to complete
    // that block and leaves 52. Returning anything but the chunk's size makes curl fail the
    // transfer, hence the 0 on a stop.
    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto* c = static_cast<StreamContext*>(user);
        const size_t total = size * count;
        if (!c->DeliverHead()) return 0;
        size_t used = 0;
        if (!c->pending.empty()) {
            size_t take = std::min(HttpStreamBlockSize - c->pending.size(), total);
            c->pending.append(data, take);
            used = take;
            // Here the whole chunk went into pending; falling through would let the final assign
            // overwrite those bytes.
            if (c->pending.size() < HttpStreamBlockSize) return total;
            if (!c->Block(c->pending.data(), c->pending.size())) return 0;
            c->pending.clear();
        }
        while (total - used >= HttpStreamBlockSize) {
            if (!c->Block(data + used, HttpStreamBlockSize)) return 0;
            used += HttpStreamBlockSize;
        }
        c->pending.assign(data + used, total - used);
        return total;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* c = static_cast<StreamContext*>(user);
        if (c->handler->isCancelled && c->handler->isCancelled()) {
            c->result.stopped = true;
            return 1;
        }
        return 0;
    }
};

}  // namespace

std::string PercentEncodePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    // The byte must be unsigned: with a negative char, c >> 4 would index outside hex. Byte 0xE9
    // becomes %E9, a space %20.
    for (unsigned char c : path) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

HttpTimeouts GetDefaultHttpTimeouts() {
    std::lock_guard lock(TimeoutMutex());
    return DefaultTimeouts();
}

void SetDefaultHttpTimeouts(const HttpTimeouts& timeouts) {
    std::lock_guard lock(TimeoutMutex());
    DefaultTimeouts() = timeouts;
}

HttpHeadResult HttpHead(const std::string& url, const HttpTimeouts& timeouts) {
    char errorBuffer[CURL_ERROR_SIZE];
    CURL* easy = ThreadEasy(url, timeouts, errorBuffer);
    detail::ResponseHead head;
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &FeedHead);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &head);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    const CURLcode code = curl_easy_perform(easy);
    HttpHeadResult r;
    if (code != CURLE_OK) {
        r.error = detail::TransferErrorText(code, errorBuffer);
        // The handle outlives this stack buffer, so it must not keep pointing at it.
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
        return r;
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.statusLine = head.statusLine;
    r.contentLength = ContentLengthOf(head);
    if (const std::string* v = head.Find("etag")) r.etag = *v;
    if (const std::string* v = head.Find("last-modified")) r.lastModified = *v;
    // A file read has no HTTP status, so success is reported as 200.
    if (detail::IsFileUrl(detail::ToRequestUrl(url))) r.status = 200;
    if (r.contentLength < 0 && (r.status == 200 || detail::IsFileUrl(detail::ToRequestUrl(url)))) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
            r.contentLength = length;
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    return r;
}

HttpStreamResult HttpGetStream(const std::string& url, int64_t from, const HttpStreamHandler& handler,
                               const HttpTimeouts& timeouts, const std::string& ifRange) {
    char errorBuffer[CURL_ERROR_SIZE];
    CURL* easy = ThreadEasy(url, timeouts, errorBuffer);
    StreamContext c;
    c.handler = &handler;
    c.url = &url;
    c.from = from;
    c.easy = easy;
    c.pending.reserve(HttpStreamBlockSize);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &FeedHead);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &c.head);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &StreamContext::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &c);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &StreamContext::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &c);
    // curl calls the progress function only when this option is off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // Starting at byte 500, the range reads "500-", which is open-ended.
    if (from > 0) curl_easy_setopt(easy, CURLOPT_RANGE, (std::to_string(from) + "-").c_str());
    // A validator never holds a line break: one that does (a hostile header) is not sent.
    curl_slist* headers = nullptr;
    if (from > 0 && !ifRange.empty() && ifRange.find_first_of("\r\n") == std::string::npos) {
        headers = curl_slist_append(nullptr, ("If-Range: " + ifRange).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    }
    const CURLcode code = curl_easy_perform(easy);
    // curl does not copy the header list, so the handle has to let go of it before the list is
    // freed.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (code == CURLE_OK) {
        // If no body bytes arrived, the head goes out here; otherwise this hands on the last
        // block, shorter than 1024.
        if (c.DeliverHead() && !c.pending.empty()) c.Block(c.pending.data(), c.pending.size());
    } else if (!c.result.stopped) {
        c.result.error = detail::TransferErrorText(code, errorBuffer);
        // The bytes that did arrive before the connection broke are good: hand them on too.
        if (c.headDelivered && !c.pending.empty()) c.Block(c.pending.data(), c.pending.size());
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    return std::move(c.result);
}

}  // namespace engine
