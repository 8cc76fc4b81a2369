// Downloads from the loopback server, resumed from half of each file: one 100 MB file, and five
// 20 MB files at once. The baseline is libcurl's easy interface resuming the same partial copies
// (one thread per file), in the same run against the same server, writing through the same kind of
// sink as the downloader: a 64 KiB buffer flushed with raw write(2) calls. Both results are
// compared byte for byte with the served files.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "VIror/Core/AssetManager/AssetPath.h"
#include "VIror/Core/Download/DownloadManager.h"
#include "VIror/Core/Download/Downloader.h"
#include "VIror/Core/Event/EventContext.h"
#include "common/LoopbackHttpServer.h"
#include "common/TempDir.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t MB = 1024 * 1024;

// Fills n bytes from a xorshift generator, so a given seed always yields the same content. Fixture
// passes i + 1, which makes the files differ and lets Verify notice bytes that ended up in the
// wrong file. The state must not start at 0, since xorshift would then produce only zeros.
std::string Bytes(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    uint32_t x = 2463534242u ^ seed;
    // Writes whole 4-byte words only: for n = 10 it fills bytes 0 to 7 and leaves the last two at
    // zero.
    for (size_t i = 0; i + 4 <= n; i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::memcpy(&s[i], &x, 4);
    }
    return s;
}

void WriteFile(const fs::path& p, const char* data, size_t size) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

// A file that can't be opened reads as empty, so it counts as different unless the expected
// content is empty as well.
bool SameAsFile(const fs::path& p, const std::string& expected) {
    std::ifstream f(p, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(f)), {});
    return got == expected;
}

// The downloader's sink: bytes gathered in a 64 KiB buffer, flushed with write(2) to the end of
// the partial copy.
struct RawSink {
    static constexpr size_t BufferSize = 64 * 1024;
    int fd = -1;
    std::string buffer;
    bool failed = false;
    // There is no O_CREAT, so the partial copy must already exist; otherwise failed is set and the
    // first flush writes nothing. O_APPEND puts new bytes after the half already there.
    explicit RawSink(const char* path) : fd(::open(path, O_WRONLY | O_APPEND | O_CLOEXEC)) {
        buffer.reserve(BufferSize);
        failed = fd < 0;
    }
    ~RawSink() {
        if (fd >= 0) ::close(fd);
    }
    // Empties the buffer even on failure; failed stays set, so later flushes write nothing. A
    // result of 0 counts as failure because retrying it could loop forever.
    void Flush() {
        const char* p = buffer.data();
        size_t left = buffer.size();
        while (left > 0 && !failed) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = true;
                break;
            }
            // write may take less than asked: if 40,000 of 65,536 bytes are accepted, the loop
            // goes on with the remaining 25,536.
            p += n;
            left -= static_cast<size_t>(n);
        }
        buffer.clear();
    }
    // Static so that it can serve as libcurl's plain function pointer; self is the pointer given
    // as CURLOPT_WRITEDATA. Returning 0 for a non-empty block makes libcurl abort the transfer.
    static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
        auto* sink = static_cast<RawSink*>(self);
        sink->buffer.append(data, size * count);
        // Checked after appending, so the buffer can exceed 64 KiB: 60,000 bytes held plus a block
        // of 16,384 makes 76,384, flushed in one go.
        if (sink->buffer.size() >= BufferSize) sink->Flush();
        return sink->failed ? 0 : size * count;
    }
};

struct Fixture {
    testing_support::LoopbackHttpServer server;
    testing_support::TempDir persistent, out, curlOut;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes

    Fixture(size_t count, size_t size) {
        for (size_t i = 0; i < count; ++i) {
            std::string name = "f" + std::to_string(i) + ".bin";
            files.emplace_back(name, Bytes(size, static_cast<uint32_t>(i + 1)));
            server.Serve("/" + name, testing_support::HttpRoute::File(files.back().second));
        }
        engine::Engine::Shutdown();
        engine::Debug::SetConsoleOutput(false);
        engine::Debug::MarkMainThread();
        engine::Time::UseFixedStep(1.0f / 60.0f);
        engine::Application::SetPersistentDataPath(persistent.Str());
        // Must follow SetPersistentDataPath, so that TempPath() in PrepareHalves isn't a value
        // cached for an earlier fixture's directory.
        VIror::AssetPath::ResetCache();
    }
    ~Fixture() { engine::Engine::Shutdown(); }

    // Half of every file already downloaded, for both clients.
    void PrepareHalves() {
        for (auto& [name, bytes] : files) {
            // Removes the previous iteration's finished file, which could otherwise satisfy Verify
            // without a new download.
            fs::remove(out.Path() / name);
            fs::remove(curlOut.Path() / name);
            WriteFile(fs::path(VIror::AssetPath::TempPath()) / name, bytes.data(), bytes.size() / 2);
            WriteFile(curlOut.Path() / name, bytes.data(), bytes.size() / 2);
        }
    }

    int64_t Remaining() const {
        int64_t n = 0;
        // Subtracting the rounded-down half keeps odd sizes right: 5 bytes have 2 on disk and 3 to
        // fetch.
        for (auto& f : files) n += static_cast<int64_t>(f.second.size() - f.second.size() / 2);
        return n;
    }

    double RunDownloader() {
        auto* manager = VIror::DownloadManager::Instance();
        auto d = manager->CreateDownloader();
        d->SetDownloadUrl(server.Url("/"));
        d->SetWritePath(out.Str() + "/");
        // Plain integers captured by reference: the events have to arrive on this thread, from
        // within Engine::Step, and the downloader is removed before they go out of scope.
        size_t finished = 0, failed = 0;
        d->AddEventListener(VIror::Downloader::DownloadFinishEvent,
                            VIror::EventCallback1([&](VIror::EventContext*) { ++finished; }));
        d->AddEventListener(VIror::Downloader::DownloadErrorEvent,
                            VIror::EventCallback1([&](VIror::EventContext*) { ++failed; }));
        // Starts after the downloader is set up but before a file is queued, so requests and
        // connections are included.
        const auto start = std::chrono::steady_clock::now();
        for (auto& f : files) d->AddDownloadFile(f.first);
        while (finished + failed < files.size()) engine::Engine::Step();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        manager->RemoveDownloader(d);
        engine::Engine::Step();
        // A negative time marks failure, which the caller tests before adding it to a total.
        return failed ? -1 : seconds;
    }

    double RunCurl() {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        std::atomic<int> failed{0};
        for (auto& f : files) {
            // The name is copied into the thread because the loop variable f is gone by the next
            // pass, while the thread may still be running.
            threads.emplace_back([&, name = f.first] {
                const fs::path path = curlOut.Path() / name;
                // The size on disk is the resume offset: for the 100 MB file, 52,428,800 bytes.
                const long have = static_cast<long>(fs::file_size(path));
                RawSink sink(path.c_str());
                CURL* easy = curl_easy_init();
                curl_easy_setopt(easy, CURLOPT_URL, server.Url("/" + name).c_str());
                curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(have));
                curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &RawSink::OnWrite);
                curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
                // Keeps libcurl from using signals, which are process-wide and unsuited to several
                // transfer threads.
                curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
                if (curl_easy_perform(easy) != CURLE_OK) ++failed;
                curl_easy_cleanup(easy);
                // Writes the remainder that never reached 64 KiB. It must come before the test of
                // sink.failed, or an error in this last write would go unnoticed.
                sink.Flush();
                if (sink.failed) ++failed;
            });
        }
        // The threads use this object and the local failed counter by reference, so they must all
        // end before either is read or destroyed.
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return failed ? -1 : seconds;
    }

    bool Verify() const {
        for (auto& [name, bytes] : files)
            if (!SameAsFile(out.Path() / name, bytes) || !SameAsFile(curlOut.Path() / name, bytes)) return false;
        return true;
    }
};

void BM_ResumeFromHalf(benchmark::State& state) {
    // Done here, before RunCurl starts its threads, because global setup isn't thread-safe in
    // every libcurl build.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Fixture fx(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)) * MB);
    double ours = 0, curl = 0;
    for (auto _ : state) {
        fx.PrepareHalves();
        const double a = fx.RunDownloader();
        const double b = fx.RunCurl();
        if (a < 0 || b < 0) {
            state.SkipWithError("a download failed");
            return;
        }
        ours += a;
        curl += b;
        // Only the downloader's time becomes the benchmark's reported time; curl's shows up in the
        // counters alone.
        state.SetIterationTime(a);
        // Reading back and comparing the files happens outside both measured times.
        if (!fx.Verify()) {
            state.SkipWithError("downloaded files differ from the served ones");
            return;
        }
    }
    // Counts only the bytes transferred, not the halves prepared on disk. Both configurations
    // fetch 50 MB per iteration, so three iterations give 150; at 0.5 s in total that is 300 MB/s.
    const double megabytes = static_cast<double>(fx.Remaining()) * static_cast<double>(state.iterations()) / MB;
    state.counters["Downloader_MB/s"] = megabytes / ours;
    state.counters["curl_MB/s"] = megabytes / curl;
    // Curl's time over the downloader's: a value above 1 means the downloader was faster.
    state.counters["ratio"] = curl / ours;
}
BENCHMARK(BM_ResumeFromHalf)
    ->ArgNames({"files", "MB"})
    ->Args({1, 100})
    ->Args({5, 20})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
