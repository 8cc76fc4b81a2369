/*
 * Runs web requests on one background thread through a libcurl multi handle while the owner's
 * thread polls for the outcome. The setters fill a shared state, SendWebRequest queues it, and the
 * worker turns it into an easy handle, drives it and ends it through Complete or Fail. Both finish
 * in Release, whose store to 'done' publishes the outcome. Settings must come before the send,
 * because the worker then reads the same fields without a lock. Dispose raises 'abort' on a
 * running state and swaps in a finished one, so the owner never waits for the worker.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/lua/Register.h"
#include "engine/net/detail/HttpCurl.h"

namespace engine {

namespace detail {

// What one request shares with the web-request thread. The fields of the outcome are written by
// that thread before 'done' is set (release) and never after, so the owner reads them freely once
// it has seen 'done' (acquire).
struct WebRequestState {
    // Set by the owner before the request starts; read-only afterwards.
    WebRequest::Method method = WebRequest::Method::Get;
    std::string url;
    // Tells an empty body from no body at all: a set but empty body is still sent as a POST.
    bool hasBody = false;
    std::string body;
    std::string contentType;
    // A negative rangeFrom means no range; a negative rangeTo leaves the range open at its end.
    int64_t rangeFrom = -1, rangeTo = -1;
    std::vector<std::string> headerLines;

    // Web-request thread only while running.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ResponseHead head;

    // The outcome.
    DownloadHandler received;
    WebRequest::Result result = WebRequest::Result::InProgress;
    int64_t responseCode = 0;
    std::string error;

    std::atomic<bool> done{false};
    // Raised by the owner, read by the worker. It carries no other data with it, so the callbacks
    // can read it relaxed.
    std::atomic<bool> abort{false};

    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto* s = static_cast<WebRequestState*>(user);
        // Taking fewer bytes than offered makes libcurl fail the transfer, which stops an aborted
        // body at its next chunk.
        if (s->abort.load(std::memory_order_relaxed)) return 0;
        s->received.m_data.append(data, size * count);
        return size * count;
    }
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        static_cast<WebRequestState*>(user)->head.Feed(data, size * count);
        return size * count;
    }
    // A non-zero return makes libcurl abort, which also covers times when no body data arrives and
    // OnWrite is not called.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<WebRequestState*>(user)->abort.load(std::memory_order_relaxed) ? 1 : 0;
    }

    // Builds the transfer; false (with the error filled) when libcurl refuses it.
    bool Begin() {
        easy = curl_easy_init();
        if (!easy) {
            error = "cannot create a transfer";
            return false;
        }
        // libcurl keeps the pointer to errorBuffer, so the buffer lives in the state and not on
        // the stack.
        ApplyCommonOptions(easy, errorBuffer);
        const std::string target = ToRequestUrl(url);
        curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequestState::OnWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequestState::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebRequestState::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        // libcurl calls the progress function only when this is off, so without it OnProgress
        // would never see an abort.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        if (method == WebRequest::Method::Head) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        if (method == WebRequest::Method::Post || hasBody) {
            // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once;
            // otherwise libcurl would measure the text and stop at a zero byte.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
            if (!contentType.empty())
                headerList = curl_slist_append(headerList, ("Content-Type: " + contentType).c_str());
        }
        // libcurl does not copy the list, so headerList stays with the state until Release.
        for (const auto& line : headerLines) headerList = curl_slist_append(headerList, line.c_str());
        if (headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        // From 600 to 999 gives "600-999"; from 600 with a negative end gives "600-", everything
        // after the first 600 bytes.
        if (rangeFrom >= 0) {
            std::string range = std::to_string(rangeFrom) + "-" + (rangeTo >= 0 ? std::to_string(rangeTo) : "");
            curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
        }
        return true;
    }

    // Turns libcurl's result into the outcome. The worker must have taken the handle out of the
    // multi handle, since Release frees it at the end. Abort is tested first, so a disposed
    // request reads as aborted whatever code its callbacks caused.
    void Complete(CURLcode code) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        const bool file = IsFileUrl(ToRequestUrl(url));
        if (abort.load()) {
            result = WebRequest::Result::ConnectionError;
            error = "Request aborted";
        } else if (code != CURLE_OK) {
            result = WebRequest::Result::ConnectionError;
            error = TransferErrorText(code, errorBuffer);
        } else if (file) {
            // A file transfer has no HTTP status and would report 0, so a successful read gets
            // 200.
            status = 200;
            result = WebRequest::Result::Success;
        } else if (status >= 400) {
            result = WebRequest::Result::ProtocolError;
            // With no status line recorded, a 404 reads "HTTP 404".
            error = head.statusLine.empty() ? "HTTP " + std::to_string(status) : head.statusLine;
        } else {
            result = WebRequest::Result::Success;
        }
        responseCode = status;
        // When the head had no content-length but libcurl knows the size, it is added under the
        // lower-case name that Find compares with. A length of -1 means unknown and adds nothing.
        if (code == CURLE_OK && !head.Find("content-length")) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
                head.headers.emplace_back("content-length", std::to_string(length));
        }
        Release();
    }

    // Ends a request without a transfer result, so responseCode stays 0. An easy handle that was
    // added must be removed from the multi handle first.
    void Fail(std::string text) {
        result = WebRequest::Result::ConnectionError;
        error = std::move(text);
        Release();
    }

    // The easy handle goes before the header list it points to. 'done' is set last, because the
    // owner may read the outcome from that moment on. Null handles are skipped, so it also serves
    // a request that never began.
    void Release() {
        if (easy) curl_easy_cleanup(easy);
        easy = nullptr;
        if (headerList) curl_slist_free_all(headerList);
        headerList = nullptr;
        done.store(true, std::memory_order_release);
    }
};

namespace {

// The one thread that runs every web request, through a libcurl multi handle.
class WebRequestService {
public:
    // The thread starts with the first use and is joined when the static is destroyed at exit.
    static WebRequestService& Instance() {
        static WebRequestService service;
        return service;
    }

    void Start(std::shared_ptr<WebRequestState> state) {
        {
            std::lock_guard lock(m_mutex);
            m_incoming.push_back(std::move(state));
        }
        // Waking after the lock is released spares the worker from running straight into a held
        // mutex.
        Wake();
    }

    // Unlike other multi calls, libcurl allows this one from another thread while the worker
    // polls.
    void Wake() { curl_multi_wakeup(m_multi); }

private:
    WebRequestService() {
        EnsureCurlGlobal();
        m_multi = curl_multi_init();
        // Started last, because Run uses the multi handle right away.
        m_thread = std::thread([this] { Run(); });
    }

    ~WebRequestService() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        Wake();
        m_thread.join();
        curl_multi_cleanup(m_multi);
    }

    // Each round takes over the queue, begins new requests, drops aborted ones, drives the
    // transfers, reports the finished ones and then sleeps until there is work.
    void Run() {
        std::vector<std::shared_ptr<WebRequestState>> active, incoming;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stop) break;
                // Swapping keeps the lock short: transfers are set up without blocking a caller in
                // Start.
                incoming.swap(m_incoming);
            }
            for (auto& s : incoming) {
                if (s->abort.load()) {
                    s->Fail("Request aborted");
                } else if (!s->Begin()) {
                    s->Fail(s->error);
                } else {
                    curl_multi_add_handle(m_multi, s->easy);
                    // This reference keeps the state alive while libcurl holds raw pointers to it,
                    // even after the owner has let go of it.
                    active.push_back(std::move(s));
                }
            }
            incoming.clear();
            // Disposed requests leave at once, without waiting for their next progress call.
            for (auto it = active.begin(); it != active.end();) {
                if ((*it)->abort.load()) {
                    // Removal comes before Fail, which frees the easy handle.
                    curl_multi_remove_handle(m_multi, (*it)->easy);
                    (*it)->Fail("Request aborted");
                    it = active.erase(it);
                } else {
                    ++it;
                }
            }
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                // Copied out now, because the message does not survive the removal of its handle
                // below.
                const CURLcode code = msg->data.result;
                auto it = std::find_if(active.begin(), active.end(), [&](auto& s) { return s->easy == easy; });
                curl_multi_remove_handle(m_multi, easy);
                if (it == active.end()) continue;
                (*it)->Complete(code);
                active.erase(it);
            }
            // Sleeps for up to a second, less when a socket or libcurl timer is due. A wake-up
            // sent before this call makes it return at once, so a request queued during the round
            // is not left waiting.
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        // On shutdown the running transfers are ended here, so their handles are gone before the
        // destructor cleans up the multi handle.
        for (auto& s : active) {
            curl_multi_remove_handle(m_multi, s->easy);
            s->Fail("Request aborted");
        }
    }

    std::mutex m_mutex;
    std::vector<std::shared_ptr<WebRequestState>> m_incoming;
    bool m_stop = false;
    CURLM* m_multi = nullptr;
    std::thread m_thread;
};

const DownloadHandler& EmptyHandler() {
    static const DownloadHandler empty;
    return empty;
}

}  // namespace
}  // namespace detail

// The URL is kept here as well as in the state, so GetUrl still answers after Dispose has replaced
// the state.
WebRequest::WebRequest(Method method, std::string url)
    : m_method(method), m_url(std::move(url)), m_state(std::make_shared<detail::WebRequestState>()) {
    m_state->method = method;
    m_state->url = m_url;
}

WebRequest::~WebRequest() { Dispose(); }

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Method::Get, std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string formData) {
    auto r = std::make_shared<WebRequest>(Method::Post, std::move(url));
    r->SetPostData(std::move(formData), "application/x-www-form-urlencoded");
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Head(std::string url) {
    return std::make_shared<WebRequest>(Method::Head, std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::GetRange(std::string url, int64_t from, int64_t to) {
    auto r = std::make_shared<WebRequest>(Method::Get, std::move(url));
    r->SetRange(from, to);
    return r;
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (m_sent || m_disposed) return;
    // Lines are appended and not merged, so setting a name twice sends two lines.
    m_state->headerLines.push_back(name + ": " + value);
}

void WebRequest::SetPostData(std::string body, std::string contentType) {
    if (m_sent || m_disposed) return;
    m_state->hasBody = true;
    m_state->body = std::move(body);
    m_state->contentType = std::move(contentType);
}

void WebRequest::SetRange(int64_t from, int64_t to) {
    if (m_sent || m_disposed) return;
    // A negative start counts as 0: -5 to 99 asks for "0-99".
    m_state->rangeFrom = from < 0 ? 0 : from;
    m_state->rangeTo = to;
}

void WebRequest::SendWebRequest() {
    if (m_sent || m_disposed) return;
    // Set before the hand-over; from here on the setters leave the state alone, as the worker may
    // be reading it.
    m_sent = true;
    detail::WebRequestService::Instance().Start(m_state);
}

// The acquire load pairs with the release store in Release. The getters below go through this
// check before they touch the outcome.
bool WebRequest::IsDone() const { return m_state->done.load(std::memory_order_acquire); }

WebRequest::Result WebRequest::GetResult() const { return IsDone() ? m_state->result : Result::InProgress; }

int64_t WebRequest::GetResponseCode() const { return IsDone() ? m_state->responseCode : 0; }

const std::string& WebRequest::GetError() const {
    // A reference is returned, so the answer for a running request needs a string that outlives
    // the call.
    static const std::string none;
    return IsDone() ? m_state->error : none;
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    if (!IsDone()) return {};
    const std::string* v = m_state->head.Find(name);
    return v ? *v : std::string();
}

const DownloadHandler& WebRequest::GetDownloadHandler() const {
    // While the transfer runs, the caller gets a shared empty handler, because the worker may be
    // appending to the real one.
    return IsDone() ? m_state->received : detail::EmptyHandler();
}

// A finished request loses only its body and keeps its result, status and headers. One that is
// unsent or still running becomes a finished "Request aborted" at once.
void WebRequest::Dispose() {
    if (m_disposed) return;
    m_disposed = true;
    if (IsDone()) {
        // Swapping with a temporary gives the memory back, where clear() could keep the capacity.
        std::string().swap(m_state->received.m_data);
        return;
    }
    // The web-request thread keeps the running state until it has removed the transfer; this
    // request answers from a state of its own from now on.
    if (m_sent) {
        // The flag is set before the wake-up, so the round it triggers finds it. An unsent request
        // skips this and does not start the service just to be disposed.
        m_state->abort.store(true);
        detail::WebRequestService::Instance().Wake();
    }
    auto aborted = std::make_shared<detail::WebRequestState>();
    aborted->result = Result::ConnectionError;
    aborted->error = "Request aborted";
    aborted->done.store(true);
    m_state = std::move(aborted);
}

}  // namespace engine
