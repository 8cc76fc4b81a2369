// Frames per second through a loopback echo server: the connection class stepped as fast as it can
// against a plain blocking asio client that frames and cuts frames the same way.
#include <benchmark/benchmark.h>

#include <asio.hpp>
#include <chrono>
#include <cstring>
#include <thread>

#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Core/Network/Network.h"
#include "common/LoopbackServer.h"

namespace {

constexpr int Window = 32;  // frames in flight per round, both clients

template <class F>
double TimeSeconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<uint8_t> Payload(size_t n) {
    std::vector<uint8_t> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i * 131 + 7);
    return p;
}

// The reference: one blocking socket, one write per frame, reads of up to 64 KiB cut into frames.
class PlainClient {
public:
    explicit PlainClient(uint16_t port) : m_socket(m_io) {
        m_socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        m_socket.set_option(asio::ip::tcp::no_delay(true));
    }

    // Sends count frames of payload and reads count frames back; answers how many matched.
    int Round(const std::vector<uint8_t>& payload, int count) {
        for (int i = 0; i < count; ++i) {
            std::vector<uint8_t> frame(2 + payload.size());
            frame[0] = static_cast<uint8_t>(payload.size() >> 8);
            frame[1] = static_cast<uint8_t>(payload.size());
            std::memcpy(frame.data() + 2, payload.data(), payload.size());
            asio::write(m_socket, asio::buffer(frame));
        }
        int matched = 0, received = 0;
        while (received < count) {
            const size_t n = m_socket.read_some(asio::buffer(m_read));
            m_pending.insert(m_pending.end(), m_read.begin(), m_read.begin() + static_cast<long>(n));
            size_t at = 0;
            while (m_pending.size() - at >= 2) {
                const size_t length = (size_t{m_pending[at]} << 8) | m_pending[at + 1];
                if (m_pending.size() - at - 2 < length) break;
                std::vector<uint8_t> got(m_pending.begin() + static_cast<long>(at + 2),
                                         m_pending.begin() + static_cast<long>(at + 2 + length));
                matched += got == payload;
                ++received;
                at += 2 + length;
            }
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(at));
        }
        return matched;
    }

private:
    asio::io_context m_io;
    asio::ip::tcp::socket m_socket;
    std::vector<uint8_t> m_read = std::vector<uint8_t>(65536);
    std::vector<uint8_t> m_pending;
};

void BM_NetworkEchoFrames(benchmark::State& state) {
    const auto payload = Payload(static_cast<size_t>(state.range(0)));
    testing_support::LoopbackServer server;

    VIror::Network network;
    int received = 0, matched = 0, connected = 1;
    network.AddEventListener(VIror::Network::ConnectEvent, VIror::EventCallback1([&](VIror::EventContext* c) {
        connected = std::any_cast<std::shared_ptr<VIror::NetworkEventObject>>(c->data)->errorCode;
    }));
    network.AddEventListener(VIror::Network::RecvEvent, VIror::EventCallback1([&](VIror::EventContext* c) {
        const auto& e = std::any_cast<const std::shared_ptr<VIror::NetworkEventObject>&>(c->data);
        const std::vector<uint8_t> got = e->reader->ReadBytes(e->msgLen);
        matched += got == payload;
        ++received;
    }));
    network.Connect("127.0.0.1", server.Port());
    while (connected == 1) network.Update();
    if (connected != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    PlainClient plain(server.Port());

    double oursSeconds = 0, plainSeconds = 0;
    int64_t frames = 0;
    bool allMatched = true;
    for (auto _ : state) {
        received = matched = 0;
        oursSeconds += TimeSeconds([&] {
            for (int i = 0; i < Window; ++i) {
                network.SendBytes(payload, 0);
            }
            // Stepped as fast as it can; the yield lets the socket thread run on a busy machine.
            while (received < Window) {
                network.Update();
                std::this_thread::yield();
            }
        });
        int plainMatched = 0;
        plainSeconds += TimeSeconds([&] { plainMatched = plain.Round(payload, Window); });
        allMatched = allMatched && matched == Window && plainMatched == Window;
        frames += Window;
    }
    if (!allMatched) state.SkipWithError("echoed payloads differ");
    const double bytes = static_cast<double>(frames) * static_cast<double>(payload.size() + 2);
    state.counters["network_fps"] = static_cast<double>(frames) / oursSeconds;
    state.counters["plain_fps"] = static_cast<double>(frames) / plainSeconds;
    state.counters["network_MBps"] = bytes / oursSeconds / 1e6;
    state.counters["plain_MBps"] = bytes / plainSeconds / 1e6;
    state.counters["ratio"] = plainSeconds / oursSeconds;  // goal: at least 0.8
    network.Clear();
}
BENCHMARK(BM_NetworkEchoFrames)->Arg(16)->Arg(256)->Arg(4096)->Arg(65535)->UseRealTime();

}  // namespace
