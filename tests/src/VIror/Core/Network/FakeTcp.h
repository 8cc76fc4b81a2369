#pragma once
// Sockets and name lookup without a network, driven by the test. The test thread plays the socket
// worker: CompleteConnect, Deliver, PeerClose, FailRead and CompleteWrite run the pending handler
// at once. Close aborts whatever is pending, also at once.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/TcpResolver.h"
#include "engine/net/TcpTransport.h"

namespace testing_support {

class FakeTcpSocket : public engine::TcpSocket {
public:
    engine::TcpFamily family;
    engine::TcpSocketOptions options;
    std::vector<engine::TcpAddress> connectAddresses;
    uint16_t connectPort = 0;
    bool closed = false;
    std::vector<std::vector<uint8_t>> writes;  // every write started, in order
    int writesInFlight = 0;
    int maxWritesInFlight = 0;

    FakeTcpSocket(engine::TcpFamily f, const engine::TcpSocketOptions& o) : family(f), options(o) {}

    void AsyncConnect(std::vector<engine::TcpAddress> addresses, uint16_t port, ConnectHandler handler) override;
    void AsyncRead(uint8_t* buffer, size_t count, ReadHandler handler) override;
    void AsyncWrite(std::vector<uint8_t> data, WriteHandler handler) override;
    void Close() override;
    bool IsConnected() const override { return m_connected; }

    bool HasPendingConnect() const { return static_cast<bool>(m_connect); }
    bool HasPendingRead() const { return static_cast<bool>(m_read); }
    void CompleteConnect(engine::TcpError error = {});
    // Completes pending reads with bytes, at most one read's size per read, until all are given.
    void Deliver(const std::vector<uint8_t>& bytes);
    void PeerClose();
    void FailRead(const std::string& message);
    void CompleteWrite(engine::TcpError error = {});
    // Every byte written so far, writes joined.
    std::vector<uint8_t> Wire() const;
    // Forgets pending handlers without running them (they hold their connection's state).
    void Drop();

private:
    ConnectHandler m_connect;
    ReadHandler m_read;
    uint8_t* m_readBuffer = nullptr;
    size_t m_readCount = 0;
    std::vector<WriteHandler> m_writeHandlers;
    bool m_connected = false;
};

class FakeTcpTransport : public engine::TcpTransport {
public:
    std::vector<std::shared_ptr<FakeTcpSocket>> sockets;  // in the order they were opened
    ~FakeTcpTransport() override;
    std::shared_ptr<engine::TcpSocket> Open(engine::TcpFamily family, const engine::TcpSocketOptions& options) override;
    FakeTcpSocket& Last() { return *sockets.back(); }
};

class FakeTcpResolver : public engine::TcpResolver {
public:
    // Hosts not listed resolve to 127.0.0.1.
    std::map<std::string, Result> answers;
    std::vector<std::string> asked;
    Result Resolve(const std::string& host) override;
};

}  // namespace testing_support
