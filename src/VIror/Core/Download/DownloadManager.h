#pragma once
// Creates downloaders, starts their queued files once per frame (component on the persistent
// object "DownloadManager") and counts failed attempts per file name across all of them: a name
// whose count reaches maxErrorCount is given up, and later requests for it are dropped, until its
// count is cleared. Main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "VIror/Base/SingletonMonoBehavior.h"
#include "VIror/Core/Download/Downloader.h"

namespace VIror {

class DownloadManager : public SingletonMonoBehavior<DownloadManager> {
public:
    const char* GetTypeName() const override { return "DownloadManager"; }

    std::shared_ptr<Downloader> CreateDownloader();
    // Disposes the downloader; the next frame step drops it.
    void RemoveDownloader(const std::shared_ptr<Downloader>& downloader);

    int GetMaxErrorCount() const { return _maxErrorCount; }
    void SetMaxErrorCount(int value) { _maxErrorCount = value; }
    // True when the name's failure count (0 when it has none) is at least maxErrorCount.
    bool IsErrorFile(const std::string& fileName) const;
    void ClearDownloadError(const std::string& fileName);
    void ClearAllDownloadError();
    // Records a failed attempt (the first one records 0) and answers whether the name is now
    // given up: with the default of 3, at its fourth failed attempt.
    bool IncreseErrorFile(const std::string& fileName);

    // Live downloaders, in creation order.
    const std::vector<std::shared_ptr<Downloader>>& GetDownloaders() const { return _downloaderList; }

    void Update() override;

private:
    std::vector<std::shared_ptr<Downloader>> _downloaderList;
    std::unordered_map<std::string, int> _errorMap;
    int _maxErrorCount = 3;
};

}  // namespace VIror
