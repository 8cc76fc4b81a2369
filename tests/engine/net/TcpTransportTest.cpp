/*
 * Drives the asynchronous TCP sockets and the resolver against a local server. The helpers turn
 * completion callbacks into futures, so a test can start an operation, act on the socket or the
 * server, and then wait for the outcome with a time limit. Much of the attention goes to how
 * operations end: a peer's close is an end of stream, while a local close aborts whatever is
 * pending. A TcpError tests as true when something went wrong, so the success checks expect false.
 */
#include "engine/net/TcpTransport.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "common/LoopbackServer.h"
#include "engine/net/TcpResolver.h"

using engine::TcpError, engine::TcpErrorKind, engine::TcpFamily, engine::TcpSocket;
using testing_support::LoopbackServer;
using Bytes = std::vector<uint8_t>;

namespace {

// Upper limit for one completion. A wait ends as soon as the result is there, so a generous value
// costs nothing in a passing run.
constexpr auto Patience = std::chrono::seconds(20);

// Throws when no completion comes in time, so the test fails instead of hanging. The result is
// moved out of the future, so each future can be awaited once.
template <class T>
T Await(std::future<T>& f) {
    if (f.wait_for(Patience) != std::future_status::ready) throw std::runtime_error("no completion");
    return f.get();
}

std::shared_ptr<TcpSocket> Open() { return engine::TcpTransport::System()->Open(TcpFamily::V4, {}); }

// Starts the connect and blocks until its callback has run, so done can live on this stack frame
// and be captured by reference.
TcpError Connect(TcpSocket& socket, uint16_t port, std::vector<engine::TcpAddress> addresses = {{"127.0.0.1"}}) {
    std::promise<TcpError> done;
    auto f = done.get_future();
    socket.AsyncConnect(std::move(addresses), port, [&done](const TcpError& e) { done.set_value(e); });
    return Await(f);
}

struct ReadResult {
    TcpError error;
    size_t bytes;
};

// Returns while the read is still pending, so the promise is shared with the callback to outlive
// this call. The socket writes straight into buffer, which must stay alive and keep its size until
// the future is ready.
std::future<ReadResult> StartRead(TcpSocket& socket, Bytes& buffer) {
    auto done = std::make_shared<std::promise<ReadResult>>();
    socket.AsyncRead(buffer.data(), buffer.size(),
                     [done](const TcpError& e, size_t n) { done->set_value({e, n}); });
    return done->get_future();
}

}  // namespace

TEST(TcpTransport, ConnectsWritesAndReadsBackFromAnEchoServer) {
    LoopbackServer server;
    auto socket = Open();
    EXPECT_FALSE(socket->IsConnected());
    ASSERT_FALSE(Connect(*socket, server.Port()));
    EXPECT_TRUE(socket->IsConnected());

    // The leading zero byte shows that data travels by length and is not cut like a C string.
    const Bytes sent = {0, 3, 'a', 'b', 'c'};
    std::promise<TcpError> wrote;
    auto writeDone = wrote.get_future();
    socket->AsyncWrite(sent, [&wrote](const TcpError& e, Bytes&&) { wrote.set_value(e); });
    EXPECT_FALSE(Await(writeDone));

    Bytes got;
    Bytes buffer(65536);
    // TCP keeps no message boundaries: the five bytes may come back as, say, two and then three,
    // so reads are joined until all have arrived.
    while (got.size() < sent.size()) {
        auto read = StartRead(*socket, buffer);
        const ReadResult r = Await(read);
        ASSERT_FALSE(r.error) << r.error.message;
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<long>(r.bytes));
    }
    EXPECT_EQ(got, sent);
    socket->Close();
}

TEST(TcpTransport, PeerCloseIsEndOfStreamAndLocalCloseAbortsTheRead) {
    LoopbackServer server;
    Bytes buffer(16);
    {
        auto socket = Open();
        ASSERT_FALSE(Connect(*socket, server.Port()));
        // The client side may be connected before the server has accepted it. Without this wait
        // CloseClients might find no client to close.
        ASSERT_TRUE(server.WaitForClients(1));
        auto read = StartRead(*socket, buffer);
        server.CloseClients();
        const ReadResult r = Await(read);
        EXPECT_EQ(r.error.kind, TcpErrorKind::EndOfStream);
        EXPECT_EQ(r.bytes, 0u);
    }
    {
        auto socket = Open();
        ASSERT_FALSE(Connect(*socket, server.Port()));
        // The server sends nothing on its own, so this read is still pending when Close is called.
        auto read = StartRead(*socket, buffer);
        socket->Close();
        EXPECT_FALSE(socket->IsConnected());
        EXPECT_EQ(Await(read).error.kind, TcpErrorKind::Aborted);
        // Operations started after the close end the same way; closing again is harmless.
        auto late = StartRead(*socket, buffer);
        EXPECT_EQ(Await(late).error.kind, TcpErrorKind::Aborted);
        socket->Close();
    }
}

TEST(TcpTransport, RefusedConnectFailsAndAddressesAreTriedInOrder) {
    auto refused = Open();
    // Nobody listens on this port, so the connect is refused at once and reported as Failed with a
    // message, not as Aborted.
    const TcpError e = Connect(*refused, LoopbackServer::UnusedPort());
    EXPECT_EQ(e.kind, TcpErrorKind::Failed);
    EXPECT_FALSE(e.message.empty());
    EXPECT_FALSE(refused->IsConnected());

    // An unusable first address is skipped and the next one tried.
    LoopbackServer server;
    auto socket = Open();
    EXPECT_FALSE(Connect(*socket, server.Port(), {{"not-an-address"}, {"127.0.0.1"}}));
    EXPECT_TRUE(socket->IsConnected());
    EXPECT_TRUE(server.WaitForClients(1));
    socket->Close();
}

TEST(TcpTransport, CloseDuringConnectAbortsIt) {
    LoopbackServer server;
    auto socket = Open();
    std::promise<TcpError> done;
    auto f = done.get_future();
    // Closed without waiting, so the two calls race and the test accepts either order.
    socket->AsyncConnect({{"127.0.0.1"}}, server.Port(), [&done](const TcpError& e) { done.set_value(e); });
    socket->Close();
    // Either the close won the race (aborted) or the connect had already completed; either way the
    // socket is not left connected.
    const TcpError e = Await(f);
    EXPECT_TRUE(e.kind == TcpErrorKind::Aborted || e.kind == TcpErrorKind::None) << e.message;
    EXPECT_FALSE(socket->IsConnected());
}

TEST(TcpTransport, CloseDoesNotWaitForALingeringSend) {
    // The peer never reads and its window is a few KiB: once its first bytes arrive, the rest of
    // the first write is still queued on this side, and a close with linger on would wait out the
    // whole linger time before the descriptor goes.
    LoopbackServer server(LoopbackServer::Mode::Stall);
    engine::TcpSocketOptions options;
    options.linger = true;
    options.lingerSeconds = 30;
    auto socket = engine::TcpTransport::System()->Open(TcpFamily::V4, options);
    ASSERT_FALSE(Connect(*socket, server.Port()));
    ASSERT_TRUE(server.WaitForClients(1));
    std::promise<TcpError> wrote;
    auto writeDone = wrote.get_future();
    // 64 << 20 is 67108864 bytes, 64 MiB, far more than the small window takes, so the write
    // cannot complete before the close.
    socket->AsyncWrite(Bytes(64 << 20, 1), [&wrote](const TcpError& e, Bytes&&) { wrote.set_value(e); });
    ASSERT_TRUE(testing_support::PumpUntil([] { std::this_thread::yield(); },
                                           [&] { return server.UnreadBytes(0) > 0; }));

    socket->Close();
    // Had Close waited for the linger time, the peer would have seen the connection go by now.
    EXPECT_FALSE(server.PeerGone(0));
    EXPECT_EQ(Await(writeDone).kind, TcpErrorKind::Aborted);
    EXPECT_FALSE(server.PeerGone(0)) << "the lingering close still runs, off every caller's thread";
}

// Success is an empty error text. The lists are checked for being non-empty before their first
// element is read.
TEST(TcpResolver, NumericAddressesResolveToTheirFamily) {
    auto resolver = engine::TcpResolver::System();
    const auto v4 = resolver->Resolve("127.0.0.1");
    ASSERT_TRUE(v4.error.empty()) << v4.error;
    ASSERT_FALSE(v4.addresses.empty());
    EXPECT_EQ(v4.addresses[0].ip, "127.0.0.1");
    EXPECT_EQ(v4.addresses[0].family, TcpFamily::V4);
    const auto v6 = resolver->Resolve("::1");
    ASSERT_TRUE(v6.error.empty()) << v6.error;
    ASSERT_FALSE(v6.addresses.empty());
    EXPECT_EQ(v6.addresses[0].family, TcpFamily::V6);
}
