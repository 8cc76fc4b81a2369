#include "VIror/Core/Download/Downloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "VIror/Base/FileUtil.h"
#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Loom.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "VIror/Core/Download/DownloadManager.h"
#include "engine/core/Debug.h"
#include "engine/base/Error.h"
#include "engine/lua/Register.h"
#include "engine/net/HttpCall.h"

namespace VIror {

namespace {

// Partial copies that a transfer is writing, across every downloader of the process: two
// transfers never share one partial copy, whoever queued them.
std::mutex& ClaimLock() {
    static std::mutex m;
    return m;
}
std::unordered_set<std::string>& Claims() {
    static std::unordered_set<std::string> claims;
    return claims;
}
bool Claim(const std::string& key) {
    std::lock_guard lock(ClaimLock());
    return Claims().insert(key).second;
}
void Release(const std::string& key) {
    std::lock_guard lock(ClaimLock());
    Claims().erase(key);
}

std::string ClaimKey(const std::string& partialPath) {
    return std::filesystem::path(partialPath).lexically_normal().generic_string();
}

// The partial copy, written through a buffer: the copy's length on disk is always a prefix of
// what was received, so a crash loses at most the buffer and the next attempt resumes correctly.
class PartialFile {
public:
    explicit PartialFile(const std::string& path) : m_path(path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) Fail("cannot open");
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        if (end < 0) Fail("cannot seek in");
        m_written = end;
        m_buffer.reserve(BufferSize);
    }
    ~PartialFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    int64_t Length() const { return m_written + static_cast<int64_t>(m_buffer.size()); }

    void Truncate() {
        m_buffer.clear();
        if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) Fail("cannot truncate");
        m_written = 0;
    }

    void Append(const char* data, size_t size) {
        m_buffer.append(data, size);
        if (m_buffer.size() >= BufferSize) Flush();
    }

    void Close() {
        Flush();
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) Fail("cannot close");
    }

private:
    static constexpr size_t BufferSize = 64 * 1024;

    void Flush() {
        const char* p = m_buffer.data();
        size_t left = m_buffer.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Fail("cannot write");
            p += n;
            left -= static_cast<size_t>(n);
            m_written += n;
        }
        m_buffer.clear();
    }

    [[noreturn]] void Fail(const char* what) const {
        throw engine::Error(std::string(what) + " partial copy '" + m_path + "': " + std::strerror(errno));
    }

    std::string m_path;
    int m_fd = -1;
    int64_t m_written = 0;
    std::string m_buffer;
};

// The validator of the server's version a partial copy holds, kept beside the copy so a later
// attempt (or a later run) can ask for the rest of that same version. Download names never contain
// "..", so no partial copy of another name can be this file.
std::string ValidatorPath(const std::string& partialPath) { return partialPath + "..validator"; }

std::string ReadValidator(const std::string& partialPath) {
    std::ifstream in(ValidatorPath(partialPath), std::ios::binary);
    std::string v;
    if (in) std::getline(in, v);
    return v;
}

// Records the version a copy written from byte 0 holds; an empty validator records nothing.
void WriteValidator(const std::string& partialPath, const std::string& validator) {
    std::error_code ignored;
    std::filesystem::remove(ValidatorPath(partialPath), ignored);
    if (validator.empty()) return;
    std::ofstream out(ValidatorPath(partialPath), std::ios::binary | std::ios::trunc);
    out << validator;
}

// What a range request must match: a strong ETag, else Last-Modified; empty when the server sends
// neither (a weak ETag cannot vouch for bytes, so it is not used).
std::string RangeValidator(const engine::HttpHeadResult& head) {
    if (!head.etag.empty() && head.etag.rfind("W/", 0) != 0) return head.etag;
    return head.lastModified;
}

struct TransferJob {
    std::string file, url, partialPath, destPath;
};

bool IsDisposed(Downloader::SharedState& shared) { return shared.disposed.load(); }

void MakeParentFolder(const std::string& filePath) {
    const std::filesystem::path parent = std::filesystem::path(filePath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
}

using Result = Downloader::Outcome;

// One attempt at one file, on a worker thread. Resume is checked at every step: the HEAD must
// answer 2xx with a length T; a copy longer than T starts over; a 206 must start exactly at the
// copy's length, a 200 rewrites the copy from 0, anything else fails; nothing is written past T;
// the file is complete only when its copy holds exactly T bytes.
Result RunTransfer(const TransferJob& job, Downloader::SharedState& shared) {
    try {
        MakeParentFolder(job.partialPath);
        MakeParentFolder(job.destPath);
        PartialFile part(job.partialPath);

        const engine::HttpHeadResult head = engine::HttpHead(job.url);
        std::string headProblem;
        if (!head.error.empty())
            headProblem = head.error;
        else if (head.status < 200 || head.status > 299)
            headProblem = head.statusLine.empty() ? "status " + std::to_string(head.status) : head.statusLine;
        else if (head.contentLength < 0)
            headProblem = "the answer announced no length";
        if (!headProblem.empty()) {
            engine::Debug::LogError("download length query failed for '" + job.url + "': " + headProblem);
            return IsDisposed(shared) ? Result::Disposed : Result::Failed;
        }
        const int64_t total = head.contentLength;
        if (part.Length() > total) part.Truncate();
        // A copy of another version than the server's now is dropped; a copy of unknown version is
        // resumed only if the server still has the version HEAD described.
        const std::string validator = RangeValidator(head);
        const std::string copyValidator = part.Length() > 0 ? ReadValidator(job.partialPath) : std::string();
        if (!copyValidator.empty() && copyValidator != validator) part.Truncate();
        if (part.Length() == 0) WriteValidator(job.partialPath, validator);

        std::string problem;
        if (part.Length() < total) {
            bool overflow = false;
            engine::HttpStreamHandler handler;
            handler.onHead = [&](const engine::HttpStreamHead& answer) {
                const int64_t have = part.Length();
                if (answer.status == 206) {
                    if (answer.rangeStart != have) {
                        problem = "the range answer '" + answer.contentRange + "' does not start at byte " +
                                  std::to_string(have);
                        return false;
                    }
                    if (answer.rangeTotal >= 0 && answer.rangeTotal != total) {
                        problem = "the range answer '" + answer.contentRange + "' is not of the announced " +
                                  std::to_string(total) + " bytes";
                        return false;
                    }
                    return true;
                }
                if (answer.status == 200) {
                    if (answer.contentLength >= 0 && answer.contentLength != total) {
                        problem = "the answer holds " + std::to_string(answer.contentLength) +
                                  " bytes, not the announced " + std::to_string(total);
                        return false;
                    }
                    // The whole file came instead of the range: the copy starts over.
                    if (have > 0) {
                        part.Truncate();
                        WriteValidator(job.partialPath, validator);
                    }
                    return true;
                }
                problem = answer.statusLine.empty() ? "status " + std::to_string(answer.status) : answer.statusLine;
                return false;
            };
            handler.onBlock = [&](const char* data, size_t size) {
                const size_t room = static_cast<size_t>(total - part.Length());
                const size_t take = std::min(size, room);
                if (shared.disposed.load()) return false;
                shared.downloadBytes.fetch_add(static_cast<int64_t>(take), std::memory_order_relaxed);
                part.Append(data, take);
                if (take < size) {
                    overflow = true;
                    return false;
                }
                return true;
            };
            handler.isCancelled = [&] { return IsDisposed(shared); };
            const engine::HttpStreamResult got = engine::HttpGetStream(job.url, part.Length(), handler,
                                                                   engine::GetDefaultHttpTimeouts(), validator);
            if (overflow) {
                // What the server sends disagrees with what it announced: the copy can't be trusted.
                part.Truncate();
                problem = "the server sent more than the announced " + std::to_string(total) + " bytes";
            } else if (problem.empty() && !got.error.empty()) {
                problem = got.error;
            }
        }
        const int64_t have = part.Length();
        part.Close();
        if (IsDisposed(shared)) return Result::Disposed;
        if (have == total) {
            FileUtil::Move(job.partialPath, job.destPath);
            WriteValidator(job.partialPath, {});
            return Result::Finished;
        }
        if (problem.empty())
            problem = "received " + std::to_string(have) + " of " + std::to_string(total) + " bytes";
        XDebug::LogError("download of '{0}' failed: {1}", job.url, problem);
    } catch (const std::exception& e) {
        XDebug::LogError("download of '{0}' failed: {1}", job.url, e.what());
    }
    return IsDisposed(shared) ? Result::Disposed : Result::Failed;
}

}  // namespace

Downloader::Downloader(DownloadManager* manager) : _downloadMgr(manager) {}

Downloader::~Downloader() { _shared->disposed = true; }

void Downloader::AddDownloadFile(const std::string& file) { _downLoadFileList.push_back(file); }

int64_t Downloader::GetDownloadBytes() const { return _shared->downloadBytes.load(std::memory_order_relaxed); }

void Downloader::Dispose() { _shared->disposed = true; }

bool Downloader::IsDisposed() const { return _shared->disposed.load(); }

bool Downloader::IsSafeFileName(const std::string& file) {
    if (file.empty() || file.front() == '/' || FileUtil::IsFullPath(file)) return false;
    return file.find('\0') == std::string::npos && file.find('\\') == std::string::npos &&
           file.find("..") == std::string::npos;
}

std::string Downloader::EncodeFileName(const std::string& file) { return engine::PercentEncodePath(file); }

bool Downloader::HasFreeWorker() const { return Loom::numThreads.load() < std::max(1, Loom::maxThreads.load()); }

bool Downloader::IsInProgress(const std::string& file) const {
    return std::find(_downloadingFileList.begin(), _downloadingFileList.end(), file) != _downloadingFileList.end();
}

void Downloader::RemoveInProgress(const std::string& file) {
    auto it = std::find(_downloadingFileList.begin(), _downloadingFileList.end(), file);
    if (it != _downloadingFileList.end()) _downloadingFileList.erase(it);
}

void Downloader::Update() {
    if (IsDisposed()) return;
    for (size_t n = _retryList.size(); n > 0 && HasFreeWorker(); --n) {
        std::string file = std::move(_retryList.front());
        _retryList.pop_front();
        if (!StartTransfer(file)) _retryList.push_back(std::move(file));
    }
    // Names whose partial copy is busy wait at the head of the queue, in their order.
    std::deque<std::string> waiting;
    while (!_downLoadFileList.empty() && static_cast<int>(_downloadingFileList.size()) < _maxThread &&
           HasFreeWorker() && !IsDisposed()) {
        std::string file = std::move(_downLoadFileList.front());
        _downLoadFileList.pop_front();
        if (!IsSafeFileName(file)) {
            Raise(DownloadErrorEvent, file, -1);
            continue;
        }
        DownloadManager* manager = _downloadMgr.Get();
        if (manager && manager->IsErrorFile(file)) continue;
        if (IsInProgress(file)) {
            waiting.push_back(std::move(file));
            continue;
        }
        _downloadingFileList.push_back(file);
        if (!StartTransfer(file)) {
            RemoveInProgress(file);
            waiting.push_back(std::move(file));
        }
    }
    _downLoadFileList.insert(_downLoadFileList.begin(), std::make_move_iterator(waiting.begin()),
                             std::make_move_iterator(waiting.end()));
}

bool Downloader::StartTransfer(const std::string& file) {
    TransferJob job;
    job.file = file;
    job.url = downloadUrl + EncodeFileName(file);
    job.partialPath = AssetPath::TempPath() + file;
    job.destPath = writePath + file;
    std::string key = ClaimKey(job.partialPath);
    if (!Claim(key)) return false;
    std::shared_ptr<SharedState> shared = _shared;
    std::weak_ptr<Downloader> self = weak_from_this();
    Loom::RunAsync([job = std::move(job), shared = std::move(shared), self = std::move(self), key = std::move(key)] {
        Outcome outcome = Outcome::Failed;
        try {
            outcome = RunTransfer(job, *shared);
        } catch (...) {
        }
        // Released before the outcome is queued, so a retry from the main thread can claim it.
        Release(key);
        Loom::QueueOnMainThread(
            [self, file = job.file, outcome](const std::any&) {
                if (auto downloader = self.lock()) downloader->OnTransferEnd(file, outcome);
            },
            {});
    });
    return true;
}

void Downloader::OnTransferEnd(const std::string& file, Outcome outcome) {
    if (IsDisposed() || outcome == Outcome::Disposed) return;
    if (outcome == Outcome::Finished)
        FinishStep(file);
    else
        FailureStep(file);
}

void Downloader::FinishStep(const std::string& file) {
    RemoveInProgress(file);
    if (DownloadManager* manager = _downloadMgr.Get()) manager->ClearDownloadError(file);
    Raise(DownloadFinishEvent, file, 0);
}

void Downloader::FailureStep(const std::string& file) {
    DownloadManager* manager = _downloadMgr.Get();
    // Without its manager nothing counts the attempts: give the file up rather than retry for ever.
    const bool givenUp = manager ? manager->IncreseErrorFile(file) : true;
    if (givenUp) {
        RemoveInProgress(file);
        Raise(DownloadErrorEvent, file, -1);
        return;
    }
    // Again at once, keeping its place in progress; when no worker is free, at the next step.
    if (!HasFreeWorker() || !StartTransfer(file)) _retryList.push_back(file);
}

void Downloader::Raise(const char* type, const std::string& file, int errorCode) {
    _eventData.fileName = file;
    _eventData.errorCode = errorCode;
    DispatchEvent(type, &_eventData);
}

ENGINE_REGISTER(Downloader) {
    using D = Downloader;
    engine::lua::Class<D>("VIror.Downloader")
        .Base<EventManager>()
        .Constant("DownloadFinishEvent", std::string(D::DownloadFinishEvent))
        .Constant("DownloadErrorEvent", std::string(D::DownloadErrorEvent))
        .Property("maxThead", &D::GetMaxThead, &D::SetMaxThead)
        .Property("downloadUrl", &D::GetDownloadUrl, &D::SetDownloadUrl)
        .Property("writePath", &D::GetWritePath, &D::SetWritePath)
        .Property("isDisposed", &D::IsDisposed)
        .Method("AddDownloadFile", &D::AddDownloadFile)
        .Method("GetDownloadBytes", &D::GetDownloadBytes)
        .Method("Dispose", &D::Dispose);
    engine::lua::Class<D::DownloadEventData>("VIror.Downloader.DownloadEventData")
        .Field("fileName", &D::DownloadEventData::fileName)
        .Field("errorCode", &D::DownloadEventData::errorCode);
}

}  // namespace VIror
