#pragma once
// TCP connections as the system's connection layer uses them: asynchronous connect, read and
// write, completions on a worker thread, and a close that never blocks. TcpTransport makes the
// sockets and TcpResolver turns host names into addresses; both can be replaced (tests use fakes
// that need no network).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class TcpFamily { V4, V6 };

struct TcpAddress {
    std::string ip;  // numeric form, "127.0.0.1" or "::1"
    TcpFamily family = TcpFamily::V4;
};

enum class TcpErrorKind {
    None,
    // The operation was cut short because this side closed the socket (an aborted operation or a
    // descriptor that is no longer valid).
    Aborted,
    // The peer closed its side: a read found the end of the stream.
    EndOfStream,
    // Everything else: refused, reset, unreachable, timed out, ...
    Failed,
};

struct TcpError {
    TcpErrorKind kind = TcpErrorKind::None;
    std::string message;
    explicit operator bool() const { return kind != TcpErrorKind::None; }
};

// Applied to the socket when it is opened. The timeouts only govern blocking calls; every call
// here is asynchronous.
struct TcpSocketOptions {
    int sendTimeoutMs = 1000;
    int receiveTimeoutMs = 10000;
    bool linger = true;
    int lingerSeconds = 10;
    bool noDelay = true;
};

// One socket. Any thread may start operations; each handler runs later on a worker thread, never
// inside the call that started it. At most one read and one write may be outstanding at a time.
class TcpSocket {
public:
    using ConnectHandler = std::function<void(const TcpError&)>;
    using ReadHandler = std::function<void(const TcpError&, size_t bytesRead)>;
    // Gets the written buffer back, so the caller can reuse its memory for the next write.
    using WriteHandler = std::function<void(const TcpError&, std::vector<uint8_t>&& written)>;

    virtual ~TcpSocket() = default;

    // Tries the addresses in order until one accepts; the handler gets the last failure when none
    // does. Every address must be of the family the socket was opened for.
    virtual void AsyncConnect(std::vector<TcpAddress> addresses, uint16_t port, ConnectHandler handler) = 0;
    // Reads up to count bytes into buffer, which must stay valid until the handler runs. The peer
    // closing gives EndOfStream with 0 bytes.
    virtual void AsyncRead(uint8_t* buffer, size_t count, ReadHandler handler) = 0;
    // Writes every byte of data before the handler runs (or fails part way).
    virtual void AsyncWrite(std::vector<uint8_t> data, WriteHandler handler) = 0;
    // Closes without waiting for the linger time: outstanding operations end with Aborted, and any
    // lingering send of queued bytes happens off the calling thread. Closing twice is harmless.
    virtual void Close() = 0;
    // True from a successful connect until Close or a failed read or write.
    virtual bool IsConnected() const = 0;
};

}  // namespace engine
