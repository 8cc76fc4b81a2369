#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef void CURL;

namespace engine::detail {

// libcurl's process-wide set-up, done once whichever thread asks first.
void EnsureCurlGlobal();

// A text with "scheme://" is a URL and stays as it is; anything else is a path of a local file
// (a package path), which becomes an absolute, percent-encoded file URL.
std::string ToRequestUrl(const std::string& urlOrPath);
bool IsFileUrl(const std::string& url);

// The head of one response, fed line by line from libcurl's header callback. A new status line
// starts a new head, so after redirects and interim answers (100 Continue) it holds the last one.
struct ResponseHead {
    std::string statusLine;  // "HTTP/1.1 404 Not Found", without the line end
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    bool complete = false;                                     // the blank line that ends it was seen

    void Feed(const char* data, size_t size);
    // The value of the last header of that name (any case), or null.
    const std::string* Find(std::string_view name) const;
};

// "bytes 600-999/1000" into its three numbers; "bytes */1000" gives start and end -1. Total is -1
// for "*". False when the text is not a byte range.
bool ParseContentRange(const std::string& value, int64_t& start, int64_t& end, int64_t& total);

// Options every request of the engine shares: no signals, http, https and file only, redirects
// (http and https only) followed.
void ApplyCommonOptions(CURL* easy, char* errorBuffer);

// The text of a failed transfer: libcurl's detailed message when it left one, else its code's text.
std::string TransferErrorText(int code, const char* errorBuffer);

}  // namespace engine::detail
