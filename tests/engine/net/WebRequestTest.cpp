/*
 * Tests the request object that is created, sent once and then polled until done, against a local
 * HTTP server and files on disk. Nothing runs before SendWebRequest, and the results are read only
 * after WaitDone. The tests cover the ways a request can end: success, a protocol error that
 * carries a status, a connection error with code 0, and an abort through Dispose. The last two
 * also check that a stalled transfer does not keep other requests from finishing.
 */
#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/LoopbackHttpServer.h"
#include "common/TempDir.h"

using engine::WebRequest;
using testing_support::HttpRoute;
using testing_support::LoopbackHttpServer;

namespace {

// Different seeds give different contents: the first byte is seed * 17, so seeds 0 to 15 start
// with 0, 17, 34 and so on up to 255. The i >> 8 term keeps the pattern from repeating every 256
// bytes.
std::string Bytes(size_t n, unsigned seed = 7) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 8)) & 0xff);
    return s;
}

// Polls like the main thread does; the bound only keeps a broken build from hanging.
bool WaitDone(const WebRequest& r) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r.IsDone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return r.IsDone();
}

}  // namespace

TEST(WebRequest, GetDeliversStatusHeadersAndBody) {
    LoopbackHttpServer server;
    const std::string body = Bytes(70000);
    server.ServeFile("/a.bin", body);
    auto r = WebRequest::Get(server.Url("/a.bin"));
    EXPECT_FALSE(r->IsDone());
    // A request that was never sent already reads as InProgress, so this result alone does not
    // tell that a transfer is running.
    EXPECT_EQ(r->GetResult(), WebRequest::Result::InProgress);
    r->SendWebRequest();
    ASSERT_TRUE(WaitDone(*r));
    EXPECT_EQ(r->GetResult(), WebRequest::Result::Success);
    EXPECT_EQ(r->GetResponseCode(), 200);
    EXPECT_EQ(r->GetError(), "");
    // The header is looked up in upper case on purpose: names must match whatever their case.
    EXPECT_EQ(r->GetResponseHeader("CONTENT-LENGTH"), "70000");
    // Compared inside EXPECT_TRUE so that a mismatch does not print 70000 binary bytes.
    EXPECT_TRUE(r->GetDownloadHandler().GetData() == body);
}

TEST(WebRequest, ErrorStatusIsAProtocolErrorWithTheStatusLine) {
    LoopbackHttpServer server;
    auto missing = WebRequest::Get(server.Url("/missing"));
    HttpRoute failing;
    failing.status = 500;
    server.Serve("/fail", failing);
    auto broken = WebRequest::Get(server.Url("/fail"));
    // Both are sent before either is awaited, so each must keep its own status and error.
    missing->SendWebRequest();
    broken->SendWebRequest();
    ASSERT_TRUE(WaitDone(*missing));
    ASSERT_TRUE(WaitDone(*broken));
    EXPECT_EQ(missing->GetResult(), WebRequest::Result::ProtocolError);
    EXPECT_TRUE(missing->IsHttpError());
    EXPECT_EQ(missing->GetResponseCode(), 404);
    EXPECT_EQ(missing->GetError(), "HTTP/1.1 404 Not Found");
    // The body of an error response is still delivered, so a caller can read the server's
    // explanation.
    EXPECT_EQ(missing->GetDownloadHandler().GetText(), "not found");
    EXPECT_EQ(broken->GetResponseCode(), 500);
    EXPECT_EQ(broken->GetError(), "HTTP/1.1 500 Internal Server Error");
}

TEST(WebRequest, PostSendsTheFormTextUnchanged) {
    LoopbackHttpServer server;
    server.ServeFile("/form", "thanks");
    // Already encoded text. Encoding it once more would turn %20 into %2520, and the braces would
    // change as well.
    const std::string form = "name=a%20b&x=1&y={}";
    auto r = WebRequest::Post(server.Url("/form"), form);
    r->SendWebRequest();
    ASSERT_TRUE(WaitDone(*r));
    EXPECT_EQ(r->GetResult(), WebRequest::Result::Success);
    EXPECT_EQ(r->GetDownloadHandler().GetText(), "thanks");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, form);
    EXPECT_EQ(requests[0].Header("content-type"), "application/x-www-form-urlencoded");
}

TEST(WebRequest, HeadAndRangedGet) {
    LoopbackHttpServer server;
    const std::string body = Bytes(1000);
    server.ServeFile("/f", body);
    auto head = WebRequest::Head(server.Url("/f"));
    auto tail = WebRequest::GetRange(server.Url("/f"), 600);
    // Both ends are inclusive, so 10 to 19 is ten bytes, matching substr(10, 10) below.
    auto middle = WebRequest::GetRange(server.Url("/f"), 10, 19);
    head->SendWebRequest();
    tail->SendWebRequest();
    middle->SendWebRequest();
    ASSERT_TRUE(WaitDone(*head) && WaitDone(*tail) && WaitDone(*middle));
    EXPECT_EQ(head->GetResponseCode(), 200);
    EXPECT_EQ(head->GetResponseHeader("content-length"), "1000");
    // The headers announce 1000 bytes, but a HEAD response carries no body.
    EXPECT_EQ(head->GetDownloadHandler().GetSize(), 0u);
    EXPECT_EQ(tail->GetResponseCode(), 206);
    EXPECT_EQ(tail->GetResponseHeader("content-range"), "bytes 600-999/1000");
    EXPECT_TRUE(tail->GetDownloadHandler().GetData() == body.substr(600));
    EXPECT_TRUE(middle->GetDownloadHandler().GetData() == body.substr(10, 10));
    // Proves that the request went out as a real HEAD and not as a GET whose body was dropped.
    EXPECT_EQ(server.Count("HEAD", "/f"), 1);
}

TEST(WebRequest, FollowsRedirects) {
    LoopbackHttpServer server;
    server.ServeFile("/real", "landed");
    HttpRoute hop;
    hop.redirectTo = "/real";
    server.Serve("/hop", hop);
    auto r = WebRequest::Get(server.Url("/hop"));
    r->SendWebRequest();
    ASSERT_TRUE(WaitDone(*r));
    // The status is that of the final page; the redirect itself does not show.
    EXPECT_EQ(r->GetResponseCode(), 200);
    EXPECT_EQ(r->GetDownloadHandler().GetText(), "landed");
}

TEST(WebRequest, ReadsFileUrlsAndPlainPackagePaths) {
    testing_support::TempDir dir;
    const std::string body = Bytes(5000);
    // The space in the name tells the two forms apart: a plain path is taken literally, while the
    // file URL has to be decoded from %20.
    const std::string path = dir.Write("pkg/a file.bin", body);
    auto plain = WebRequest::Get(path);
    auto url = WebRequest::Get("file://" + dir.Str() + "/pkg/a%20file.bin");
    auto ranged = WebRequest::GetRange(path, 4000);
    auto missing = WebRequest::Get(dir.Str() + "/pkg/none.bin");
    for (auto* r : {plain.get(), url.get(), ranged.get(), missing.get()}) r->SendWebRequest();
    for (auto* r : {plain.get(), url.get(), ranged.get(), missing.get()}) ASSERT_TRUE(WaitDone(*r));
    EXPECT_EQ(plain->GetResponseCode(), 200);
    EXPECT_TRUE(plain->GetDownloadHandler().GetData() == body);
    EXPECT_TRUE(url->GetDownloadHandler().GetData() == body);
    EXPECT_TRUE(ranged->GetDownloadHandler().GetData() == body.substr(4000));
    // A missing file has no HTTP status, so it counts as a connection error with code 0 and not as
    // a 404.
    EXPECT_EQ(missing->GetResult(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(missing->GetResponseCode(), 0);
    EXPECT_NE(missing->GetError(), "");
}

TEST(WebRequest, UnreachableServerIsAConnectionError) {
    std::string url;
    {
        // The server lives only in this block. Its address is kept, but nothing listens there once
        // the block ends.
        LoopbackHttpServer server;
        url = server.Url("/x");
    }
    auto r = WebRequest::Get(url);
    r->SendWebRequest();
    ASSERT_TRUE(WaitDone(*r));
    EXPECT_EQ(r->GetResult(), WebRequest::Result::ConnectionError);
    EXPECT_TRUE(r->IsNetworkError());
    EXPECT_EQ(r->GetResponseCode(), 0);
    EXPECT_NE(r->GetError(), "");
}

TEST(WebRequest, DisposeAbortsAStalledTransfer) {
    LoopbackHttpServer server;
    HttpRoute stall = HttpRoute::File(Bytes(10000));
    // Only 100 of the 10000 bytes are sent, so the request cannot finish by itself before Dispose.
    stall.stallAfter = 100;
    server.Serve("/stall", stall);
    auto r = WebRequest::Get(server.Url("/stall"));
    r->SendWebRequest();
    // Waits until the server has seen the request, so that Dispose meets a transfer under way and
    // not one still waiting to start.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.Count("GET", "/stall") == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(r->IsDone());
    // Takes effect at once: the request is done without another wait, reports the abort as its
    // error and drops the bytes already received.
    r->Dispose();
    EXPECT_TRUE(r->IsDisposed());
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->GetError(), "Request aborted");
    EXPECT_EQ(r->GetDownloadHandler().GetSize(), 0u);
    // Disposing twice is allowed.
    r->Dispose();
    // Another request still runs on the same thread afterwards.
    server.ServeFile("/ok", "fine");
    auto next = WebRequest::Get(server.Url("/ok"));
    next->SendWebRequest();
    ASSERT_TRUE(WaitDone(*next));
    EXPECT_EQ(next->GetDownloadHandler().GetText(), "fine");
}

TEST(WebRequest, ManyRequestsRunAtOnceEachWithItsOwnResult) {
    LoopbackHttpServer server;
    HttpRoute slow = HttpRoute::File("x");
    // The server accepts this request but sends not even a status line, so it stays open during
    // the whole test.
    slow.stallBeforeHead = true;
    server.Serve("/slow", slow);
    auto blocked = WebRequest::Get(server.Url("/slow"));
    blocked->SendWebRequest();
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 16; ++i) {
        // The route must exist before its request is sent, or the answer would be a 404. Size and
        // content both depend on i: number 5 is 3005 bytes starting with 85, so a mixed-up result
        // cannot pass.
        server.ServeFile("/f" + std::to_string(i), Bytes(3000 + i, i));
        requests.push_back(WebRequest::Get(server.Url("/f" + std::to_string(i))));
        requests.back()->SendWebRequest();
    }
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(WaitDone(*requests[i]));
        EXPECT_TRUE(requests[i]->GetDownloadHandler().GetData() == Bytes(3000 + i, i)) << i;
    }
    // A request that never gets an answer holds up none of the others.
    EXPECT_FALSE(blocked->IsDone());
}
