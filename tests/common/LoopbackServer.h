#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace testing_support {

// A TCP server inside the test process on 127.0.0.1, on a port the system picks, served by a thread
// of its own. In echo mode every byte a client sends comes straight back to it; in record mode the
// server only records what each client sent; in stall mode it accepts and never reads, with a
// receive window of a few KiB, so bytes a client sends beyond that stay queued on its side. Stops and joins its thread on destruction.
class LoopbackServer {
public:
    enum class Mode { Echo, Record, Stall };
    explicit LoopbackServer(Mode mode = Mode::Echo);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const;
    int AcceptedCount() const;
    // Waits until at least count clients were accepted; false when the time runs out first.
    bool WaitForClients(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Waits until client index (in accept order) has sent at least count bytes (Record mode).
    bool WaitForBytes(int client, size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    std::vector<uint8_t> Received(int client) const;
    // Sends bytes to client index in one write.
    void Send(int client, std::vector<uint8_t> bytes);
    // Closes the server side of every accepted connection: the clients see the end of the stream.
    void CloseClients();
    // Bytes that arrived from client index and wait unread (stall mode).
    size_t UnreadBytes(int client) const;
    // True once client index closed or reset its side (checked without reading).
    bool PeerGone(int client) const;

    // A port on 127.0.0.1 where nothing listens (bound, then released), for refused connects.
    static uint16_t UnusedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Calls step until done() answers true or the time runs out; answers done(). For tests that pump a
// frame loop or a dispatcher while a real socket works on another thread.
template <class Step, class Done>
bool PumpUntil(Step step, Done done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
    }
    return true;
}

}  // namespace testing_support
