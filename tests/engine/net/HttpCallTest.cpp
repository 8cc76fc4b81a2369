/*
 * Exercises the blocking HTTP calls against a local server whose routes can redirect, ignore
 * ranges, omit the length, cut the connection or stall. Most tests go through Stream, which runs
 * one GET and collects the head count, the block sizes and the bytes for comparison. The checks
 * keep three outcomes apart: an HTTP status such as 404 or 416 with an empty error, a failed
 * transfer with an error text, and a stop asked for by the handler, which sets stopped and leaves
 * the error empty.
 */
#include "engine/net/HttpCall.h"

#include <gtest/gtest.h>

#include <atomic>

#include "common/LoopbackHttpServer.h"
#include "common/TempDir.h"

using testing_support::HttpRoute;
using testing_support::LoopbackHttpServer;

namespace {

// A repeatable byte pattern. i * 7 alone repeats every 256 bytes, so the i >> 10 term shifts each
// KiB by one: byte 0 is 0 and byte 1024 is 1. Swapped or repeated 1024-byte blocks therefore show
// up in a comparison.
std::string Bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + (i >> 10)) & 0xff);
    return s;
}

// What one streamed GET left behind. data is all blocks joined, while blocks keeps their sizes in
// order of arrival.
struct Collected {
    engine::HttpStreamResult result;
    std::string data;
    std::vector<size_t> blocks;
    int heads = 0;
};

// Starts at byte from. A stopAfterBlocks of 0 reads to the end; with 3 the first two blocks return
// true and the third returns false, so the third is still recorded before the transfer stops.
Collected Stream(const std::string& url, int64_t from, size_t stopAfterBlocks = 0,
                 const engine::HttpTimeouts& timeouts = engine::GetDefaultHttpTimeouts()) {
    Collected c;
    engine::HttpStreamHandler h;
    h.onHead = [&](const engine::HttpStreamHead&) {
        ++c.heads;
        return true;
    };
    h.onBlock = [&](const char* d, size_t n) {
        c.data.append(d, n);
        c.blocks.push_back(n);
        return stopAfterBlocks == 0 || c.blocks.size() < stopAfterBlocks;
    };
    c.result = engine::HttpGetStream(url, from, h, timeouts);
    return c;
}

}  // namespace

// HEAD reports the validators; a range sent with If-Range is served only while it still matches.
TEST(HttpCall, IfRangeGetsTheWholeFileOnceTheValidatorChanged) {
    LoopbackHttpServer server;
    HttpRoute route = HttpRoute::File(Bytes(3000));
    route.etag = "\"v2\"";
    route.lastModified = "Tue, 02 Jan 2024 00:00:00 GMT";
    server.Serve("/f", route);
    const auto head = engine::HttpHead(server.Url("/f"));
    EXPECT_EQ(head.etag, "\"v2\"");
    EXPECT_EQ(head.lastModified, "Tue, 02 Jan 2024 00:00:00 GMT");

    // A matching validator, or none, gives the 2000 bytes from offset 1000 on with status 206. An
    // outdated one gives the whole 3000 bytes with 200, although the same range was asked for.
    struct Case {
        std::string ifRange;
        long status;
        size_t bytes;
    };
    for (const Case& c : {Case{"\"v2\"", 206, 2000}, Case{"Tue, 02 Jan 2024 00:00:00 GMT", 206, 2000},
                          Case{"\"v1\"", 200, 3000}, Case{"", 206, 2000}}) {
        SCOPED_TRACE(c.ifRange);
        engine::HttpStreamHandler h;
        std::string data;
        h.onBlock = [&](const char* d, size_t n) {
            data.append(d, n);
            return true;
        };
        const auto got = engine::HttpGetStream(server.Url("/f"), 1000, h, engine::GetDefaultHttpTimeouts(), c.ifRange);
        EXPECT_EQ(got.head.status, c.status);
        EXPECT_EQ(data.size(), c.bytes);
        EXPECT_EQ(server.Requests().back().Header("if-range"), c.ifRange);
    }
}

TEST(HttpCall, HeadAnswersStatusLengthAndError) {
    LoopbackHttpServer server;
    server.ServeFile("/f", Bytes(1000));
    HttpRoute noLength = HttpRoute::File(Bytes(10));
    // Without a Content-Length the size is unknown, which is reported as -1 and not as 0.
    noLength.omitLength = true;
    server.Serve("/nolen", noLength);
    HttpRoute hop;
    hop.redirectTo = "/f";
    server.Serve("/hop", hop);

    auto ok = engine::HttpHead(server.Url("/f"));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.contentLength, 1000);
    EXPECT_EQ(ok.error, "");
    // The redirect is followed, so status and length belong to /f and not to the hop.
    auto redirected = engine::HttpHead(server.Url("/hop"));
    EXPECT_EQ(redirected.status, 200);
    EXPECT_EQ(redirected.contentLength, 1000);
    auto none = engine::HttpHead(server.Url("/nolen"));
    EXPECT_EQ(none.status, 200);
    EXPECT_EQ(none.contentLength, -1);
    auto missing = engine::HttpHead(server.Url("/missing"));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.statusLine, "HTTP/1.1 404 Not Found");
    // A 404 is an answer from the server, so only the status tells of it; error is kept for calls
    // that got no answer.
    EXPECT_EQ(missing.error, "");
    // With the server gone the same address yields no response at all: status 0 and an error text.
    server.Stop();
    auto down = engine::HttpHead(server.Url("/f"));
    EXPECT_EQ(down.status, 0);
    EXPECT_NE(down.error, "");
}

TEST(HttpCall, StreamsInWholeBlocksWithTheRangeVisible) {
    LoopbackHttpServer server;
    const std::string body = Bytes(5000);
    server.ServeFile("/f", body);
    auto whole = Stream(server.Url("/f"), 0);
    EXPECT_EQ(whole.result.head.status, 200);
    EXPECT_EQ(whole.result.head.contentLength, 5000);
    EXPECT_EQ(whole.result.head.rangeStart, -1);
    EXPECT_EQ(whole.heads, 1);
    // Blocks are filled up before they are handed over: four times 1024 plus the remaining 904
    // make 5000.
    EXPECT_EQ(whole.blocks, (std::vector<size_t>{1024, 1024, 1024, 1024, 904}));
    EXPECT_TRUE(whole.data == body);
    EXPECT_EQ(whole.result.received, 5000);
    // Starting at 0 must send no Range header, otherwise the server would answer 206 instead of
    // 200.
    EXPECT_EQ(server.Requests().back().Header("range"), "");

    auto tail = Stream(server.Url("/f"), 600);
    EXPECT_EQ(tail.result.head.status, 206);
    EXPECT_EQ(tail.result.head.contentRange, "bytes 600-4999/5000");
    EXPECT_EQ(tail.result.head.rangeStart, 600);
    // The end of a range is inclusive, so the last byte of 5000 is number 4999.
    EXPECT_EQ(tail.result.head.rangeEnd, 4999);
    EXPECT_EQ(tail.result.head.rangeTotal, 5000);
    EXPECT_TRUE(tail.data == body.substr(600));
    EXPECT_EQ(server.Requests().back().Header("range"), "bytes=600-");

    // Offset 5000 is one past the last byte, as when a complete file is resumed. The head is still
    // delivered with the total size, but no bytes reach the block handler.
    auto past = Stream(server.Url("/f"), 5000);
    EXPECT_EQ(past.result.head.status, 416);
    EXPECT_EQ(past.result.head.rangeTotal, 5000);
    EXPECT_EQ(past.result.head.rangeStart, -1);
    EXPECT_EQ(past.heads, 1);
    EXPECT_TRUE(past.data.empty());
    EXPECT_EQ(past.result.error, "");
}

TEST(HttpCall, ServerThatIgnoresTheRangeShowsAsStatus200) {
    LoopbackHttpServer server;
    HttpRoute r = HttpRoute::File(Bytes(3000));
    // The server sends everything from byte 0 despite the offset. The 200 is how a caller learns
    // that it must not append these bytes to what it already has.
    r.ignoreRange = true;
    server.Serve("/f", r);
    auto c = Stream(server.Url("/f"), 1000);
    EXPECT_EQ(c.result.head.status, 200);
    EXPECT_EQ(c.result.head.contentRange, "");
    EXPECT_TRUE(c.data == Bytes(3000));
}

TEST(HttpCall, HandlerStopsTheTransfer) {
    LoopbackHttpServer server;
    server.ServeFile("/f", Bytes(100000));
    auto c = Stream(server.Url("/f"), 0, 3);
    EXPECT_TRUE(c.result.stopped);
    EXPECT_EQ(c.blocks.size(), 3u);
    EXPECT_EQ(c.result.error, "");

    engine::HttpStreamHandler refuse;
    int blocks = 0;
    // No range is asked for, so the status is 200 and the head is refused. The transfer has to end
    // before the first block.
    refuse.onHead = [](const engine::HttpStreamHead& h) { return h.status == 206; };
    refuse.onBlock = [&](const char*, size_t) { return ++blocks, true; };
    auto r = engine::HttpGetStream(server.Url("/f"), 0, refuse);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(blocks, 0);
}

TEST(HttpCall, BrokenConnectionKeepsTheBytesThatArrived) {
    LoopbackHttpServer server;
    HttpRoute cut = HttpRoute::File(Bytes(4000));
    // 1500 is no multiple of 1024, so the last 476 bytes form an unfinished block that must be
    // delivered despite the error.
    cut.cutAfter = 1500;
    server.Serve("/cut", cut);
    auto c = Stream(server.Url("/cut"), 0);
    EXPECT_NE(c.result.error, "");
    EXPECT_FALSE(c.result.stopped);
    EXPECT_EQ(c.result.head.contentLength, 4000);
    EXPECT_TRUE(c.data == Bytes(4000).substr(0, 1500));
}

TEST(HttpCall, StalledServerTimesOutOrIsCancelled) {
    LoopbackHttpServer server;
    HttpRoute stall = HttpRoute::File(Bytes(4000));
    stall.stallAfter = 1024;
    server.Serve("/stall", stall);
    engine::HttpTimeouts quick;
    // One second without progress is enough to give up, which keeps the test short; the other
    // limits stay at their defaults.
    quick.lowSpeedSeconds = 1;
    auto timedOut = Stream(server.Url("/stall"), 0, 0, quick);
    EXPECT_NE(timedOut.result.error, "");
    EXPECT_EQ(timedOut.data.size(), 1024u);

    std::atomic<int> polls{0};
    engine::HttpStreamHandler h;
    h.onBlock = [](const char*, size_t) { return true; };
    // The first poll answers no and later ones yes, so the call is cancelled while under way. The
    // counter is atomic so that it holds whichever thread polls.
    h.isCancelled = [&] { return ++polls > 1; };
    auto cancelled = engine::HttpGetStream(server.Url("/stall"), 0, h);
    EXPECT_TRUE(cancelled.stopped);
    EXPECT_EQ(cancelled.error, "");
}

TEST(HttpCall, LocalFilesServeHeadAndRanges) {
    testing_support::TempDir dir;
    const std::string body = Bytes(3000);
    // A plain path without a scheme goes through the same calls and gets HTTP-like answers: 200
    // for the whole file and 206 from an offset.
    const std::string path = dir.Write("d/f.bin", body);
    auto head = engine::HttpHead(path);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.contentLength, 3000);
    auto tail = Stream(path, 2000);
    EXPECT_EQ(tail.result.head.status, 206);
    EXPECT_EQ(tail.result.head.rangeStart, 2000);
    EXPECT_EQ(tail.result.head.rangeTotal, 3000);
    EXPECT_TRUE(tail.data == body.substr(2000));
    auto missing = engine::HttpHead(dir.Str() + "/d/none");
    EXPECT_NE(missing.error, "");
}
