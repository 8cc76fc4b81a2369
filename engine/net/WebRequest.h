#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/DownloadHandler.h"

namespace engine {

namespace detail {
struct WebRequestState;
}

// One HTTP(S) or file request that runs by itself on the engine's web-request thread while the
// caller's thread goes on; the caller polls IsDone and then reads the outcome. Redirects are
// followed. A URL without "scheme://" is a path of a local file (a package path) and is read as a
// file URL; file reads answer 200 on success.
//
// Create it, set headers, call SendWebRequest once. Everything here is meant for one thread (the
// main thread in the game); only the transfer itself runs elsewhere. Dispose (or destruction)
// aborts a running transfer and releases the received data.
class WebRequest {
public:
    enum class Method { Get, Post, Head };
    enum class Result {
        InProgress,
        Success,
        ConnectionError,  // no answer: refused, reset, time-out, unreadable file, aborted
        ProtocolError,    // an answer with a status of 400 or above
    };

    static std::shared_ptr<WebRequest> Get(std::string url);
    // A form POST: formData goes unchanged as the body, typed application/x-www-form-urlencoded.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string formData);
    static std::shared_ptr<WebRequest> Head(std::string url);
    // A GET of bytes from..to (inclusive); to < 0 asks for everything from 'from' on.
    static std::shared_ptr<WebRequest> GetRange(std::string url, int64_t from, int64_t to = -1);

    explicit WebRequest(Method method, std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Before SendWebRequest only.
    void SetRequestHeader(const std::string& name, const std::string& value);
    void SetPostData(std::string body, std::string contentType);
    void SetRange(int64_t from, int64_t to = -1);
    // Starts the transfer; a second call does nothing.
    void SendWebRequest();

    const std::string& GetUrl() const { return m_url; }
    Method GetMethod() const { return m_method; }
    bool IsSent() const { return m_sent; }
    // True once the transfer ended (success or failure) or the request was disposed.
    bool IsDone() const;
    // The outcome once done; InProgress before.
    Result GetResult() const;
    bool IsNetworkError() const { return GetResult() == Result::ConnectionError; }
    bool IsHttpError() const { return GetResult() == Result::ProtocolError; }
    // The status of the last answer (after redirects); 0 when none came.
    int64_t GetResponseCode() const;
    // Empty on success; the transfer's error text, or the status line ("HTTP/1.1 404 Not Found")
    // of an error status.
    const std::string& GetError() const;
    // A header of the last answer (any case), empty when it has none.
    std::string GetResponseHeader(const std::string& name) const;
    // The body received; complete once done. Bytes already received while running are not shown.
    const DownloadHandler& GetDownloadHandler() const;

    // Aborts a running transfer (it ends as a ConnectionError "Request aborted") and frees the
    // received data. Safe to call more than once.
    void Dispose();
    bool IsDisposed() const { return m_disposed; }

private:
    Method m_method;
    std::string m_url;
    bool m_sent = false;
    bool m_disposed = false;
    std::shared_ptr<detail::WebRequestState> m_state;
};

}  // namespace engine
