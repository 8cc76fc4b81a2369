/*
 * Plays the network for connection tests: an asynchronous call stores its handler, and the test
 * runs it later by completing, delivering, failing or closing. Handlers run on the caller's stack
 * and may start the next operation before the completing method returns, so a pending handler is
 * taken out of its member before it is called. One connect and one read can be pending at a time,
 * while writes queue and complete oldest first.
 */
#include "FakeTcp.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace testing_support {

void FakeTcpSocket::AsyncConnect(std::vector<engine::TcpAddress> addresses, uint16_t port, ConnectHandler handler) {
    connectAddresses = std::move(addresses);
    connectPort = port;
    m_connect = std::move(handler);
}

void FakeTcpSocket::AsyncRead(uint8_t* buffer, size_t count, ReadHandler handler) {
    // A second read would overwrite the buffer and handler of the first, whose completion would
    // then be lost.
    if (m_read) throw std::logic_error("two reads outstanding");
    m_readBuffer = buffer;
    m_readCount = count;
    m_read = std::move(handler);
}

void FakeTcpSocket::AsyncWrite(std::vector<uint8_t> data, WriteHandler handler) {
    writes.push_back(std::move(data));
    m_writeHandlers.push_back(std::move(handler));
    // The increment comes first, so the peak counts this write too.
    maxWritesInFlight = std::max(maxWritesInFlight, ++writesInFlight);
}

void FakeTcpSocket::Close() {
    closed = true;
    m_connected = false;
    const engine::TcpError aborted{engine::TcpErrorKind::Aborted, "Operation canceled"};
    // Emptying the member before the call means that a handler which closes again finds nothing
    // left to abort.
    if (auto connect = std::exchange(m_connect, nullptr)) connect(aborted);
    if (auto read = std::exchange(m_read, nullptr)) read(aborted, 0);
    while (!m_writeHandlers.empty()) CompleteWrite(aborted);
}

void FakeTcpSocket::CompleteConnect(engine::TcpError error) {
    auto connect = std::exchange(m_connect, nullptr);
    if (!connect) throw std::logic_error("no connect pending");
    // Set before the handler runs, so that IsConnected already gives the new state inside it.
    m_connected = !error;
    connect(error);
}

void FakeTcpSocket::Deliver(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        // The handler usually starts the next read, which AsyncRead would refuse if this one were
        // still stored. With 5 bytes and a read size of 2, three reads get 2, 2 and 1 bytes. If a
        // handler stops reading while bytes are left, the next round throws.
        auto read = std::exchange(m_read, nullptr);
        if (!read) throw std::logic_error("no read pending");
        const size_t n = std::min(m_readCount, bytes.size() - at);
        std::memcpy(m_readBuffer, bytes.data() + at, n);
        at += n;
        read({}, n);
    }
}

void FakeTcpSocket::PeerClose() {
    auto read = std::exchange(m_read, nullptr);
    if (!read) throw std::logic_error("no read pending");
    m_connected = false;
    read({engine::TcpErrorKind::EndOfStream, "End of file"}, 0);
}

void FakeTcpSocket::FailRead(const std::string& message) {
    auto read = std::exchange(m_read, nullptr);
    if (!read) throw std::logic_error("no read pending");
    m_connected = false;
    read({engine::TcpErrorKind::Failed, message}, 0);
}

void FakeTcpSocket::CompleteWrite(engine::TcpError error) {
    if (m_writeHandlers.empty()) throw std::logic_error("no write pending");
    WriteHandler handler = std::move(m_writeHandlers.front());
    m_writeHandlers.erase(m_writeHandlers.begin());
    --writesInFlight;
    // The handlers still waiting belong to the newest writes, so their count leads back to this
    // write's bytes: with 3 writes and 2 handlers left, the index is 3 - 1 - 2 = 0. The handler
    // gets a copy because it may start another write, which can move the contents of writes.
    handler(error, std::vector<uint8_t>(writes[writes.size() - 1 - m_writeHandlers.size()]));
}

std::vector<uint8_t> FakeTcpSocket::Wire() const {
    std::vector<uint8_t> all;
    for (const auto& w : writes) all.insert(all.end(), w.begin(), w.end());
    return all;
}

void FakeTcpSocket::Drop() {
    m_connect = nullptr;
    m_read = nullptr;
    m_writeHandlers.clear();
}

FakeTcpTransport::~FakeTcpTransport() {
    // A socket can outlive the transport through another shared pointer, so its handlers are
    // released here and not with the last pointer.
    for (auto& socket : sockets) socket->Drop();
}

std::shared_ptr<engine::TcpSocket> FakeTcpTransport::Open(engine::TcpFamily family,
                                                          const engine::TcpSocketOptions& options) {
    sockets.push_back(std::make_shared<FakeTcpSocket>(family, options));
    return sockets.back();
}

engine::TcpResolver::Result FakeTcpResolver::Resolve(const std::string& host) {
    asked.push_back(host);
    const auto it = answers.find(host);
    if (it != answers.end()) return it->second;
    return {{{"127.0.0.1", engine::TcpFamily::V4}}, ""};
}

}  // namespace testing_support
