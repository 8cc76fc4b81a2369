/*
 * Owns the downloaders, steps each live one in Update and keeps the failure counts by file name.
 * Disposed downloaders leave the list only in Update.
 */
#include "VIror/Core/Download/DownloadManager.h"

#include "engine/lua/Register.h"

namespace VIror {

std::shared_ptr<Downloader> DownloadManager::CreateDownloader() {
    auto downloader = std::make_shared<Downloader>(this);
    // The list shares ownership, so a downloader keeps running even if the caller drops its
    // pointer, until it is disposed.
    _downloaderList.push_back(downloader);
    return downloader;
}

void DownloadManager::RemoveDownloader(const std::shared_ptr<Downloader>& downloader) {
    // The list is not touched here, because erasing could shift the indexes under a running
    // Update.
    if (downloader) downloader->Dispose();
}

bool DownloadManager::IsErrorFile(const std::string& fileName) const {
    auto it = _errorMap.find(fileName);
    // A limit of 0 or less makes every name count as given up, even one that has not failed.
    return (it == _errorMap.end() ? 0 : it->second) >= _maxErrorCount;
}

void DownloadManager::ClearDownloadError(const std::string& fileName) { _errorMap.erase(fileName); }

void DownloadManager::ClearAllDownloadError() { _errorMap.clear(); }

bool DownloadManager::IncreseErrorFile(const std::string& fileName) {
    auto [it, inserted] = _errorMap.try_emplace(fileName, 0);
    if (!inserted) ++it->second;
    return it->second >= _maxErrorCount;
}

void DownloadManager::Update() {
    // By index: a downloader's step may create or dispose downloaders (its listeners run there).
    for (size_t i = 0; i < _downloaderList.size();) {
        // The copied pointer keeps the downloader alive during its step, even if a listener's new
        // downloader reallocates the list.
        std::shared_ptr<Downloader> d = _downloaderList[i];
        if (d->IsDisposed()) {
            _downloaderList.erase(_downloaderList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        d->Update();
        ++i;
    }
}

ENGINE_REGISTER(DownloadManager) {
    using M = DownloadManager;
    engine::lua::Class<M>("VIror.DownloadManager")
        .Base<engine::Behaviour>()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Method("CreateDownloader", &M::CreateDownloader)
        .Method("RemoveDownloader", [](M& m, std::shared_ptr<Downloader> d) { m.RemoveDownloader(d); })
        .Property("maxErrorCount", &M::GetMaxErrorCount, &M::SetMaxErrorCount)
        .Method("IsErrorFile", &M::IsErrorFile)
        .Method("ClearDownloadError", &M::ClearDownloadError)
        .Method("ClearAllDownloadError", &M::ClearAllDownloadError);
}

}  // namespace VIror
