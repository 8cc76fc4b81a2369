/*
 * Turns outside text into JSON values and reports parser exceptions as engine::Error with the
 * document's name in front. Both entry points share one template, so sorted and insertion-ordered
 * documents get the same depth limit and messages. JsonWholeInt then narrows a parsed number to
 * int without wrapping or rounding.
 */
#include "engine/base/Json.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/base/Error.h"

namespace engine {

namespace {

// Parse errors quote the token that failed, which can be a whole long string: keep the start.
constexpr size_t MaxReasonLength = 160;

// The dots come on top of max: with max 40, a text of 50 bytes comes back as 43.
std::string Shortened(std::string text, size_t max) {
    if (text.size() > max) {
        text.resize(max);
        text += "...";
    }
    return text;
}

template <class BasicJson>
BasicJson Parse(std::string_view text, const std::string& what) {
    if (!JsonDepthWithin(text, JsonMaxDepth))
        throw Error(what + ": nested deeper than " + std::to_string(JsonMaxDepth) + " levels");
    try {
        return BasicJson::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw Error(what + ": not valid JSON (" + Shortened(e.what(), MaxReasonLength) + ")");
    }
}

}  // namespace

bool JsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 1, "[[]]" fails at its second bracket, while "[[" inside a string is
            // skipped.
            if (++depth > maxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;  // an unmatched closer is the parser's to refuse
        }
    }
    return true;
}

nlohmann::json ParseJson(std::string_view text, const std::string& what) { return Parse<nlohmann::json>(text, what); }

nlohmann::ordered_json ParseOrderedJson(std::string_view text, const std::string& what) {
    return Parse<nlohmann::ordered_json>(text, what);
}

std::string detail::JsonScalarBrief(const std::string& text) { return Shortened(text, 40); }

std::optional<int> JsonWholeInt(const nlohmann::json& value) {
    // Must come first, since is_number_integer is also true for unsigned values:
    // 18446744073709551615 read as int64 would become -1 and pass the range test.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    } else if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
    } else if (value.is_number_float()) {
        const double d = value.get<double>();  // NaN fails every comparison; infinities fail the range
        if (std::trunc(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
    }
    return std::nullopt;
}

}  // namespace engine
