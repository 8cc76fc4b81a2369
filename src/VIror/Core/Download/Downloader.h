#pragma once
// Downloads a queue of files from downloadUrl + name into writePath + name, at most maxThead at
// once, each on a Loom worker thread. A file resumes from its partial copy under
// AssetPath.TempPath + name; resume is checked against the server's answers, never assumed (see
// docs/downloads.md). Each file ends with one event on the main thread: "DownloadFinishEvent"
// (errorCode 0) once it is at its destination, or "DownloadErrorEvent" (errorCode -1) once it is
// given up or its name is refused. The event data is the downloader's one DownloadEventData*,
// overwritten for every event.
//
// Main thread for every member, except that workers read the disposed flag and raise the byte
// count (both atomic, so five transfers never queue on a lock per block). Dispose stops the workers at their next block (or while they wait for one);
// a disposed downloader raises nothing more, and its manager drops it at its next frame step.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Core/Event/EventManager.h"
#include "engine/base/Object.h"

namespace VIror {

class DownloadManager;

class Downloader : public EventManager, public std::enable_shared_from_this<Downloader> {
public:
    static constexpr const char* DownloadFinishEvent = "DownloadFinishEvent";
    static constexpr const char* DownloadErrorEvent = "DownloadErrorEvent";

    struct DownloadEventData {
        std::string fileName;
        int errorCode = 0;  // 0 finished, -1 given up or refused
    };

    explicit Downloader(DownloadManager* manager);
    ~Downloader() override;

    int GetMaxThead() const { return _maxThread; }
    void SetMaxThead(int value) { _maxThread = value; }
    const std::string& GetDownloadUrl() const { return downloadUrl; }
    void SetDownloadUrl(const std::string& value) { downloadUrl = value; }
    const std::string& GetWritePath() const { return writePath; }
    void SetWritePath(const std::string& value) { writePath = value; }

    // Queues a name; checks happen when it starts. A name may hold sub-folders ("a/b.bin"); one
    // that is empty, absolute, or holds "..", "\" or NUL is refused then with "DownloadErrorEvent".
    void AddDownloadFile(const std::string& file);
    // Bytes written by every file of this downloader since its creation (any thread).
    int64_t GetDownloadBytes() const;
    void Dispose();
    bool IsDisposed() const;

    // The manager's frame step: starts queued files while fewer than maxThead are in progress and
    // Loom has a free worker (so the main thread never waits for one).
    void Update();

    // Whether a name may be used under the temp and write folders.
    static bool IsSafeFileName(const std::string& file);
    // The name as it goes into the URL: bytes outside the unreserved set and "/" percent-encoded.
    static std::string EncodeFileName(const std::string& file);

    // What the workers share with the downloader.
    struct SharedState {
        std::atomic<bool> disposed{false};
        std::atomic<int64_t> downloadBytes{0};
    };

    // How one attempt at a file ended (worker side, handed to the main thread).
    enum class Outcome { Finished, Failed, Disposed };

private:

    bool HasFreeWorker() const;
    bool IsInProgress(const std::string& file) const;
    void RemoveInProgress(const std::string& file);
    // Starts the transfer of a file already in progress; false when its partial copy is busy in
    // another transfer (the caller keeps it waiting).
    bool StartTransfer(const std::string& file);
    void OnTransferEnd(const std::string& file, Outcome outcome);
    void FinishStep(const std::string& file);
    void FailureStep(const std::string& file);
    void Raise(const char* type, const std::string& file, int errorCode);

    engine::Ref<DownloadManager> _downloadMgr;
    std::deque<std::string> _downLoadFileList;
    std::vector<std::string> _downloadingFileList;
    std::deque<std::string> _retryList;  // in progress, waiting for a worker to try again
    DownloadEventData _eventData;
    std::shared_ptr<SharedState> _shared = std::make_shared<SharedState>();
    int _maxThread = 5;
    std::string downloadUrl;
    std::string writePath;
};

}  // namespace VIror
