/*
 * Accepts connections on one thread and gives each connection a thread of its own, which cuts
 * requests out of a byte buffer, records them and answers from a copy of the matching route.
 * m_mutex guards the routes, the request log, the open descriptors and the thread list. The stop
 * flag and the stall generation are atomics, so a stalled thread can watch them without the lock.
 * Shutdown has a fixed order: end the accept thread first, then the connections, and join their
 * threads with the lock released.
 */
#include "common/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace testing_support {

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A '%' without two hex digits after it is copied as it stands, and '+' is not turned into a
// space. "/a%20b" becomes "/a b", while "/a%2" stays unchanged.
std::string PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

const char* Reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 206: return "Partial Content";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 416: return "Range Not Satisfiable";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// send may take only part of the data, so this loops until all of it is handed over. MSG_NOSIGNAL
// makes a client that hung up show as a false result; otherwise SIGPIPE could end the whole test
// process.
bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SendAll(int fd, const std::string& s) { return SendAll(fd, s.data(), s.size()); }

// Ends with the blank line that closes the head, so the caller can send the body straight after
// it. Content-Length is not added here.
std::string Head(int status, const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string h = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    for (const auto& [k, v] : headers) h += k + ": " + v + "\r\n";
    return h + "\r\n";
}

// "bytes=L-" or "bytes=L-R"; false for anything else (answered as if no range was asked).
bool ParseRange(const std::string& value, int64_t& from, int64_t& to) {
    std::string v = Trim(value);
    if (v.rfind("bytes=", 0) != 0) return false;
    v = v.substr(6);
    size_t dash = v.find('-');
    // A dash in first place is the suffix form ("bytes=-500"), and a comma means several ranges;
    // both are refused.
    if (dash == std::string::npos || dash == 0 || v.find(',') != std::string::npos) return false;
    try {
        from = std::stoll(v.substr(0, dash));
        // An open end is reported as -1: "bytes=100-" gives from 100 and to -1. std::stoll throws
        // on text or overflow, which the catch turns into false; from may already be written by
        // then, so callers must not use the outputs after a false.
        to = dash + 1 < v.size() ? std::stoll(v.substr(dash + 1)) : -1;
    } catch (...) {
        return false;
    }
    return from >= 0 && (to < 0 || to >= from);
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) throw std::runtime_error("loopback server: socket failed");
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads the choice back for Url
    // and Port.
    addr.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 64) != 0) {
        ::close(m_listenFd);
        throw std::runtime_error("loopback server: bind or listen failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// A request that is already being answered keeps the route copy it took, so a replacement affects
// later lookups only.
void LoopbackHttpServer::Serve(const std::string& path, HttpRoute route) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(route);
}

void LoopbackHttpServer::Remove(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_routes.erase(path);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int LoopbackHttpServer::Count(const std::string& method, const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(), [&](const Request& r) {
        return r.method == method && r.path == path;
    }));
}

void LoopbackHttpServer::ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// The exchange lets the shutdown run once, so the destructor does nothing after an explicit Stop.
void LoopbackHttpServer::Stop() {
    if (m_stopping.exchange(true)) return;
    ::shutdown(m_listenFd, SHUT_RDWR);
    // The shutdown above wakes the blocked accept4. The descriptor is closed only after the join,
    // so the accept thread cannot call accept4 on a number the system has given to something else.
    // After the join no new connection or thread can be added either.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    ::close(m_listenFd);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        // Shut down but not closed: this wakes a thread blocked in recv, and each connection
        // thread closes its own descriptor.
        for (int fd : m_connections) ::shutdown(fd, SHUT_RDWR);
        threads.swap(m_threads);
    }
    // Joined without the lock, because ServeConnection takes m_mutex on its way out and would
    // otherwise deadlock with this loop.
    for (auto& t : threads) t.join();
}

void LoopbackHttpServer::AcceptLoop() {
    while (!m_stopping) {
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that left before being accepted is no reason to
            // stop; other errors, such as the one after Stop's shutdown, end the loop.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;
        }
        // Head and body go out in separate sends; without TCP_NODELAY the second could wait for
        // the client's acknowledgement of the first.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard lock(m_mutex);
        // A connection accepted while Stop is already running is dropped here and gets no thread.
        if (m_stopping) {
            ::close(fd);
            break;
        }
        m_connections.push_back(fd);
        m_threads.emplace_back([this, fd] { ServeConnection(fd); });
    }
}

// Loops over the requests of one connection. Bytes received beyond the current request stay in
// buffer for the next round, so keep-alive and pipelined requests both work. Each break leads to
// the cleanup at the end, which closes the descriptor.
void LoopbackHttpServer::ServeConnection(int fd) {
    std::string buffer;
    char chunk[16384];
    auto fill = [&]() {
        ssize_t n;
        do n = ::recv(fd, chunk, sizeof chunk, 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    };
    for (;;) {
        size_t end;
        bool open = true;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
            if (!(open = fill())) break;
        if (!open) break;
        Request req;
        std::string head = buffer.substr(0, end);
        buffer.erase(0, end + 4);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        // The target lies between the first and the last space: "GET /a?b=1 HTTP/1.1" has them at
        // 3 and 10, which gives "/a?b=1". With fewer than two spaces the connection closes without
        // an answer.
        size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
        if (sp1 == std::string::npos || sp2 <= sp1) break;
        req.method = requestLine.substr(0, sp1);
        req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        // The query is cut off before decoding, so an encoded question mark (%3F) remains part of
        // the path.
        req.path = PercentDecode(req.target.substr(0, req.target.find('?')));
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t e = head.find("\r\n", pos);
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(pos, e - pos);
            size_t colon = line.find(':');
            if (colon != std::string::npos) req.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
            pos = e + 2;
        }
        size_t length = 0;
        if (!req.Header("content-length").empty()) length = std::stoull(req.Header("content-length"));
        // A client that sent this header may hold its body back until the interim answer arrives,
        // and the loop below would be left waiting for it.
        if (length > 0 && Lower(req.Header("expect")) == "100-continue" && !SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
            break;
        while (buffer.size() < length)
            if (!(open = fill())) break;
        if (!open) break;
        req.body = buffer.substr(0, length);
        buffer.erase(0, length);
        // Taken before the request is recorded: a ReleaseStalls after a test saw the request
        // always ends its stall.
        req.stallGeneration = m_stallGeneration;
        {
            // Recorded before it is answered, so a test that has its response finds the request in
            // the log.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(req);
        }
        if (!Answer(fd, req) || Lower(req.Header("connection")) == "close") break;
    }
    {
        // Taken off the list before the close, so Stop cannot shut down a descriptor number that
        // has since been reused.
        std::lock_guard lock(m_mutex);
        m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), fd), m_connections.end());
    }
    ::close(fd);
}

// Each stall compares the counter with the value its request took. A request that took 3 ends once
// this makes it 4, while one that arrives later takes 4 and stalls until the next call.
void LoopbackHttpServer::ReleaseStalls() { ++m_stallGeneration; }

// Waits in slices of 20 ms so that a stop or a release is noticed soon. Anything the client sends
// meanwhile is read and thrown away, which also reveals when it closes. Answer returns false after
// a stall, so the connection closes however the wait ended.
void LoopbackHttpServer::Stall(int fd, int generation) {
    char sink[4096];
    while (!m_stopping && generation == m_stallGeneration) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, 20);
        if (r > 0) {
            ssize_t n = ::recv(fd, sink, sizeof sink, 0);
            if (n <= 0) return;  // the client gave up
        }
    }
}

// The checks run in order of precedence: unknown path, stall before the head, redirect, error
// status, HEAD, then the body with its optional range. The route is copied under the lock, so slow
// sends and stalls do not block other threads; the body is shared by pointer and not duplicated.
bool LoopbackHttpServer::Answer(int fd, const Request& req) {
    HttpRoute route;
    bool found;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_routes.find(req.path);
        found = it != m_routes.end();
        if (found) route = it->second;
    }
    if (!found) {
        const std::string text = "not found";
        return SendAll(fd, Head(404, {{"Content-Length", std::to_string(text.size())}, {"Content-Type", "text/plain"}})) &&
               (req.method == "HEAD" || SendAll(fd, text));
    }
    if (route.stallBeforeHead) {
        Stall(fd, req.stallGeneration);
        return false;
    }
    if (!route.redirectTo.empty()) {
        // A path gets this server's own host and port in front; anything else is sent unchanged.
        const std::string location = route.redirectTo[0] == '/' ? Url(route.redirectTo) : route.redirectTo;
        return SendAll(fd, Head(302, {{"Location", location}, {"Content-Length", "0"}}));
    }
    if (route.status >= 400) {
        const std::string text = "error " + std::to_string(route.status);
        return SendAll(fd, Head(route.status, {{"Content-Length", std::to_string(text.size())}, {"Content-Type", "text/plain"}})) &&
               (req.method == "HEAD" || SendAll(fd, text));
    }
    const std::string& body = *route.body;
    const int64_t total = static_cast<int64_t>(body.size());
    std::vector<std::pair<std::string, std::string>> validators;
    if (!route.etag.empty()) validators.emplace_back("ETag", route.etag);
    if (!route.lastModified.empty()) validators.emplace_back("Last-Modified", route.lastModified);
    // HEAD is answered 200 whatever Range it carries, and the cut and stallAfter settings do not
    // apply to it.
    if (req.method == "HEAD") {
        std::vector<std::pair<std::string, std::string>> h = {{"Accept-Ranges", "bytes"}, {"Content-Type", route.contentType}};
        h.insert(h.end(), validators.begin(), validators.end());
        if (route.headLength >= 0)
            h.emplace_back("Content-Length", std::to_string(route.headLength));
        else if (!route.omitLength)
            h.emplace_back("Content-Length", std::to_string(total));
        return SendAll(fd, Head(200, h));
    }
    int status = 200;
    int64_t from = 0, to = total - 1;
    std::vector<std::pair<std::string, std::string>> h = {{"Content-Type", route.contentType}};
    h.insert(h.end(), validators.begin(), validators.end());
    const std::string ifRange = req.Header("if-range");
    // The If-Range text must equal the ETag or the Last-Modified value exactly. Without that
    // header the range counts as valid.
    const bool rangeStillValid = ifRange.empty() || (!route.etag.empty() && ifRange == route.etag) ||
                                 (!route.lastModified.empty() && ifRange == route.lastModified);
    int64_t askFrom = 0, askTo = -1;
    if (!route.ignoreRange && rangeStillValid && ParseRange(req.Header("range"), askFrom, askTo)) {
        // An empty body has total 0, so even "bytes=0-" ends here with 416.
        if (askFrom >= total) {
            return SendAll(fd, Head(416, {{"Content-Range", "bytes */" + std::to_string(total)}, {"Content-Length", "0"}}));
        }
        status = 206;
        // With a body of 1000 bytes, a request for 100-199 and a skew of 10, this serves 110-199
        // and labels it so. Ends past the body are clamped: 900-5000 becomes 900-999.
        from = std::min(askFrom + route.rangeSkew, total - 1);
        to = askTo < 0 ? total - 1 : std::min(askTo, total - 1);
        h.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(total));
    } else {
        h.emplace_back("Accept-Ranges", "bytes");
    }
    // Both ends are inclusive, hence the + 1. An empty body has from 0 and to -1, which gives 0.
    const int64_t size = to - from + 1;
    if (route.omitLength) {
        h.emplace_back("Connection", "close");
    } else {
        h.emplace_back("Content-Length", std::to_string(size));
    }
    if (!SendAll(fd, Head(status, h))) return false;
    const char* data = body.data() + from;
    // The head has already announced the full size, so the client keeps waiting for the rest. When
    // both are set, this wins over cutAfter.
    if (route.stallAfter >= 0) {
        if (!SendAll(fd, data, static_cast<size_t>(std::min(route.stallAfter, size)))) return false;
        Stall(fd, req.stallGeneration);
        return false;
    }
    // Returning false closes the connection, so the client sees the body end before the announced
    // length.
    if (route.cutAfter >= 0) {
        SendAll(fd, data, static_cast<size_t>(std::min(route.cutAfter, size)));
        return false;
    }
    // Without a Content-Length only the end of the connection marks the end of the body, so
    // omitLength has to answer false even after a complete send.
    return SendAll(fd, data, static_cast<size_t>(size)) && !route.omitLength;
}

}  // namespace testing_support
