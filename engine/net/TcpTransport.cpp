#include "engine/net/TcpTransport.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <asio.hpp>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/core/Debug.h"

namespace engine {
namespace {

// The worker thread that runs every socket completion. The context is never destroyed: sockets
// held by static objects may outlive any static destructor order, and an io_context must outlive
// its sockets. At exit the thread is stopped and joined before static objects go away, so no
// completion runs while the error categories or the log it uses are being destroyed.
class TcpWorker {
public:
    static TcpWorker& Get() {
        static TcpWorker* worker = new TcpWorker();
        return *worker;
    }
    asio::io_context& Io() { return m_io; }

private:
    TcpWorker() : m_guard(asio::make_work_guard(m_io)) {
        // Construct what completions use before registering the exit hook: statics are destroyed
        // in reverse order of construction and exit hooks interleave with them, so these outlive
        // the hook.
        (void)asio::error::get_misc_category();
        (void)asio::error::get_netdb_category();
        (void)asio::error::get_addrinfo_category();
        (void)std::system_category();
        (void)Debug::ListenerCount();
        m_thread = std::thread([this] {
            for (;;) {
                try {
                    m_io.run();
                    return;
                } catch (...) {
                    // A handler must not take the worker down; the handlers here catch their own
                    // errors, so this only guards against the unexpected.
                }
            }
        });
        std::atexit(&TcpWorker::StopAtExit);
    }

    static void StopAtExit() {
        TcpWorker& w = Get();
        w.m_io.stop();
        if (w.m_thread.joinable()) w.m_thread.join();
    }

    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_guard;
    std::thread m_thread;
};

TcpError MapError(const asio::error_code& ec) {
    if (!ec) return {};
    if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) {
        return {TcpErrorKind::Aborted, ec.message()};
    }
    if (ec == asio::error::eof) return {TcpErrorKind::EndOfStream, ec.message()};
    return {TcpErrorKind::Failed, ec.message()};
}

void SetTimeout(int fd, int option, int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// Every operation on the asio socket runs on one strand, so calls from the main thread and
// completions on the worker never touch the socket at the same time.
class AsioTcpSocket final : public TcpSocket, public std::enable_shared_from_this<AsioTcpSocket> {
public:
    AsioTcpSocket(asio::io_context& io, TcpFamily family, const TcpSocketOptions& options)
        : m_strand(asio::make_strand(io)), m_socket(m_strand), m_family(family), m_options(options) {}

    ~AsioTcpSocket() override { CloseNow(); }

    void AsyncConnect(std::vector<TcpAddress> addresses, uint16_t port, ConnectHandler handler) override {
        asio::post(m_strand, [self = shared_from_this(), addresses = std::move(addresses), port,
                              handler = std::move(handler)]() mutable {
            self->TryConnect(std::make_shared<std::vector<TcpAddress>>(std::move(addresses)), 0, port,
                             std::move(handler), TcpError{TcpErrorKind::Failed, "no address to connect to"});
        });
    }

    void AsyncRead(uint8_t* buffer, size_t count, ReadHandler handler) override {
        asio::dispatch(m_strand, [self = shared_from_this(), buffer, count, handler = std::move(handler)]() mutable {
            if (self->m_closed) {
                asio::post(self->m_strand, [handler = std::move(handler)] {
                    handler({TcpErrorKind::Aborted, "the socket is closed"}, 0);
                });
                return;
            }
            self->m_socket.async_read_some(
                asio::buffer(buffer, count),
                asio::bind_executor(self->m_strand, [self, handler = std::move(handler)](asio::error_code ec, size_t n) {
                    if (ec) self->m_connected = false;
                    handler(MapError(ec), n);
                }));
        });
    }

    void AsyncWrite(std::vector<uint8_t> data, WriteHandler handler) override {
        auto owned = std::make_shared<std::vector<uint8_t>>(std::move(data));
        asio::dispatch(m_strand, [self = shared_from_this(), owned, handler = std::move(handler)]() mutable {
            if (self->m_closed) {
                asio::post(self->m_strand, [owned, handler = std::move(handler)] {
                    handler({TcpErrorKind::Aborted, "the socket is closed"}, std::move(*owned));
                });
                return;
            }
            asio::async_write(self->m_socket, asio::buffer(*owned),
                              asio::bind_executor(self->m_strand, [self, owned, handler = std::move(handler)](
                                                                      asio::error_code ec, size_t) {
                                  if (ec) self->m_connected = false;
                                  handler(MapError(ec), std::move(*owned));
                              }));
        });
    }

    void Close() override {
        m_closed = true;
        m_connected = false;
        asio::dispatch(m_strand, [self = shared_from_this()] { self->CloseNow(); });
    }

    bool IsConnected() const override { return m_connected; }

private:
    void TryConnect(std::shared_ptr<std::vector<TcpAddress>> addresses, size_t index, uint16_t port,
                    ConnectHandler handler, TcpError last) {
        if (m_closed) {
            asio::post(m_strand, [handler = std::move(handler)] { handler({TcpErrorKind::Aborted, "the socket is closed"}); });
            return;
        }
        if (index >= addresses->size()) {
            asio::post(m_strand, [handler = std::move(handler), last] { handler(last); });
            return;
        }
        asio::error_code ec;
        const asio::ip::address ip = asio::ip::make_address((*addresses)[index].ip, ec);
        if (!ec) OpenWithOptions(ec);
        if (ec) {
            CloseNow();
            TryConnect(std::move(addresses), index + 1, port, std::move(handler), MapError(ec));
            return;
        }
        m_socket.async_connect(
            asio::ip::tcp::endpoint(ip, port),
            asio::bind_executor(m_strand, [self = shared_from_this(), addresses, index, port,
                                           handler = std::move(handler)](asio::error_code result) mutable {
                if (!result && !self->m_closed) {
                    self->m_connected = true;
                    handler({});
                    return;
                }
                if (self->m_closed || result == asio::error::operation_aborted) {
                    handler(MapError(result ? result : asio::error::operation_aborted));
                    return;
                }
                self->ResetSocket();
                self->TryConnect(std::move(addresses), index + 1, port, std::move(handler), MapError(result));
            }));
    }

    void OpenWithOptions(asio::error_code& ec) {
        ResetSocket();
        m_socket.open(m_family == TcpFamily::V6 ? asio::ip::tcp::v6() : asio::ip::tcp::v4(), ec);
        if (ec) return;
        const int fd = m_socket.native_handle();
        SetTimeout(fd, SO_SNDTIMEO, m_options.sendTimeoutMs);
        SetTimeout(fd, SO_RCVTIMEO, m_options.receiveTimeoutMs);
        asio::error_code ignored;
        m_socket.set_option(asio::socket_base::linger(m_options.linger, m_options.lingerSeconds), ignored);
        m_socket.set_option(asio::ip::tcp::no_delay(m_options.noDelay), ignored);
    }

    // Drops a socket that failed to connect, so the next address starts on a fresh one. Nothing
    // was sent on it, so closing cannot linger.
    void ResetSocket() {
        asio::error_code ignored;
        if (m_socket.is_open()) m_socket.close(ignored);
    }

    // Strand (or destructor) only. With linger on, close() waits until queued bytes are sent or
    // the linger time passes; that wait happens on a thread of its own, so neither the caller nor
    // the worker is held up.
    void CloseNow() {
        if (!m_socket.is_open()) return;
        asio::error_code ec;
        const int fd = m_socket.release(ec);
        if (ec) {
            m_socket.close(ec);
            return;
        }
        std::thread([fd] { ::close(fd); }).detach();
    }

    asio::strand<asio::io_context::executor_type> m_strand;
    asio::ip::tcp::socket m_socket;
    TcpFamily m_family;
    TcpSocketOptions m_options;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_closed{false};
};

class AsioTcpTransport final : public TcpTransport {
public:
    std::shared_ptr<TcpSocket> Open(TcpFamily family, const TcpSocketOptions& options) override {
        return std::make_shared<AsioTcpSocket>(TcpWorker::Get().Io(), family, options);
    }
};

}  // namespace

std::shared_ptr<TcpTransport> TcpTransport::System() {
    static const auto transport = std::make_shared<AsioTcpTransport>();
    return transport;
}

}  // namespace engine
