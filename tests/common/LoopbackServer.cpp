/*
 * Runs an asio TCP server whose handlers all execute on one background thread: each accept arms
 * the next, and each read arms the next in the modes that read. The lock guards the client list
 * and the received bytes, and the condition variable wakes waiting tests when either grows. Sends
 * and closes asked for by other threads are posted to that background thread, so they do not
 * overlap with its handlers; only the two socket probes query the descriptor directly.
 */
#include "common/LoopbackServer.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <asio.hpp>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testing_support {

struct LoopbackServer::Impl {
    struct Client {
        explicit Client(asio::io_context& io) : socket(io) {}
        asio::ip::tcp::socket socket;
        std::vector<uint8_t> buffer = std::vector<uint8_t>(65536);
        std::vector<uint8_t> received;
    };

    Mode mode;
    // Declared before the acceptor and the clients so that it is destroyed after them; their
    // sockets refer to it.
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::thread thread;
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    // In accept order and never shrunk, so an index stays valid after its connection closed.
    // Shared ownership keeps a client alive while a pending handler or a caller of At still uses
    // it.
    std::vector<std::shared_ptr<Client>> clients;

    void Accept() {
        auto client = std::make_shared<Client>(io);
        acceptor.async_accept(client->socket, [this, client](asio::error_code ec) {
            // Also taken when the destructor closes the acceptor, which ends the chain of accepts.
            if (ec) return;
            client->socket.set_option(asio::ip::tcp::no_delay(true));
            {
                std::lock_guard<std::mutex> guard(lock);
                clients.push_back(client);
            }
            changed.notify_all();
            // In stall mode nothing is read, so arriving bytes fill the kernel's receive buffer
            // and stay there.
            if (mode != Mode::Stall) Read(client);
            Accept();
        });
    }

    void Read(const std::shared_ptr<Client>& client) {
        client->socket.async_read_some(asio::buffer(client->buffer), [this, client](asio::error_code ec, size_t n) {
            if (ec) return;
            if (mode == Mode::Echo) {
                // The write sends from the same buffer the next read would fill, so reading
                // resumes only once the write has finished.
                asio::async_write(client->socket, asio::buffer(client->buffer.data(), n),
                                  [this, client](asio::error_code writeError, size_t) {
                                      if (!writeError) Read(client);
                                  });
                return;
            }
            {
                // Only record mode gets here. Echoed bytes are not kept, so Received stays empty
                // in echo mode.
                std::lock_guard<std::mutex> guard(lock);
                client->received.insert(client->received.end(), client->buffer.begin(), client->buffer.begin() + n);
            }
            changed.notify_all();
            Read(client);
        });
    }

    // Gives null when no such client was accepted yet. The returned pointer remains usable after
    // the lock is released; index must not be negative.
    std::shared_ptr<Client> At(int index) const {
        std::lock_guard<std::mutex> guard(lock);
        return index < static_cast<int>(clients.size()) ? clients[index] : nullptr;
    }
};

LoopbackServer::LoopbackServer(Mode mode) : m_impl(std::make_unique<Impl>()) {
    m_impl->mode = mode;
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.set_option(asio::socket_base::reuse_address(true));
    // A stalled reader with a small window: a client's first write already overfills it, so the
    // rest of what it sends stays queued on the client's side.
    if (mode == Mode::Stall) m_impl->acceptor.set_option(asio::socket_base::receive_buffer_size(2048));
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    // Queued before the thread starts, because io.run() returns at once when there is no work.
    m_impl->Accept();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->io.run(); });
}

LoopbackServer::~LoopbackServer() {
    // Closing everything ends every pending operation; no handler re-arms after an error, so the
    // thread runs out of work and returns.
    asio::post(m_impl->io, [impl = m_impl.get()] {
        std::lock_guard<std::mutex> guard(impl->lock);
        asio::error_code ignored;
        impl->acceptor.close(ignored);
        for (auto& client : impl->clients) client->socket.close(ignored);
    });
    // The handlers use the raw Impl pointer, so the thread must have ended before m_impl is freed.
    m_impl->thread.join();
}

uint16_t LoopbackServer::Port() const { return m_impl->acceptor.local_endpoint().port(); }

int LoopbackServer::AcceptedCount() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return static_cast<int>(m_impl->clients.size());
}

// The condition is checked under the lock before any waiting, so clients that are already there
// are not missed.
bool LoopbackServer::WaitForClients(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(m_impl->lock);
    return m_impl->changed.wait_for(guard, timeout, [&] { return static_cast<int>(m_impl->clients.size()) >= count; });
}

// The client need not be connected yet: the condition stays false until it is accepted and has
// sent enough.
bool LoopbackServer::WaitForBytes(int client, size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(m_impl->lock);
    return m_impl->changed.wait_for(guard, timeout, [&] {
        return client < static_cast<int>(m_impl->clients.size()) && m_impl->clients[client]->received.size() >= count;
    });
}

std::vector<uint8_t> LoopbackServer::Received(int client) const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return client < static_cast<int>(m_impl->clients.size()) ? m_impl->clients[client]->received
                                                              : std::vector<uint8_t>{};
}

// Returns before the bytes are sent. The shared vector is held by the completion handler, because
// async_write needs its buffer alive until it finishes. An index without a client does nothing,
// and a write error is not reported.
void LoopbackServer::Send(int client, std::vector<uint8_t> bytes) {
    auto target = m_impl->At(client);
    if (!target) return;
    auto owned = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    asio::post(m_impl->io, [target, owned] {
        asio::async_write(target->socket, asio::buffer(*owned), [target, owned](asio::error_code, size_t) {});
    });
}

// Returns before the sockets are closed. The clients stay in the list, so AcceptedCount and the
// recorded bytes do not change.
void LoopbackServer::CloseClients() {
    asio::post(m_impl->io, [impl = m_impl.get()] {
        std::lock_guard<std::mutex> guard(impl->lock);
        asio::error_code ignored;
        for (auto& client : impl->clients) {
            client->socket.shutdown(asio::socket_base::shutdown_both, ignored);
            client->socket.close(ignored);
        }
    });
}

// FIONREAD asks the kernel how much is waiting without consuming it. An index without a client
// gives 0.
size_t LoopbackServer::UnreadBytes(int client) const {
    auto target = m_impl->At(client);
    int pending = 0;
    if (target) ::ioctl(target->socket.native_handle(), FIONREAD, &pending);
    return static_cast<size_t>(pending);
}

// A timeout of 0 makes poll answer at once. POLLHUP and POLLERR are reported without being
// requested, so only POLLRDHUP is asked for.
bool LoopbackServer::PeerGone(int client) const {
    auto target = m_impl->At(client);
    if (!target) return false;
    pollfd p{target->socket.native_handle(), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

uint16_t LoopbackServer::UnusedPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const uint16_t port = probe.local_endpoint().port();
    probe.close();
    return port;
}

}  // namespace testing_support
