/*
 * Checks the framed TCP connection: cutting received bytes into frames, connecting, closing,
 * sending and dispatching. A frame is a 2-byte big-endian payload length followed by the payload,
 * which limits a payload to 65,535 bytes. Socket completions queue notices, and Update raises them
 * as events, which the fixture records as plain values. Most tests complete fake sockets by hand
 * on the test thread, so the order of steps is fixed. The Loopback tests use real sockets and have
 * to pump Update until enough events have arrived.
 */
#include "VIror/Core/Network/Network.h"

#include <gmock/gmock.h>

#include <thread>

#include "FakeTcp.h"
#include "common/LoopbackServer.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"

using testing_support::FakeTcpResolver, testing_support::FakeTcpSocket, testing_support::FakeTcpTransport;
using Bytes = std::vector<uint8_t>;

namespace {

// One raised event reduced to values, so a test can compare whole lists with ==. The payload is
// copied during the event, because the reader is closed after the dispatch.
struct Seen {
    std::string type;
    int errorCode;
    int msgLen;
    Bytes payload;
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this through argument-dependent lookup. It prints the payload's size, since a
// failed comparison could otherwise dump 65,535 bytes.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.type << "(" << s.errorCode << ", " << s.msgLen << ", " << s.payload.size() << " bytes)";
}

Seen Recv(const Bytes& payload) { return {"RecvEvent", 0, static_cast<int>(payload.size()), payload}; }
// Code 0 means connected and -1 a failed attempt: both outcomes arrive as the same event type.
Seen Connected(int code) { return {"ConnectEvent", code, 0, {}}; }
// Code 0 means that this side called DisConnect; -1 covers a close by the peer and a failed read.
Seen Closed(int code) { return {"CloseEvent", code, 0, {}}; }

Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }

// Builds the bytes of one frame on the wire, the high byte of the length first. A payload of 258
// bytes gets the header 1, 2, and one of 65,535 gets 0xFF, 0xFF. A longer payload would lose the
// upper bits of its length in the casts.
Bytes Frame(const Bytes& payload) {
    Bytes f = {static_cast<uint8_t>(payload.size() >> 8), static_cast<uint8_t>(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

// Fills the bytes from position and seed, so lost, shifted or swapped data is likely to show in a
// comparison. Seed 1 starts with 1, 132, 7, as 2 * 131 + 1 = 263 wraps to 7. The values repeat
// after 256 bytes.
Bytes Pattern(size_t n, int seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 131 + seed);
    return b;
}

}  // namespace

// A connection on fake sockets; every event it raises is recorded.
class Network : public ::testing::Test {
protected:
    // The test keeps its own pointers to the resolver and the transport, to set up answers and
    // drive the sockets that the connection opens.
    std::shared_ptr<FakeTcpResolver> resolver = std::make_shared<FakeTcpResolver>();
    std::shared_ptr<FakeTcpTransport> transport = std::make_shared<FakeTcpTransport>();
    std::unique_ptr<VIror::Network> net = std::make_unique<VIror::Network>(resolver, transport);
    std::vector<Seen> seen;
    // A member and not a temporary, so that tests can hand the same callback to
    // RemoveEventListener.
    VIror::EventCallback1 record{[this](VIror::EventContext* c) {
        auto e = std::any_cast<std::shared_ptr<VIror::NetworkEventObject>>(c->data);
        Seen s{c->type, e->errorCode, e->msgLen, {}};
        // A notice without a reader leaves the payload empty. Reading here moves the shared reader
        // forward, so a later listener for the same event would find the bytes used up.
        if (e->reader) s.payload = e->reader->ReadBytes(e->msgLen);
        seen.push_back(std::move(s));
    }};

    // UseSystemSockets calls this again, because a replaced connection starts without the
    // recording listeners.
    void SetUp() override {
        engine::Debug::SetConsoleOutput(false);
        for (const auto& name : {VIror::Network::ConnectEvent, VIror::Network::CloseEvent, VIror::Network::RecvEvent})
            net->AddEventListener(name, record);
    }

    // Connects and completes the connect; answers the socket.
    FakeTcpSocket& Open() {
        net->Connect("game.example", 4000);
        FakeTcpSocket& socket = transport->Last();
        socket.CompleteConnect();
        // Raises the connect event here and forgets it on the next line, so a test starts with an
        // empty record.
        net->Update();
        seen.clear();
        return socket;
    }

    // Replaces the connection with one on real sockets (loopback tests).
    void UseSystemSockets() {
        net = std::make_unique<VIror::Network>();
        SetUp();
    }

    // Dispatches until count events were seen (real sockets complete on their own thread).
    bool PumpFor(size_t count) {
        // The count is the total since seen was last emptied, not the number of new events: after
        // one connect event, a test asks for 2 to wait for the next. The result is false if the
        // pump gives up first.
        return testing_support::PumpUntil(
            [&] {
                net->Update();
                std::this_thread::yield();
            },
            [&] { return seen.size() >= count; });
    }

    // Raises what is queued and hands over the record, leaving it empty, so the next call reports
    // just what came after this one.
    std::vector<Seen> Take() {
        net->Update();
        return std::exchange(seen, {});
    }
};

// ----- receiving: frames cut from the byte stream, whatever the read boundaries -----

namespace {

// payloads[i] lists the frames due after reads[i], so it needs an entry for each read. An empty
// entry means that no frame is complete yet.
struct Cutting {
    const char* name;
    std::vector<Bytes> reads;                 // what each socket read delivers
    std::vector<std::vector<Bytes>> payloads;  // the frames raised after each read
};

// Cuts the bytes into pieces of the given size, the last one shorter if need be: 65,537 bytes in
// pieces of 4,000 give 16 full pieces and one of 1,537. The size must be above 0, or the loop
// would not advance.
std::vector<Bytes> Split(const Bytes& all, size_t piece) {
    std::vector<Bytes> parts;
    for (size_t at = 0; at < all.size(); at += piece)
        parts.emplace_back(all.begin() + static_cast<long>(at),
                           all.begin() + static_cast<long>(std::min(all.size(), at + piece)));
    return parts;
}

std::vector<Cutting> CuttingCases() {
    // In the first case 0, 3, A, B, C is a whole frame, and 0, 1 announces one more byte, so the
    // second frame waits for D. In the payload lists, an entry holding Bytes{} expects a frame
    // with no payload, while an empty entry expects no frame.
    std::vector<Cutting> cases = {
        {"FrameThenPartOfNext", {{0, 3, 'A', 'B', 'C', 0, 1}, {'D'}}, {{Text("ABC")}, {Text("D")}}},
        {"ZeroLengthFrameAloneIsDeliveredAtOnce", {{0, 0}}, {{Bytes{}}}},
        {"ZeroLengthThenOne", {{0, 0, 0, 1, 'X'}}, {{Bytes{}, Text("X")}}},
        {"ByteByByte", {{0}, {2}, {'h'}, {'i'}, {0}, {0}}, {{}, {}, {}, {Text("hi")}, {}, {Bytes{}}}},
        {"TwoFramesInOneRead", {{0, 1, 'a', 0, 2, 'b', 'c'}}, {{Text("a"), Text("bc")}}},
        {"HeaderSplitAcrossReads", {{0, 2, 'x', 'y', 0}, {1, 'z', 0, 0, 0}}, {{Text("xy")}, {Text("z"), Bytes{}}}},
    };
    // The largest payload, over reads of 4,000 bytes, then two of them with reads that straddle
    // their boundary (the socket reads at most 65,536 bytes at a time).
    const Bytes big = Pattern(65535, 1), big2 = Pattern(65535, 2);
    Cutting one{"LargestPayloadOverSeveralReads", Split(Frame(big), 4000), {}};
    // Makes an empty entry for each of the 17 reads. Only the last read completes the frame, so
    // the payload goes into the last entry.
    one.payloads.resize(one.reads.size());
    one.payloads.back() = {big};
    cases.push_back(one);
    Bytes both = Frame(big);
    const Bytes second = Frame(big2);
    both.insert(both.end(), second.begin(), second.end());
    Cutting two{"TwoLargestPayloadsBackToBack", Split(both, 50000), {}};  // 131,074 bytes in 3 reads
    // The reads end at bytes 50,000, 100,000 and 131,074, and the first frame ends at 65,537. So
    // the first read completes nothing, the second completes the first frame and brings part of
    // the next, and the third completes that one.
    two.payloads = {{}, {big}, {big2}};
    cases.push_back(two);
    return cases;
}

// Shows a case by its name in test output, in place of its raw bytes.
void PrintTo(const Cutting& c, std::ostream* os) { *os << c.name; }

}  // namespace

class NetworkFrameCutting : public Network, public ::testing::WithParamInterface<Cutting> {};

// Events are taken after each read and not once at the end, so a frame raised too early or too
// late fails at the read where it happens.
TEST_P(NetworkFrameCutting, RaisesEachWholeFrameOnceInOrder) {
    FakeTcpSocket& socket = Open();
    const Cutting& c = GetParam();
    for (size_t i = 0; i < c.reads.size(); ++i) {
        SCOPED_TRACE("after read " + std::to_string(i));
        socket.Deliver(c.reads[i]);
        std::vector<Seen> expected;
        for (const Bytes& p : c.payloads[i]) expected.push_back(Recv(p));
        EXPECT_EQ(Take(), expected);
    }
    EXPECT_TRUE(socket.HasPendingRead()) << "the connection keeps reading";
}

// The case name becomes part of the test name, so names must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Network, NetworkFrameCutting, ::testing::ValuesIn(CuttingCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Network, ReaderIsBigEndianAndClosedAfterTheDispatch) {
    FakeTcpSocket& socket = Open();
    std::shared_ptr<VIror::XBinaryReader> kept;
    int value = 0;
    net->AddEventListener(VIror::Network::RecvEvent, VIror::EventCallback1([&](VIror::EventContext* c) {
        auto e = std::any_cast<std::shared_ptr<VIror::NetworkEventObject>>(c->data);
        kept = e->reader;
        // Bytes 0, 0, 1, 2 give 1 * 256 + 2 = 258 when the highest byte comes first.
        value = e->reader->ReadInt();
    }));
    // The recording listener was added first and would read the payload before the new one,
    // leaving nothing for ReadInt.
    net->RemoveEventListener(VIror::Network::RecvEvent, record);
    socket.Deliver({0, 4, 0, 0, 1, 2});
    net->Update();
    EXPECT_EQ(value, 258);
    ASSERT_TRUE(kept);
    // Holding a shared pointer keeps the reader alive but not open, so a listener must read or
    // copy what it needs during the event.
    EXPECT_THROW(kept->ReadByte(), engine::Error);
}

// ----- connecting -----

TEST_F(Network, ConnectResolvesOpensWithTheOptionsAndReportsTheOutcome) {
    // Set before Connect, because the options are passed along when the socket is opened.
    net->SetTimeout(2500);
    net->Connect("game.example", 4000);
    ASSERT_EQ(transport->sockets.size(), 1u);
    FakeTcpSocket& socket = transport->Last();
    EXPECT_EQ(resolver->asked, std::vector<std::string>{"game.example"});
    EXPECT_EQ(socket.connectPort, 4000);
    // The value given to SetTimeout goes to the receive timeout and leaves this one alone.
    EXPECT_EQ(socket.options.sendTimeoutMs, 1000);
    EXPECT_EQ(socket.options.receiveTimeoutMs, 2500);
    EXPECT_TRUE(socket.options.linger);
    EXPECT_EQ(socket.options.lingerSeconds, 10);
    EXPECT_TRUE(socket.options.noDelay);
    EXPECT_FALSE(net->IsConnected());

    // Runs the connection's handler at once on this thread: it starts reading and queues the
    // connect event.
    socket.CompleteConnect();
    EXPECT_TRUE(socket.HasPendingRead()) << "the first read starts with the connect";
    EXPECT_TRUE(seen.empty()) << "events wait for Update";
    EXPECT_EQ(Take(), std::vector<Seen>{Connected(0)});
    EXPECT_TRUE(net->IsConnected());
}

TEST_F(Network, FailedConnectRaisesMinusOne) {
    engine::LogCapture log;
    net->Connect("game.example", 4000);
    transport->Last().CompleteConnect({engine::TcpErrorKind::Failed, "Connection refused"});
    // A failed attempt gives exactly one event, with no close event behind it.
    EXPECT_EQ(Take(), std::vector<Seen>{Connected(-1)});
    // The log joins its prefix and the socket's message without a space.
    EXPECT_TRUE(log.Contains("OnConnectConnection refused"));
    EXPECT_TRUE(transport->Last().closed);
    EXPECT_FALSE(net->IsConnected());
}

// The first answer decides the family of the socket. The V4 address in the middle is skipped, and
// the two V6 addresses keep their order.
TEST_F(Network, SocketTakesTheFirstAddressFamilyAndOnlyItsAddresses) {
    resolver->answers["dual.example"] = {{{"::1", engine::TcpFamily::V6},
                                          {"127.0.0.1", engine::TcpFamily::V4},
                                          {"::2", engine::TcpFamily::V6}},
                                         ""};
    net->Connect("dual.example", 1);
    FakeTcpSocket& socket = transport->Last();
    EXPECT_EQ(socket.family, engine::TcpFamily::V6);
    ASSERT_EQ(socket.connectAddresses.size(), 2u);
    EXPECT_EQ(socket.connectAddresses[0].ip, "::1");
    EXPECT_EQ(socket.connectAddresses[1].ip, "::2");
}

// The three cases stop at different points: the resolver reports an error, it finds no address but
// gives no error, and port 70000 does not fit into 16 bits. None gets as far as opening a socket,
// so a script has to rely on the log and IsConnected, not on an event.
TEST_F(Network, ConnectThatCannotStartIsLoggedAndRaisesNothing) {
    resolver->answers["nowhere.example"] = {{}, "Host not found (authoritative)"};
    resolver->answers["empty.example"] = {{}, ""};
    struct Case {
        const char* host;
        int port;
        std::vector<std::string> logs;
    };
    const Case cases[] = {
        {"nowhere.example", 80, {"begin connect socket error", "Host not found (authoritative)"}},
        {"empty.example", 80, {"host invalid"}},
        {"game.example", 70000, {"begin connect socket error", "port 70000 is out of range"}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged by an earlier one can't satisfy the check.
        engine::LogCapture log;
        net->Connect(c.host, c.port);
        for (const auto& line : c.logs) EXPECT_TRUE(log.Contains(line)) << c.host << ": " << line;
        EXPECT_TRUE(transport->sockets.empty()) << c.host;
        EXPECT_TRUE(Take().empty()) << c.host;
        EXPECT_FALSE(net->IsConnected());
    }
}

TEST_F(Network, ReconnectWhileConnectingDropsTheOldSocketsCompletions) {
    net->Connect("game.example", 4000);
    FakeTcpSocket& first = transport->Last();
    // Closing the first socket runs its connect handler with an Aborted error inside this call.
    // That must not surface as a failed connect, since the new attempt is still under way.
    net->Connect("game.example", 4001);
    EXPECT_TRUE(first.closed) << "a socket still connecting is closed too";
    FakeTcpSocket& second = transport->Last();
    second.CompleteConnect();
    EXPECT_EQ(Take(), std::vector<Seen>{Connected(0)}) << "one connect event, from the new socket";
}

TEST_F(Network, ReconnectStartsWithAnEmptyReceiveBuffer) {
    FakeTcpSocket& first = Open();
    first.Deliver({0, 5, 'a', 'b'});  // a frame cut short by the reconnect
    net->Connect("game.example", 4000);
    EXPECT_TRUE(first.closed);
    FakeTcpSocket& second = transport->Last();
    second.CompleteConnect();
    // If the four old bytes were still buffered, these three would complete the old frame as a, b,
    // 0, 1, B, and the listener would get five wrong bytes in place of B.
    second.Deliver({0, 1, 'B'});
    EXPECT_EQ(Take(), (std::vector<Seen>{Connected(0), Recv(Text("B"))}));
}

// The frame is already cut and queued when the socket is replaced. Emptying the receive buffer
// would not be enough: the notice must go too, or a listener would take old data for the new
// connection's.
TEST_F(Network, NoticesQueuedByAReplacedSocketAreDropped) {
    FakeTcpSocket& first = Open();
    first.Deliver({0, 1, 'a'});
    net->Connect("game.example", 4000);  // before the Update that would raise the frame
    transport->Last().CompleteConnect();
    EXPECT_EQ(Take(), std::vector<Seen>{Connected(0)});
}

// A peer close ends the connected state but leaves the socket open on this side. The next Connect
// has to close it before putting a new one in its place.
TEST_F(Network, ReconnectAfterPeerCloseClosesTheOldSocket) {
    FakeTcpSocket& first = Open();
    first.PeerClose();
    EXPECT_EQ(Take(), std::vector<Seen>{Closed(-1)});
    EXPECT_FALSE(first.closed) << "the connection leaves a peer-closed socket to the scripts";
    net->Connect("game.example", 4000);
    EXPECT_TRUE(first.closed);
}

// Each block opens a fresh connection on the same object, so this also shows that it can be reused
// after any of the three endings.
TEST_F(Network, CloseCodes) {
    {
        FakeTcpSocket& socket = Open();
        socket.PeerClose();
        EXPECT_EQ(Take(), std::vector<Seen>{Closed(-1)});
        EXPECT_FALSE(net->IsConnected());
    }
    {
        FakeTcpSocket& socket = Open();
        socket.FailRead("Connection reset by peer");
        EXPECT_EQ(Take(), std::vector<Seen>{Closed(-1)});
    }
    {
        FakeTcpSocket& socket = Open();
        // Closing the socket aborts its pending read at once. That abort must not add a second
        // close event with -1, and the exact comparison below would catch it.
        net->DisConnect();
        EXPECT_TRUE(socket.closed);
        EXPECT_EQ(Take(), std::vector<Seen>{Closed(0)});
        EXPECT_FALSE(net->IsConnected());
    }
}

// DisConnect acts on an established connection. An attempt still under way goes on and completes
// as usual; Clear is the call that ends it.
TEST_F(Network, DisConnectDuringAPendingConnectChangesNothing) {
    net->Connect("game.example", 4000);
    FakeTcpSocket& socket = transport->Last();
    net->DisConnect();
    EXPECT_FALSE(socket.closed);
    socket.CompleteConnect();
    EXPECT_EQ(Take(), std::vector<Seen>{Connected(0)});
}

// ----- sending -----

TEST_F(Network, PacksBecomeFramesOfExactlyTheirOwnBytes) {
    FakeTcpSocket& socket = Open();
    auto writer = net->BeginPack();
    for (int i = 0; i < 10; ++i) writer->WriteByte(static_cast<uint8_t>(i));
    EXPECT_TRUE(net->EndPack());
    // The new pack must start empty. Its header of 0, 4 shows that none of the ten earlier bytes
    // were carried over.
    writer = net->BeginPack();
    writer->WriteInt(-1);
    EXPECT_TRUE(net->EndPack());
    // The first completion releases the second frame, which was waiting, and the next one finishes
    // it. CompleteWrite throws when nothing is pending, so the two calls also show that there were
    // two writes.
    socket.CompleteWrite();
    socket.CompleteWrite();
    EXPECT_EQ(socket.Wire(), (Bytes{0, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(writer->GetLittleEndian(), false);
}

// The writer's byte order applies to the payload alone: the short 1 goes out as 1, 0, while the
// length 2 stays 0, 2.
TEST_F(Network, FrameHeaderIsBigEndianWhateverThePackWriterUses) {
    FakeTcpSocket& socket = Open();
    auto writer = net->BeginPack();
    writer->SetLittleEndian(true);
    writer->WriteShort(1);
    EXPECT_TRUE(net->EndPack());
    EXPECT_EQ(socket.Wire(), (Bytes{0, 2, 1, 0}));
}

TEST_F(Network, OneWriteInFlightAndTheRestQueuedInOrder) {
    FakeTcpSocket& socket = Open();
    // Length 0 stands for the whole vector, so each call makes the frame 0, 2, i, i.
    for (uint8_t i = 0; i < 5; ++i) net->SendBytes({i, i}, 0);
    ASSERT_EQ(socket.writes.size(), 1u) << "the later frames wait behind the first";
    EXPECT_EQ(socket.writes[0], (Bytes{0, 2, 0, 0}));
    socket.CompleteWrite();
    ASSERT_EQ(socket.writes.size(), 2u);
    // The four waiting frames go out joined in one write of 4 * 4 = 16 bytes.
    EXPECT_EQ(socket.writes[1], (Bytes{0, 2, 1, 1, 0, 2, 2, 2, 0, 2, 3, 3, 0, 2, 4, 4}));
    socket.CompleteWrite();
    net->SendBytes({9}, 0);
    EXPECT_EQ(socket.writes.size(), 3u) << "nothing in flight: the frame goes at once";
    EXPECT_EQ(socket.maxWritesInFlight, 1);
}

TEST_F(Network, SendBytesLengths) {
    FakeTcpSocket& socket = Open();
    const Bytes five = {1, 2, 3, 4, 5};
    // Length 0 sends all five bytes, and 2 sends the first two. Further down, 6 asks for more than
    // the vector holds, -1 is negative, and 70,000 bytes are more than a 2-byte length can
    // express. Those three are refused with one error log apiece.
    net->SendBytes(five, 0);
    socket.CompleteWrite();
    net->SendBytes(five, 2);
    socket.CompleteWrite();
    EXPECT_EQ(socket.Wire(), (Bytes{0, 5, 1, 2, 3, 4, 5, 0, 2, 1, 2}));

    engine::LogCapture log;
    net->SendBytes(five, 6);
    net->SendBytes(five, -1);
    net->SendBytes(Bytes(70000, 1), 0);
    EXPECT_EQ(socket.writes.size(), 2u) << "nothing of a refused send reaches the wire";
    EXPECT_EQ(log.Count(engine::LogType::Error), 3u);
}

TEST_F(Network, PackOverTheLargestFrameIsRefused) {
    FakeTcpSocket& socket = Open();
    auto writer = net->BeginPack();
    // WriteBytes puts 4 bytes of its own before the data, and they count towards the payload. This
    // pack is therefore one byte over the limit.
    writer->WriteBytes(Bytes(65532, 7));  // 4 + 65,532 = 65,536 bytes
    engine::LogCapture log;
    EXPECT_FALSE(net->EndPack());
    EXPECT_TRUE(log.Contains("65536"));
    EXPECT_TRUE(socket.writes.empty());

    // A refused pack leaves nothing behind, or this one would be over the limit as well.
    writer = net->BeginPack();
    writer->WriteBytes(Bytes(65531, 7));  // exactly 65,535
    EXPECT_TRUE(net->EndPack());
    ASSERT_EQ(socket.writes.size(), 1u);
    EXPECT_EQ(socket.writes[0].size(), 2u + 65535u);
    EXPECT_EQ(socket.writes[0][0], 0xFF);
    EXPECT_EQ(socket.writes[0][1], 0xFF);
}

TEST_F(Network, SendingWhileNotConnected) {
    engine::LogCapture log;
    // A pack can be started and filled without a connection; it is EndPack that turns it down.
    net->BeginPack()->WriteInt(1);
    EXPECT_FALSE(net->EndPack());
    net->SendBytes({1}, 0);
    EXPECT_TRUE(log.Contains("SendBytes _client==null"));
    net->Connect("game.example", 1);
    EXPECT_FALSE(net->EndPack()) << "still connecting";
    EXPECT_TRUE(transport->Last().writes.empty());
}

TEST_F(Network, WriteFailureIsLoggedWithoutAnEvent) {
    FakeTcpSocket& socket = Open();
    net->SendBytes({1}, 0);
    // Waits behind the first frame, as that write is still in flight.
    net->SendBytes({2}, 0);
    engine::LogCapture log;
    // A failed write ends up in the log and not in an event, so a script learns of a lost
    // connection through the reading side.
    socket.CompleteWrite({engine::TcpErrorKind::Failed, "Broken pipe"});
    EXPECT_TRUE(log.Contains("OnWrite--->>>Broken pipe"));
    EXPECT_EQ(socket.writes.size(), 1u) << "frames behind a failed write are dropped";
    EXPECT_TRUE(Take().empty());
}

TEST_F(Network, WriteCutShortByOwnCloseIsLoggedToo) {
    FakeTcpSocket& socket = Open();
    net->SendBytes({1}, 0);
    engine::LogCapture log;
    // Runs the write's handler with the Aborted error on this thread, so the log can be checked
    // without an Update.
    socket.Close();
    EXPECT_TRUE(log.Contains("OnWrite--->>>Operation canceled"));
}

// ----- dispatch -----

TEST_F(Network, ListenerErrorEndsThePassAndLeavesTheRestQueued) {
    FakeTcpSocket& socket = Open();
    std::shared_ptr<VIror::XBinaryReader> kept;
    const VIror::EventCallback1 thrower([&](VIror::EventContext* c) {
        kept = std::any_cast<std::shared_ptr<VIror::NetworkEventObject>>(c->data)->reader;
        throw std::runtime_error("listener failed");
    });
    net->AddEventListener(VIror::Network::RecvEvent, thrower);
    // Leaves the throwing listener alone on this event, so nothing is recorded in the first pass.
    net->RemoveEventListener(VIror::Network::RecvEvent, record);
    // Both frames arrive in one read, so two notices are queued when the listener throws at the
    // first.
    socket.Deliver({0, 1, 'a', 0, 1, 'b'});
    EXPECT_THROW(net->Update(), std::runtime_error);
    ASSERT_TRUE(kept);
    EXPECT_THROW(kept->ReadByte(), engine::Error) << "the reader is closed also when a listener throws";

    net->RemoveEventListener(VIror::Network::RecvEvent, thrower);
    net->AddEventListener(VIror::Network::RecvEvent, record);
    EXPECT_EQ(Take(), std::vector<Seen>{Recv(Text("b"))}) << "the frame being raised is dropped, the next one kept";
}

TEST_F(Network, ListenerMaySendAndReconnectDuringTheDispatch) {
    FakeTcpSocket& socket = Open();
    net->AddEventListener(VIror::Network::RecvEvent, VIror::EventCallback1([&](VIror::EventContext*) {
        net->SendBytes({7}, 0);
    }));
    // An empty frame is enough to run the listener. With nothing in flight, its reply goes out
    // during the dispatch, and the wire holds 0, 1, 7 right after Update.
    socket.Deliver({0, 0});
    net->Update();
    EXPECT_EQ(socket.Wire(), (Bytes{0, 1, 7}));

    net->AddEventListener(VIror::Network::CloseEvent, VIror::EventCallback1([&](VIror::EventContext*) {
        net->Connect("game.example", 4000);
    }));
    // The close listener replaces the socket while Update is still going through its notices, so
    // the dispatch must not depend on the old socket being current.
    socket.PeerClose();
    net->Update();
    EXPECT_EQ(transport->sockets.size(), 2u);
}

TEST_F(Network, ClearClosesDropsQueuedNoticesAndListenersAndCanRepeat) {
    FakeTcpSocket& socket = Open();
    socket.Deliver({0, 1, 'a'});
    // Taken before the clear to show that Clear also closes the pack being built: writing to it
    // then throws.
    auto writer = net->BeginPack();
    net->Clear();
    EXPECT_TRUE(socket.closed);
    EXPECT_FALSE(net->IsConnected());
    EXPECT_TRUE(Take().empty());
    EXPECT_THROW(writer->WriteInt(1), engine::Error);
    // There is no socket left to close the second time, and the call must still go through.
    net->Clear();

    // A listener added before the clear is gone: a dispatch reaches nobody.
    seen.clear();
    // Carries a proper event object, so a listener that survived would record it and not fail in
    // any_cast.
    net->DispatchEvent(VIror::Network::ConnectEvent, std::any(std::make_shared<VIror::NetworkEventObject>()));
    EXPECT_TRUE(seen.empty());
}

// Unlike DisConnect, Clear also closes a socket whose connect has not completed.
TEST_F(Network, ClearDuringAPendingConnectClosesTheSocket) {
    net->Connect("game.example", 4000);
    net->Clear();
    EXPECT_TRUE(transport->Last().closed);
}

// ----- real sockets against a server inside this process on 127.0.0.1 -----

TEST_F(Network, LoopbackEchoRoundTrip) {
    testing_support::LoopbackServer server;
    UseSystemSockets();
    net->Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(PumpFor(1));
    ASSERT_EQ(seen[0], Connected(0));
    EXPECT_TRUE(net->IsConnected());

    auto writer = net->BeginPack();
    writer->WriteString("hello");
    writer->WriteInt(42);
    ASSERT_TRUE(net->EndPack());
    ASSERT_TRUE(PumpFor(2));
    // The string travels as a 2-byte length and its 5 bytes, and the int as 4 bytes, 11 in total.
    // The frame header is not part of the payload.
    EXPECT_EQ(seen[1], Recv({0, 5, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 42}));
    // Closes this side while the server, a local of the test, still exists.
    net->Clear();
}

TEST_F(Network, LoopbackCloseCodes) {
    testing_support::LoopbackServer server;
    UseSystemSockets();
    net->Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(PumpFor(1));
    // The client can see its connect complete before the server has taken the connection in.
    // Without this wait, CloseClients might find nobody to close.
    ASSERT_TRUE(server.WaitForClients(1));
    server.CloseClients();
    ASSERT_TRUE(PumpFor(2));
    EXPECT_EQ(seen[1], Closed(-1)) << "the peer closed";

    net->Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(PumpFor(3));
    EXPECT_EQ(seen[2], Connected(0));
    // The record is not emptied in this test, so the awaited totals keep rising and this close is
    // the fourth event.
    net->DisConnect();
    ASSERT_TRUE(PumpFor(4));
    EXPECT_EQ(seen[3], Closed(0)) << "this side closed";
    EXPECT_FALSE(net->IsConnected());
}

TEST_F(Network, LoopbackRefusedPort) {
    UseSystemSockets();
    engine::LogCapture log;
    net->Connect("127.0.0.1", testing_support::LoopbackServer::UnusedPort());
    // A refusal is raised as a connect event too, so waiting for one event also works for a failed
    // attempt.
    ASSERT_TRUE(PumpFor(1));
    EXPECT_EQ(seen[0], Connected(-1));
    engine::Debug::FlushThreaded();  // logged on the socket thread
    EXPECT_TRUE(log.Contains("OnConnect"));
}

TEST_F(Network, LoopbackThousandPacksInOneFrameComeBackIntactAndInOrder) {
    testing_support::LoopbackServer server;
    UseSystemSockets();
    net->Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(PumpFor(1));
    ASSERT_EQ(seen[0], Connected(0));
    // Drops the connect event, so that seen[i] below lines up with pack i.
    seen.clear();

    std::vector<Bytes> sent;
    // The packs are made without an Update in between, so many of them can queue behind a write in
    // flight and go out joined.
    for (int i = 0; i < 1000; ++i) {
        auto writer = net->BeginPack();
        writer->WriteInt(i);
        // Payload sizes vary below 3,000 bytes, zero included: pack 100 gets 3,700 % 3,000 = 700
        // bytes. The seed differs too, so swapped packs would not match.
        writer->WriteBytes(Pattern(static_cast<size_t>(i * 37 % 3000), i));
        ASSERT_TRUE(net->EndPack());
        auto stream = std::make_shared<VIror::MemoryStream>();
        // Repeats the same writes on a separate stream, which gives the payload as the receive
        // event should carry it, without the frame header.
        VIror::XBinaryWriter expected(stream);
        expected.WriteInt(i);
        expected.WriteBytes(Pattern(static_cast<size_t>(i * 37 % 3000), i));
        sent.push_back(stream->ToArray());
    }
    ASSERT_TRUE(PumpFor(1000)) << "received " << seen.size();
    // The pump stops at 1,000 events or more, so the exact count is checked separately to rule out
    // extra frames.
    ASSERT_EQ(seen.size(), 1000u);
    for (size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(seen[i], Recv(sent[i])) << "pack " << i;
}
