// Frames per second through a loopback echo server: the connection class stepped as fast as it can
// against a plain blocking asio client that frames and cuts frames the same way, writing each frame
// on its own and, like the connection's send queue, all frames of a round in one write. A second
// benchmark steps the connection once per frame, as the client does (a frame of other work, then
// one Update), and reports how many frames a round of echoes takes and what an Update costs.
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

    // Sends count frames of payload (one write each, or all in one write when coalesced) and reads
    // count frames back; answers how many matched.
    int Round(const std::vector<uint8_t>& payload, int count, bool coalesce = false) {
        std::vector<uint8_t> all;
        for (int i = 0; i < count; ++i) {
            std::vector<uint8_t> frame(2 + payload.size());
            frame[0] = static_cast<uint8_t>(payload.size() >> 8);
            frame[1] = static_cast<uint8_t>(payload.size());
            std::memcpy(frame.data() + 2, payload.data(), payload.size());
            if (coalesce) all.insert(all.end(), frame.begin(), frame.end());
            else asio::write(m_socket, asio::buffer(frame));
        }
        if (coalesce) asio::write(m_socket, asio::buffer(all));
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

// The connection under test, connected to the server, counting echoes that match the payload.
struct EchoConnection {
    VIror::Network network;
    int received = 0, matched = 0, connected = 1;
    // False when the connection failed.
    bool Open(uint16_t port, const std::vector<uint8_t>& payload) {
        network.AddEventListener(VIror::Network::ConnectEvent, VIror::EventCallback1([this](VIror::EventContext* c) {
            connected = std::any_cast<std::shared_ptr<VIror::NetworkEventObject>>(c->data)->errorCode;
        }));
        network.AddEventListener(VIror::Network::RecvEvent, VIror::EventCallback1([this, &payload](VIror::EventContext* c) {
            const auto& e = std::any_cast<const std::shared_ptr<VIror::NetworkEventObject>&>(c->data);
            matched += e->reader->ReadBytes(e->msgLen) == payload;
            ++received;
        }));
        network.Connect("127.0.0.1", port);
        while (connected == 1) network.Update();
        return connected == 0;
    }
};

void BM_NetworkEchoFrames(benchmark::State& state) {
    const auto payload = Payload(static_cast<size_t>(state.range(0)));
    testing_support::LoopbackServer server;
    EchoConnection echo;
    if (!echo.Open(server.Port(), payload)) {
        state.SkipWithError("connect failed");
        return;
    }
    VIror::Network& network = echo.network;
    int& received = echo.received;
    int& matched = echo.matched;
    PlainClient plain(server.Port());

    double oursSeconds = 0, plainSeconds = 0, coalescedSeconds = 0;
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
        int plainMatched = 0, coalescedMatched = 0;
        plainSeconds += TimeSeconds([&] { plainMatched = plain.Round(payload, Window); });
        coalescedSeconds += TimeSeconds([&] { coalescedMatched = plain.Round(payload, Window, true); });
        allMatched = allMatched && matched == Window && plainMatched == Window && coalescedMatched == Window;
        frames += Window;
    }
    if (!allMatched) state.SkipWithError("echoed payloads differ");
    const double bytes = static_cast<double>(frames) * static_cast<double>(payload.size() + 2);
    state.counters["network_fps"] = static_cast<double>(frames) / oursSeconds;
    state.counters["plain_fps"] = static_cast<double>(frames) / plainSeconds;
    state.counters["network_MBps"] = bytes / oursSeconds / 1e6;
    state.counters["plain_MBps"] = bytes / plainSeconds / 1e6;
    state.counters["plain_coalesced_fps"] = static_cast<double>(frames) / coalescedSeconds;
    state.counters["ratio"] = plainSeconds / oursSeconds;  // goal: at least 0.8
    state.counters["ratio_coalesced"] = coalescedSeconds / oursSeconds;
    network.Clear();
}
BENCHMARK(BM_NetworkEchoFrames)->Arg(16)->Arg(256)->Arg(4096)->Arg(65535)->UseRealTime();

// The client's way: each frame does 1 ms of other work (a sleep) and then one Update. A round of
// Window echoes is sent at the start of a frame; the figures are the frames until every echo has
// been dispatched and the cost of one Update (the time the connection takes from a frame).
void BM_NetworkEchoOncePerFrame(benchmark::State& state) {
    const auto payload = Payload(static_cast<size_t>(state.range(0)));
    testing_support::LoopbackServer server;
    EchoConnection echo;
    if (!echo.Open(server.Port(), payload)) {
        state.SkipWithError("connect failed");
        return;
    }
    VIror::Network& network = echo.network;
    int& received = echo.received;
    int& matched = echo.matched;
    int64_t rounds = 0, steps = 0;
    double updateSeconds = 0;
    bool allMatched = true;
    for (auto _ : state) {
        received = matched = 0;
        for (int i = 0; i < Window; ++i) network.SendBytes(payload, 0);
        while (received < Window) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            updateSeconds += TimeSeconds([&] { network.Update(); });
            ++steps;
        }
        allMatched = allMatched && matched == Window;
        ++rounds;
    }
    if (!allMatched) state.SkipWithError("echoed payloads differ");
    state.counters["frames_per_round"] = static_cast<double>(steps) / static_cast<double>(rounds);
    state.counters["update_us"] = updateSeconds * 1e6 / static_cast<double>(steps);
    state.counters["echo_frames_per_update"] = static_cast<double>(rounds * Window) / static_cast<double>(steps);
    network.Clear();
}
BENCHMARK(BM_NetworkEchoOncePerFrame)->Arg(256)->Arg(4096)->Iterations(50)->UseRealTime();

}  // namespace
