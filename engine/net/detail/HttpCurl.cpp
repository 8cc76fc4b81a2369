/*
 * Holds the URL, header and error handling that sits around a libcurl transfer. A path or URL is
 * first made into a request URL, and the common options are put on the easy handle. While the
 * transfer runs, ResponseHead::Feed takes one header line at a time and keeps the latest head for
 * Find. TransferErrorText relies on ApplyCommonOptions having emptied the error buffer before the
 * transfer.
 */
#include "engine/net/detail/HttpCurl.h"

#include "engine/net/HttpCall.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <mutex>

namespace engine::detail {

void EnsureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // Taking unsigned char matters, as tolower is undefined for negative char values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be a number: " 42 " passes, while "42a", an empty text or an
// overflowing value fails.
bool ParseInt(std::string_view s, int64_t& out) {
    s = Trim(s);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

bool IsFileUrl(const std::string& url) {
    return url.size() >= 7 && Lower(std::string_view(url).substr(0, 7)) == "file://";
}

std::string ToRequestUrl(const std::string& urlOrPath) {
    if (urlOrPath.find("://") != std::string::npos) return urlOrPath;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(urlOrPath, ec);
    // If the absolute path cannot be found, the path is used as given. generic_string gives
    // forward slashes, as a URL needs.
    std::string path = (ec ? std::filesystem::path(urlOrPath) : p).generic_string();
    return "file://" + PercentEncodePath(path);
}

void ResponseHead::Feed(const char* data, size_t size) {
    std::string_view line(data, size);
    // A new status line drops the previous head, so headers of a redirect do not mix with those of
    // the final answer.
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        statusLine = std::string(Trim(line));
        headers.clear();
        complete = false;
        status = 0;
        size_t sp = statusLine.find(' ');
        if (sp != std::string::npos) {
            int64_t code = 0;
            // In "HTTP/1.1 404 Not Found" the first space is at 8, and the three characters after
            // it give 404.
            std::string_view rest = std::string_view(statusLine).substr(sp + 1, 3);
            if (ParseInt(rest, code)) status = static_cast<long>(code);
        }
        return;
    }
    std::string_view t = Trim(line);
    // The blank line arrives as a bare line end, which Trim reduces to nothing.
    if (t.empty()) {
        complete = true;
        return;
    }
    // Only the first colon splits, so a value such as a URL keeps its own.
    size_t colon = t.find(':');
    if (colon == std::string_view::npos) return;
    headers.emplace_back(Lower(Trim(t.substr(0, colon))), std::string(Trim(t.substr(colon + 1))));
}

const std::string* ResponseHead::Find(std::string_view name) const {
    std::string key = Lower(name);
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

// The outputs may be partly written even when the result is false, so use them only on true.
// "bytes 600-999/1000" splits at the slash into "600-999" and "1000", then at the dash into 600
// and 999.
bool ParseContentRange(const std::string& value, int64_t& start, int64_t& end, int64_t& total) {
    std::string_view v = Trim(value);
    if (v.size() < 6 || Lower(v.substr(0, 6)) != "bytes ") return false;
    v = Trim(v.substr(6));
    size_t slash = v.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view range = Trim(v.substr(0, slash)), size = Trim(v.substr(slash + 1));
    if (size == "*") {
        total = -1;
    } else if (!ParseInt(size, total)) {
        return false;
    }
    if (range == "*") {
        start = end = -1;
        return true;
    }
    size_t dash = range.find('-');
    if (dash == std::string_view::npos) return false;
    return ParseInt(range.substr(0, dash), start) && ParseInt(range.substr(dash + 1), end) && start >= 0 &&
           end >= start;
}

void ApplyCommonOptions(CURL* easy, char* errorBuffer) {
    errorBuffer[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for time-outs, which do not suit transfers on worker
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    // A request may name a file itself, but a redirect may not lead to one.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

std::string TransferErrorText(int code, const char* errorBuffer) {
    if (errorBuffer && errorBuffer[0]) {
        std::string s(errorBuffer);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    return curl_easy_strerror(static_cast<CURLcode>(code));
}

}  // namespace engine::detail
