#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// How the server answers one path. The defaults serve 'body' like a plain static file server:
// GET, POST and HEAD with Content-Length, "Range: bytes=L-" and "bytes=L-R" as 206 with
// Content-Range, a range starting at or past the end as 416.
struct HttpRoute {
    std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
    int status = 200;           // 400 or above: answered with that status and a short text body
    bool ignoreRange = false;   // answer 200 with the whole body whatever the Range asks
    bool omitLength = false;    // no Content-Length (the connection closes after the body); HEAD
                                // still announces headLength when that is set
    int64_t headLength = -1;    // >= 0: the length HEAD announces instead of the body's
    int64_t rangeSkew = 0;      // a 206 serves (and labels) bytes from the asked start + rangeSkew
    int64_t cutAfter = -1;      // >= 0: send this many body bytes of a GET, then close early
    int64_t stallAfter = -1;    // >= 0: send the head and this many body bytes of a GET, then go silent
    bool stallBeforeHead = false;  // accept the request and never answer (any method)
    std::string redirectTo;     // non-empty: answer 302 with this Location (a path or a URL)
    std::string contentType = "application/octet-stream";
    // Sent as ETag and Last-Modified with HEAD and GET when not empty. A range asked with an
    // If-Range that matches neither is answered 200 with the whole body.
    std::string etag;
    std::string lastModified;

    static HttpRoute File(std::string bytes) {
        HttpRoute r;
        r.body = std::make_shared<const std::string>(std::move(bytes));
        return r;
    }
};

// An HTTP/1.1 server for tests, inside the test process: it listens on 127.0.0.1 at a port the
// system picks, serves from its own threads (one per connection, keep-alive honoured) and records
// every request. Unknown paths answer 404. Destruction closes every connection, stalled ones too,
// and joins every thread.
class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;  // as sent, query included
        std::string path;    // percent-decoded, without the query
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
        int stallGeneration = 0;  // stalls of this request end with the next ReleaseStalls
        std::string Header(const std::string& lowerName) const {
            auto it = headers.find(lowerName);
            return it == headers.end() ? std::string() : it->second;
        }
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT" + path (path starts with '/').
    std::string Url(const std::string& path = "/") const;

    // Routes are matched on the decoded path; a new route for a path replaces the old one.
    void Serve(const std::string& path, HttpRoute route);
    void ServeFile(const std::string& path, std::string bytes) { Serve(path, HttpRoute::File(std::move(bytes))); }
    void Remove(const std::string& path);

    std::vector<Request> Requests() const;
    // Requests of that method ("GET", "HEAD", "POST") for that decoded path.
    int Count(const std::string& method, const std::string& path) const;
    void ClearRequests();

    // Closes every connection that is stalled now, or whose request already arrived and is about
    // to stall (the client sees the connection drop).
    void ReleaseStalls();

    // Closes the listening socket and every connection; later connects are refused.
    void Stop();

private:
    void AcceptLoop();
    void ServeConnection(int fd);
    // Answers one request; false when the connection must close afterwards.
    bool Answer(int fd, const Request& request);
    void Stall(int fd, int generation);

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_stallGeneration{0};
    mutable std::mutex m_mutex;
    std::map<std::string, HttpRoute> m_routes;
    std::vector<Request> m_requests;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};

}  // namespace testing_support
