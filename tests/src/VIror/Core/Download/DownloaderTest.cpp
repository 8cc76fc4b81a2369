/*
 * Runs downloads against a loopback HTTP server and checks the files, the events and the requests
 * the server saw. A test sets up routes, queues names on a downloader and then steps engine
 * frames, because outcomes from worker threads are delivered during frames. Bytes gather in a
 * partial copy under the persistent folder's temp directory, and the finished file is moved to the
 * write path. The Loom limit and the default HTTP timeouts are shared by the whole process, so
 * teardown restores them. Failures are counted per name in the manager, which decides when a file
 * is given up.
 */
#include "VIror/Core/Download/Downloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "VIror/Base/Loom.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "VIror/Core/Download/DownloadManager.h"
#include "VIror/Core/Event/EventContext.h"
#include "common/EngineFixture.h"
#include "common/LoopbackHttpServer.h"
#include "common/TempDir.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"
#include "engine/lua/LuaEnv.h"
#include "engine/net/HttpCall.h"

using testing_support::HttpRoute;
using testing_support::LoopbackHttpServer;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Xorshift generator: the same length and seed give the same bytes, so a test can call it again
// instead of keeping the body. The seed must not cancel the start value, since a zero state stays
// zero.
std::string Bytes(size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    uint32_t x = 2463534242u ^ seed;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = static_cast<char>(x & 0xff);
    }
    return s;
}

// A file that cannot be opened reads as an empty string, so a match with a non-empty body also
// proves that the file exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Parent folders are created first because ofstream does not create them. The temporary stream
// closes at the end of its statement, so the bytes are written out before a download looks at
// them.
void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The persistent folder is read once per process, so every test shares this one and empties it.
const TempDir& Persistent() {
    static TempDir dir;
    return dir;
}

// One outcome as a listener saw it, copied into plain values so that whole lists can be compared
// after the downloader has moved on. In these tests code is 0 for a finish and -1 for an error.
struct Event {
    std::string type, file;
    int code;
    bool operator==(const Event&) const = default;
};

}  // namespace

// Fixture with a server, an output folder and one ready downloader. Every downloader made by
// NewDownloader reports into the same events list, so a test with two of them sees their events
// mixed.
class Downloader : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Application::SetPersistentDataPath(Persistent().Str());
        VIror::AssetPath::ResetCache();
        // A partial copy left by an earlier test would be resumed by the next one that uses the
        // same name.
        fs::remove_all(Persistent().Path() / "temp");
        // Short limits let a dead transfer fail within seconds. Tests that must hold a stalled
        // transfer open put the defaults back.
        engine::HttpTimeouts quick;
        quick.connectSeconds = 5;
        quick.lowSpeedSeconds = 2;
        engine::SetDefaultHttpTimeouts(quick);
        manager = VIror::DownloadManager::Instance();
        d = NewDownloader();
    }

    void TearDown() override {
        // The order matters: disposing first keeps failed transfers from being retried, and
        // stopping the server then ends the connections that workers still wait on, so the loop
        // below can finish. Dispose leaves the manager's list unchanged until its next step, so
        // the list can be walked here.
        for (auto& x : manager->GetDownloaders()) x->Dispose();
        server.Stop();
        while (VIror::Loom::numThreads.load() > 0) std::this_thread::yield();
        // Delivers what the workers queued while the fixture their callbacks may refer to still
        // exists. The bound of 100 frames keeps teardown from hanging if the queue does not empty.
        for (int i = 0; i < 100 && VIror::Loom::QueuedCount() > 0; ++i) Frames(1);
        VIror::Loom::maxThreads = 8;
        engine::SetDefaultHttpTimeouts(engine::HttpTimeouts());
        EngineTest::TearDown();
    }

    // The manager must create the downloader, because it steps and lists the ones it made. The
    // write path ends in a slash, as file names are appended to it.
    std::shared_ptr<VIror::Downloader> NewDownloader() {
        auto x = manager->CreateDownloader();
        x->SetDownloadUrl(server.Url("/"));
        x->SetWritePath(out.Str() + "/");
        for (const char* type : {VIror::Downloader::DownloadFinishEvent, VIror::Downloader::DownloadErrorEvent}) {
            // The listener captures the fixture, so it must not run after the fixture is gone;
            // TearDown sees to that.
            x->AddEventListener(type, VIror::EventCallback1([this, type](VIror::EventContext* c) {
                // The event data holds a pointer, and any_cast needs exactly that type or it
                // throws. Name and code are copied out, so the pointer is not kept beyond the
                // callback.
                auto* data = std::any_cast<VIror::Downloader::DownloadEventData*>(c->data);
                // Comparing with a std::string compares the text; two char pointers would be
                // compared by address.
                events.push_back({type == std::string("DownloadFinishEvent") ? "finish" : "error", data->fileName,
                                  data->errorCode});
            }));
        }
        return x;
    }

    // Runs frames until pred holds; the bound only stops a broken build from hanging.
    template <class Pred>
    bool PumpUntil(Pred pred) {
        // The condition is tested before the first frame, so one that already holds runs no frame.
        // A false result means that 30 seconds passed.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frames(1);
            // Gives the worker and server threads time to run between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Waits for at least n events. A test that must rule out extra ones calls Settle and then
    // compares the whole list.
    bool PumpUntilEvents(size_t n) {
        return PumpUntil([&] { return events.size() >= n; });
    }
    // Runs frames until every worker has ended and its outcome was delivered.
    void Settle() {
        // A worker may have ended while its outcome still waits in the queue, so both counts must
        // be zero in the same check.
        PumpUntil([] { return VIror::Loom::numThreads.load() == 0 && VIror::Loom::QueuedCount() == 0; });
        Frames(2);
    }

    // Location of the partial copy of f. The name may contain folders, which are kept below temp,
    // as they are below the destination.
    fs::path Temp(const std::string& f) const { return Persistent().Path() / "temp" / f; }
    fs::path Dest(const std::string& f) const { return out.Path() / f; }

    LoopbackHttpServer server;
    TempDir out;
    VIror::DownloadManager* manager = nullptr;
    std::shared_ptr<VIror::Downloader> d;
    std::vector<Event> events;
};

TEST_F(Downloader, ResumesAPartialCopyFromItsLength) {
    const std::string body = Bytes(1000);
    server.ServeFile("/a.bin", body);
    WriteFile(Temp("a.bin"), body.substr(0, 600));
    d->AddDownloadFile("a.bin");
    ASSERT_TRUE(PumpUntilEvents(1));
    EXPECT_EQ(events[0], (Event{"finish", "a.bin", 0}));
    // Counts bytes received, not the file size: 600 of the 1000 were already on disk, so 400 came
    // over the network.
    EXPECT_EQ(d->GetDownloadBytes(), 400);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the binary contents.
    EXPECT_TRUE(ReadFile(Dest("a.bin")) == body);
    EXPECT_FALSE(fs::exists(Temp("a.bin")));
    ASSERT_EQ(server.Count("GET", "/a.bin"), 1);
    // The last request is the GET, which asks for everything from offset 600 on.
    EXPECT_EQ(server.Requests().back().Header("range"), "bytes=600-");
}

TEST_F(Downloader, CompleteCopyIsMovedWithoutAGet) {
    const std::string body = Bytes(1000);
    server.ServeFile("/sub/b.bin", body);
    WriteFile(Temp("sub/b.bin"), body);
    d->AddDownloadFile("sub/b.bin");
    ASSERT_TRUE(PumpUntilEvents(1));
    EXPECT_EQ(events[0], (Event{"finish", "sub/b.bin", 0}));
    // The HEAD gives a length of 1000, equal to the copy's, so nothing is left to fetch and the
    // copy is simply moved.
    EXPECT_EQ(server.Count("HEAD", "/sub/b.bin"), 1);
    EXPECT_EQ(server.Count("GET", "/sub/b.bin"), 0);
    EXPECT_EQ(d->GetDownloadBytes(), 0);
    EXPECT_TRUE(ReadFile(Dest("sub/b.bin")) == body);
}

// Servers that answer well enough: the file must still arrive exactly.
struct Recovery {
    const char* name;
    // Alters a plain file route before it is served. Lambdas in the table must not capture, or
    // they would not convert to this pointer.
    void (*route)(HttpRoute&);
    size_t partial;          // bytes of the served file already in the partial copy
    bool garbagePartial;     // the partial copy holds other bytes, longer than the file
    // Body bytes received over all attempts, which can differ from what the partial copy was
    // missing.
    int64_t bytesCounted;
};
// With an ignored range the 600 bytes on disk are thrown away and all 1000 arrive again. Cut at
// 300, the transfer brings 300, 300, 300 and 100 bytes, so nothing is received twice. The longer
// copy has 1200 bytes against a length of 1000 and cannot be a beginning of the file.
const Recovery Recoveries[] = {
    {"IgnoredRangeRestartsFromZero", [](HttpRoute& r) { r.ignoreRange = true; }, 600, false, 1000},
    {"RedirectIsFollowed", [](HttpRoute&) {}, 0, false, 1000},
    {"BrokenConnectionsResumeEachTime", [](HttpRoute& r) { r.cutAfter = 300; }, 0, false, 1000},
    {"LongerPartialCopyStartsOver", [](HttpRoute&) {}, 0, true, 1000},
};
class DownloaderRecovery : public Downloader, public ::testing::WithParamInterface<Recovery> {};

TEST_P(DownloaderRecovery, FileArrivesByteForByte) {
    const Recovery& c = GetParam();
    const std::string body = Bytes(1000, 5);
    HttpRoute route = HttpRoute::File(body);
    c.route(route);
    std::string name = "r.bin";
    // The redirect needs a second path, which a function on one route cannot add, so this case is
    // recognised by its name; renaming it in the table means changing it here too.
    if (std::string(c.name) == "RedirectIsFollowed") {
        HttpRoute hop;
        hop.redirectTo = "/real/r.bin";
        server.Serve("/r.bin", hop);
        server.Serve("/real/r.bin", route);
    } else {
        server.Serve("/r.bin", route);
    }
    if (c.partial) WriteFile(Temp(name), body.substr(0, c.partial));
    // Another seed and 200 extra bytes: if any part of this copy were kept, the comparison below
    // would fail.
    if (c.garbagePartial) WriteFile(Temp(name), Bytes(1200, 9));
    d->AddDownloadFile(name);
    ASSERT_TRUE(PumpUntilEvents(1));
    EXPECT_EQ(events[0], (Event{"finish", name, 0}));
    EXPECT_TRUE(ReadFile(Dest(name)) == body);
    EXPECT_EQ(d->GetDownloadBytes(), c.bytesCounted);
}
// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DownloaderRecovery, ::testing::ValuesIn(Recoveries),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Downloader, BrokenConnectionResumesWhereTheLastAttemptStopped) {
    const std::string body = Bytes(1000, 3);
    HttpRoute route = HttpRoute::File(body);
    route.cutAfter = 300;
    server.Serve("/c.bin", route);
    d->AddDownloadFile("c.bin");
    ASSERT_TRUE(PumpUntilEvents(1));
    EXPECT_EQ(events[0].type, "finish");
    std::vector<std::string> ranges;
    for (const auto& r : server.Requests())
        if (r.method == "GET") ranges.push_back(r.Header("range"));
    // The first request has no Range header, read here as an empty string. Each cut adds 300
    // bytes, so the next attempts start at 300, 600 and 900. That makes three failures, one short
    // of giving the file up.
    EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=300-", "bytes=600-", "bytes=900-"}));
    EXPECT_TRUE(ReadFile(Dest("c.bin")) == body);
}

// A partial copy remembers the version it holds (a strong ETag, else Last-Modified). When the
// server's file changed by the next attempt the copy starts over, instead of being completed with
// bytes of the new version; without usable validators the change cannot be seen and the copy is
// completed with the new bytes (what docs/downloads.md warns of).
TEST_F(Downloader, ResumeNoticesAChangedFileByItsValidators) {
    // Validators sent with the first and the second version; detected tells whether the change
    // must be noticed.
    struct Case {
        const char* name;
        std::string etag1, etag2, modified1, modified2;
        bool detected;
    };
    const Case cases[] = {
        {"ETag", "\"v1\"", "\"v2\"", "", "", true},
        {"LastModified", "", "", "Mon, 01 Jan 2024 00:00:00 GMT", "Tue, 02 Jan 2024 00:00:00 GMT", true},
        {"WeakETag", "W/\"v1\"", "W/\"v2\"", "", "", false},
        {"None", "", "", "", "", false},
    };
    // Both versions have 3000 bytes, so the length cannot reveal the change.
    const std::string v1 = Bytes(3000, 7), v2 = Bytes(3000, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".bin";
        HttpRoute first = HttpRoute::File(v1);
        first.etag = c.etag1;
        first.lastModified = c.modified1;
        first.stallAfter = 2048;  // two whole blocks, then silence
        server.Serve("/" + file, first);
        // The first part is fetched by a downloader of its own, which is then disposed, so that d
        // has to resume from what is on disk.
        auto early = NewDownloader();
        early->AddDownloadFile(file);
        ASSERT_TRUE(PumpUntil([&] { return early->GetDownloadBytes() == 2048; }));
        // Disposed before the stall is released; otherwise the dropped connection would count as a
        // failed attempt and be retried.
        early->Dispose();
        server.ReleaseStalls();
        Settle();
        // The rest of the case means nothing unless exactly this much was kept.
        ASSERT_EQ(fs::file_size(Temp(file)), 2048u);

        HttpRoute second = HttpRoute::File(v2);
        second.etag = c.etag2;
        second.lastModified = c.modified2;
        server.Serve("/" + file, second);
        events.clear();
        d->AddDownloadFile(file);
        ASSERT_TRUE(PumpUntilEvents(1));
        EXPECT_EQ(events[0], (Event{"finish", file, 0}));
        const std::string got = ReadFile(Dest(file));
        // A noticed change gives 3000 bytes of v2. An unnoticed one gives the first 2048 bytes of
        // v1 followed by the last 952 of v2.
        EXPECT_TRUE(got == (c.detected ? v2 : v1.substr(0, 2048) + v2.substr(2048)));
        // The version record kept beside the partial copy must go when the copy is moved.
        EXPECT_FALSE(fs::exists(Temp(file).string() + "..validator"));
    }
}

// Answers that can't give the right file: every attempt fails and the file is given up after the
// fourth, with one error event, nothing at the destination and nothing written past the length.
struct Refusal {
    const char* name;
    void (*route)(HttpRoute&);
    // Bytes of the served file already in the partial copy, which makes the GET ask for a range.
    size_t partial;
    int gets;  // GET requests the four attempts make
};
// The first two fail at the HEAD, so no GET follows. Elsewhere the HEAD and the GET disagree: with
// headLength 2000 a full copy of 1000 bytes asks for a range starting at 1000, where the file
// ends; with 800 the GET brings 1000 bytes, announced or not; with 1200 the range answer belongs
// to a file of 1000.
const Refusal Refusals[] = {
    {"NotFound", [](HttpRoute& r) { r.status = 404; }, 0, 0},
    {"HeadWithoutLength", [](HttpRoute& r) { r.omitLength = true; }, 0, 0},
    {"RangeAnswerAtTheWrongStart", [](HttpRoute& r) { r.rangeSkew = 100; }, 600, 4},
    {"RangeNotSatisfiable", [](HttpRoute& r) { r.headLength = 2000; }, 1000, 4},
    {"FullAnswerOfAnotherLength", [](HttpRoute& r) { r.headLength = 800; }, 0, 4},
    {"BodyLongerThanAnnounced", [](HttpRoute& r) { r.headLength = 800, r.omitLength = true; }, 0, 4},
    {"RangeOfAnotherTotal", [](HttpRoute& r) { r.headLength = 1200; }, 600, 4},
};
class DownloaderRefusal : public Downloader, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DownloaderRefusal, GivesUpAfterTheRetries) {
    const Refusal& c = GetParam();
    const std::string body = Bytes(1000, 4);
    HttpRoute route = HttpRoute::File(body);
    c.route(route);
    server.Serve("/x.bin", route);
    if (c.partial) WriteFile(Temp("x.bin"), body.substr(0, c.partial));
    // Must exist before the file is queued so that it sees the errors of every attempt, at least
    // one for each of the four.
    engine::LogCapture log;
    d->AddDownloadFile("x.bin");
    ASSERT_TRUE(PumpUntilEvents(1));
    // Lets a surplus attempt or a second error event show up before the exact comparisons below.
    Settle();
    EXPECT_EQ(events, (std::vector<Event>{{"error", "x.bin", -1}}));
    EXPECT_EQ(server.Count("HEAD", "/x.bin"), 4);
    EXPECT_EQ(server.Count("GET", "/x.bin"), c.gets);
    EXPECT_FALSE(fs::exists(Dest("x.bin")));
    EXPECT_LE(fs::exists(Temp("x.bin")) ? fs::file_size(Temp("x.bin")) : 0, 1000u);
    EXPECT_TRUE(log.Count(engine::LogType::Error) >= 4);
    EXPECT_TRUE(manager->IsErrorFile("x.bin"));
}
INSTANTIATE_TEST_SUITE_P(Cases, DownloaderRefusal, ::testing::ValuesIn(Refusals),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Downloader, UnreachableServerGivesUpOnceAndTheNextFileStarts) {
    std::string deadUrl;
    {
        // The server is destroyed at the end of this block, which leaves an address that nothing
        // listens on.
        LoopbackHttpServer gone;
        deadUrl = gone.Url("/");
    }
    d->SetDownloadUrl(deadUrl);
    // With one slot, two.bin can start only after one.bin has given its slot back, which also
    // fixes the order of the events.
    d->SetMaxThead(1);
    d->AddDownloadFile("one.bin");
    d->AddDownloadFile("two.bin");
    ASSERT_TRUE(PumpUntilEvents(2));
    Settle();
    EXPECT_EQ(events, (std::vector<Event>{{"error", "one.bin", -1}, {"error", "two.bin", -1}}));
}

TEST_F(Downloader, GivenUpNameIsDroppedUntilItsCountIsCleared) {
    HttpRoute missing;
    missing.status = 404;
    server.Serve("/g.bin", missing);
    d->AddDownloadFile("g.bin");
    ASSERT_TRUE(PumpUntilEvents(1));
    Settle();
    // The failure count belongs to the manager and goes by name, so a different downloader drops
    // the name as well.
    auto other = NewDownloader();
    other->AddDownloadFile("g.bin");
    d->AddDownloadFile("g.bin");
    Frames(3);
    EXPECT_EQ(VIror::Loom::numThreads.load(), 0);
    Settle();
    // Dropped names raise no further event and send no request: the count stays at the four HEADs
    // of the first round.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(server.Count("HEAD", "/g.bin"), 4);

    // Once the count is cleared the same name is accepted again and can finish.
    manager->ClearDownloadError("g.bin");
    server.ServeFile("/g.bin", "now here");
    d->AddDownloadFile("g.bin");
    ASSERT_TRUE(PumpUntilEvents(2));
    EXPECT_EQ(events[1], (Event{"finish", "g.bin", 0}));
    EXPECT_EQ(ReadFile(Dest("g.bin")), "now here");
}

TEST_F(Downloader, SixFilesWithFiveAtOnce) {
    HttpRoute stall = HttpRoute::File(Bytes(5000, 2));
    // Stalls before the first body byte, so each started transfer keeps its slot until the test
    // lets go.
    stall.stallAfter = 0;
    for (int i = 1; i <= 6; ++i) server.Serve("/f" + std::to_string(i), stall);
    engine::SetDefaultHttpTimeouts(engine::HttpTimeouts());  // stalled transfers must not time out here
    for (int i = 1; i <= 6; ++i) d->AddDownloadFile("f" + std::to_string(i));
    Frames(1);
    // One frame starts as many files as there are slots: f1 to f5 run and f6 waits.
    EXPECT_EQ(VIror::Loom::numThreads.load(), 5);
    // All five must have reached their GET before the stalls are released, or a late one would
    // stall afterwards and not be dropped.
    ASSERT_TRUE(PumpUntil([&] {
        int n = 0;
        for (int i = 1; i <= 5; ++i) n += server.Count("GET", "/f" + std::to_string(i));
        return n == 5;
    }));
    Frames(3);
    EXPECT_EQ(server.Count("HEAD", "/f6"), 0);
    // f1 is served properly from now on; dropping the stalled connections fails every attempt
    // once, f1's retry finishes, and that frees the slot for f6.
    server.ServeFile("/f1", Bytes(5000, 2));
    server.ReleaseStalls();
    // The lambda after the assertion lists requests and events, and is evaluated only when the
    // wait fails.
    ASSERT_TRUE(PumpUntil([&] { return server.Count("HEAD", "/f6") == 1; })) << [&] {
        std::string s;
        for (auto& r : server.Requests()) s += r.method + " " + r.path + " " + r.Header("range") + "\n";
        for (auto& e : events) s += e.type + " " + e.file + "\n";
        return s;
    }();
    // f2 to f5 have failed attempts but are below the limit, so they have raised no error event.
    EXPECT_EQ(events, (std::vector<Event>{{"finish", "f1", 0}}));
    EXPECT_TRUE(ReadFile(Dest("f1")) == Bytes(5000, 2));
}

TEST_F(Downloader, DisposeMidTransferRaisesNothing) {
    HttpRoute stall = HttpRoute::File(Bytes(10000, 6));
    stall.stallAfter = 2048;
    server.Serve("/s.bin", stall);
    engine::SetDefaultHttpTimeouts(engine::HttpTimeouts());
    d->AddDownloadFile("s.bin");
    ASSERT_TRUE(PumpUntil([&] { return d->GetDownloadBytes() == 2048; }));
    // Removing also disposes the downloader at once; the manager's list is emptied in the frames
    // that Settle runs.
    manager->RemoveDownloader(d);
    EXPECT_TRUE(d->IsDisposed());
    Settle();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(manager->GetDownloaders().empty());
    EXPECT_FALSE(fs::exists(Dest("s.bin")));
    // The partial copy keeps what arrived, for a later resume.
    EXPECT_EQ(fs::file_size(Temp("s.bin")), 2048u);
}

TEST_F(Downloader, UnsafeNamesAreRefusedWithAnErrorEvent) {
    // An empty name, an absolute path, two ways of climbing out of the folder, a backslash, an
    // embedded zero byte and a drive letter. The explicit length of 3 is needed because the
    // literal would otherwise end at the zero byte.
    const std::string names[] = {"", "/etc/x.bin", "../up.bin", "a/../../b.bin", "a\\b.bin",
                                 std::string("a\0b", 3), "C:/x.bin"};
    for (const auto& n : names) d->AddDownloadFile(n);
    Frames(2);
    Settle();
    ASSERT_EQ(events.size(), std::size(names));
    // Each refused name comes back unchanged and in the order it was added.
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], (Event{"error", names[i], -1})) << i;
    EXPECT_TRUE(server.Requests().empty());
    // Refusal happens before any request or folder is made; SetUp had removed temp.
    EXPECT_FALSE(fs::exists(Persistent().Path() / "temp"));
}

TEST_F(Downloader, NamesArePercentEncodedIntoTheUrl) {
    const std::string body = Bytes(3000, 8);
    server.ServeFile("/dir/a b#1%.bin", body);
    d->AddDownloadFile("dir/a b#1%.bin");
    ASSERT_TRUE(PumpUntilEvents(1));
    EXPECT_EQ(events[0], (Event{"finish", "dir/a b#1%.bin", 0}));
    // Space, # and % become %20, %23 and %25, while the slash still separates folders. An
    // unencoded # would start a fragment and cut the name short.
    EXPECT_EQ(server.Requests().front().target, "/dir/a%20b%231%25.bin");
    EXPECT_TRUE(ReadFile(Dest("dir/a b#1%.bin")) == body);
}

TEST_F(Downloader, OnePartialCopyNeverHasTwoTransfers) {
    HttpRoute stall = HttpRoute::File(Bytes(4000, 3));
    stall.stallAfter = 0;
    server.Serve("/same.bin", stall);
    engine::SetDefaultHttpTimeouts(engine::HttpTimeouts());
    auto other = NewDownloader();
    // Three orders for one name, two from d and one from another downloader, all lead to the same
    // partial copy. Two writers would mix their bytes, so one transfer runs and the other orders
    // wait.
    d->AddDownloadFile("same.bin");
    d->AddDownloadFile("same.bin");
    other->AddDownloadFile("same.bin");
    ASSERT_TRUE(PumpUntil([&] { return server.Count("GET", "/same.bin") == 1; }));
    // Gives the waiting orders several frames in which they could wrongly start.
    Frames(5);
    EXPECT_EQ(VIror::Loom::numThreads.load(), 1);
    EXPECT_EQ(server.Count("HEAD", "/same.bin"), 1);
    server.ServeFile("/same.bin", Bytes(4000, 3));
    server.ReleaseStalls();
    // Each order gets its own finish event, even though the name was the same.
    ASSERT_TRUE(PumpUntilEvents(3));
    for (const auto& e : events) EXPECT_EQ(e, (Event{"finish", "same.bin", 0}));
    EXPECT_TRUE(ReadFile(Dest("same.bin")) == Bytes(4000, 3));
}

TEST_F(Downloader, FailedMoveIsAFailedAttemptAndFreesTheSlot) {
    server.ServeFile("/m.bin", Bytes(500, 1));
    server.ServeFile("/n.bin", Bytes(700, 2));
    // This makes m.bin a folder with a file in it, which a move cannot replace.
    WriteFile(Dest("m.bin/blocker"), "a folder stands where the file must go");
    // With a single slot, n.bin finishes only if the failed moves of m.bin release it.
    d->SetMaxThead(1);
    d->AddDownloadFile("m.bin");
    d->AddDownloadFile("n.bin");
    ASSERT_TRUE(PumpUntilEvents(2));
    EXPECT_EQ(events, (std::vector<Event>{{"error", "m.bin", -1}, {"finish", "n.bin", 0}}));
    EXPECT_EQ(server.Count("HEAD", "/m.bin"), 4);
    // Only the first attempt downloaded; the later ones found the copy complete.
    EXPECT_EQ(server.Count("GET", "/m.bin"), 1);
    EXPECT_TRUE(ReadFile(Dest("n.bin")) == Bytes(700, 2));
}

TEST_F(Downloader, WaitsForAFreeLoomWorkerInsteadOfBlocking) {
    VIror::Loom::maxThreads = 1;
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    // Occupies the only worker until the promise is set. The 30 second limit frees the worker even
    // if the test ends early, and the future is captured by value so that the job does not depend
    // on the test's locals.
    VIror::Loom::RunAsync([opened] { opened.wait_for(std::chrono::seconds(30)); });
    server.ServeFile("/w.bin", Bytes(100, 1));
    d->AddDownloadFile("w.bin");
    const auto before = std::chrono::steady_clock::now();
    Frames(3);
    // Frames that blocked on the busy worker would take about 30 seconds, so a limit of 20 tells
    // blocking from waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
    EXPECT_EQ(server.Count("HEAD", "/w.bin"), 0);
    open.set_value();
    ASSERT_TRUE(PumpUntilEvents(1));
    EXPECT_EQ(events[0], (Event{"finish", "w.bin", 0}));
}

class DownloadManager : public testing_support::EngineTest {};

TEST_F(DownloadManager, CountsFailuresAndGivesUpAtTheFourthByDefault) {
    auto* m = VIror::DownloadManager::Instance();
    EXPECT_EQ(m->GetGameObject()->GetName(), "DownloadManager");
    EXPECT_EQ(m->GetMaxErrorCount(), 3);
    EXPECT_FALSE(m->IsErrorFile("a"));
    EXPECT_FALSE(m->IncreseErrorFile("a"));  // records 0
    EXPECT_FALSE(m->IncreseErrorFile("a"));
    EXPECT_FALSE(m->IncreseErrorFile("a"));
    // The calls record 0, 1, 2 and 3, and a name is given up once its count reaches the limit of
    // 3.
    EXPECT_TRUE(m->IncreseErrorFile("a"));
    EXPECT_TRUE(m->IsErrorFile("a"));
    m->ClearDownloadError("a");
    EXPECT_FALSE(m->IsErrorFile("a"));
    m->IncreseErrorFile("b");
    m->SetMaxErrorCount(0);
    EXPECT_TRUE(m->IsErrorFile("b"));
    // With a limit of 0 even a name without any record counts as given up.
    EXPECT_TRUE(m->IsErrorFile("never"));
    m->ClearAllDownloadError();
    m->SetMaxErrorCount(1);
    EXPECT_FALSE(m->IsErrorFile("b"));
}

TEST_F(DownloadManager, DropsDisposedDownloadersAtItsNextStep) {
    auto* m = VIror::DownloadManager::Instance();
    auto a = m->CreateDownloader(), b = m->CreateDownloader(), c = m->CreateDownloader();
    m->RemoveDownloader(a);
    c->Dispose();
    // Both ways of ending a downloader leave the list as it is until the manager's next step.
    EXPECT_EQ(m->GetDownloaders().size(), 3u);
    Frames(1);
    ASSERT_EQ(m->GetDownloaders().size(), 1u);
    EXPECT_EQ(m->GetDownloaders()[0], b);
}

TEST_F(Downloader, ScriptsDownloadThroughTheManager) {
    const std::string body = Bytes(2500, 11);
    server.ServeFile("/lua/one.bin", body);
    server.ServeFile("/lua/two.bin", "second");
    engine::lua::LuaEnv lua;
    lua.SetGlobal("URL", server.Url("/"));
    lua.SetGlobal("OUT", out.Str() + "/");
    // The script leaves seen and bytes global so that the test can read them afterwards. One slot
    // makes the files finish in the order they were added.
    lua.DoString(R"(
        local m = VIror.DownloadManager.Instance
        local d = m:CreateDownloader()
        d.downloadUrl = URL
        d.writePath = OUT
        d.maxThead = 1
        seen = {}
        d:AddEventListener(VIror.Downloader.DownloadFinishEvent, function(ctx)
            seen[#seen + 1] = ctx.data.fileName .. "=" .. ctx.data.errorCode
            bytes = d:GetDownloadBytes()
        end)
        d:AddDownloadFile("lua/one.bin")
        d:AddDownloadFile("lua/two.bin")
        assert(d.maxThead == 1 and not d.isDisposed and m.maxErrorCount == 3)
    )");
    ASSERT_TRUE(PumpUntil([&] { return lua.Eval<int>("return #seen") == 2; }));
    EXPECT_EQ(lua.Eval<std::string>("return table.concat(seen, ',')"), "lua/one.bin=0,lua/two.bin=0");
    // The total runs over both files: 2500 bytes plus the 6 of "second", read in the handler of
    // the last one.
    EXPECT_EQ(lua.Eval<long long>("return bytes"), 2506);
    EXPECT_TRUE(ReadFile(Dest("lua/one.bin")) == body);
    EXPECT_EQ(ReadFile(Dest("lua/two.bin")), "second");
}
