#pragma once
// Composite formatting: "{0}", "{1,-8}", "{2:F2}" placeholders filled from an argument list, with
// "{{" and "}}" standing for literal braces. Text that does not follow these rules, or names an
// argument that is not there, fails with a FormatError; nothing is written in that case.
#include <any>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace VIror {

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

// One format argument. Numbers keep their kind so that format strings (F2, D4, X) apply and floats
// print in their shortest exact form; anything else arrives as text. An empty argument prints
// nothing. Holds views: it lives no longer than the call it is made for.
class FormatArg {
public:
    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool v) : m_value(v) {}
    FormatArg(char v) : m_value(std::string_view(&m_char, 1)), m_char(v) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                            !std::is_same_v<I, char>, int> = 0>
    FormatArg(I v) {
        if constexpr (std::is_signed_v<I>)
            m_value = static_cast<std::int64_t>(v);
        else
            m_value = static_cast<std::uint64_t>(v);
    }
    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    FormatArg(E v) : FormatArg(static_cast<std::underlying_type_t<E>>(v)) {}
    FormatArg(float v) : m_value(v) {}
    FormatArg(double v) : m_value(v) {}
    FormatArg(const char* v) {
        if (v) m_value = std::string_view(v);
    }
    FormatArg(std::string_view v) : m_value(v) {}
    FormatArg(const std::string& v) : m_value(std::string_view(v)) {}
    // Strings, numbers and bools inside the any print as themselves; other contents by type name.
    FormatArg(const std::any& v);
    FormatArg(const FormatArg& o) { *this = o; }
    FormatArg& operator=(const FormatArg& o);

    // Appends the argument's text under a format string ("" for none).
    void AppendTo(std::string& out, std::string_view spec) const;

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, float, double, std::string_view> m_value;
    char m_char = 0;
};

// Formats `format` with `args`. Throws FormatError on a malformed format or an argument index
// past the end of `args`.
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args);

}  // namespace VIror
