#pragma once
// Reading JSON that comes from outside the program (bundles, packages, configuration, the shell).
//
// Every such document goes through ParseJson or ParseOrderedJson: nesting deeper than JsonMaxDepth
// (arrays and objects inside each other) is refused before the document is parsed, so no later
// walk over a parsed value (copies, comparisons, text output, the document builders) recurses
// deeper than that. Error texts describe a value with JsonBrief (its kind and a short prefix),
// never with its whole text.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

inline constexpr int JsonMaxDepth = 256;

// The parsed document. Throws engine::Error "<what>: not valid JSON (<reason>)" or
// "<what>: nested deeper than 256 levels"; what names the document ("sprite 'Assets/a.sprite'").
nlohmann::json ParseJson(std::string_view text, const std::string& what);
nlohmann::ordered_json ParseOrderedJson(std::string_view text, const std::string& what);

// True when no array or object of text lies deeper than maxDepth (a bare value has depth 0).
// Exact for valid JSON; brackets inside strings do not count.
bool JsonDepthWithin(std::string_view text, int maxDepth);

// A whole number in int range, written as an integer or as a float (3 and 3.0 alike); empty for
// anything else (fractions, values past the int range, NaN, non-numbers).
std::optional<int> JsonWholeInt(const nlohmann::json& value);

namespace detail {
std::string JsonScalarBrief(const std::string& text);
}

// The kind of a value and a short prefix of its text, for error texts: `an array of 3 values`,
// `an object of 2 members`, `the string "abc..."`, `the number 1e+100`. Never walks into a value.
template <class BasicJson>
std::string JsonBrief(const BasicJson& value) {
    if (value.is_array()) return "an array of " + std::to_string(value.size()) + (value.size() == 1 ? " value" : " values");
    if (value.is_object())
        return "an object of " + std::to_string(value.size()) + (value.size() == 1 ? " member" : " members");
    if (value.is_string()) return "the string " + detail::JsonScalarBrief(value.dump());
    if (value.is_number()) return "the number " + value.dump();
    if (value.is_boolean()) return value.dump();
    return "null";
}

}  // namespace engine
