/*
 * Fills the placeholders of a format string with typed arguments. FormatComposite scans the text
 * once, copying literals and parsing each placeholder; AppendTo then writes the argument according
 * to the type it holds, and numbers pass on to helpers that apply the parsed format string. Text
 * is appended straight to the result, so padding is worked out afterwards from how much it grew. A
 * bad placeholder throws, which drops the partly built result.
 */
#include "VIror/Base/Log/CompositeFormat.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <typeinfo>

namespace VIror {

namespace {

constexpr const char* BadFormat = "Input string was not in a correct format.";

template <class T>
void AppendShortest(std::string& out, T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A format string such as "F2": its letter and its precision (-1 when none is given).
struct Spec {
    char letter = 0;
    int precision = -1;
};

Spec ParseSpec(std::string_view s) {
    Spec spec;
    if (s.empty()) return spec;
    spec.letter = s[0];
    if (s.size() > 1) {
        int p = 0;
        auto r = std::from_chars(s.data() + 1, s.data() + s.size(), p);
        // The number must use up the whole rest, so "F2" gives precision 2 while "0.00" and "D4x"
        // are refused. The cap of 99 also keeps AppendFixed within its buffer.
        if (r.ec == std::errc() && r.ptr == s.data() + s.size() && p >= 0 && p <= 99) spec.precision = p;
        else spec.letter = 0;  // a custom pattern: default text
    }
    return spec;
}

// Puts a comma wherever the count of integer digits still to come is a multiple of three:
// "-1234567.50" becomes "-1,234,567.50". The sign is copied beforehand, otherwise "-123" would
// turn into "-,123". "inf" and "nan" are too short to get a comma.
void AppendGrouped(std::string& out, const std::string& digits) {
    // digits: optional '-', integer part, optional fraction
    size_t start = digits[0] == '-' ? 1 : 0;
    size_t dot = digits.find('.');
    size_t intEnd = dot == std::string::npos ? digits.size() : dot;
    out.append(digits, 0, start);
    for (size_t i = start; i < intEnd; ++i) {
        out.push_back(digits[i]);
        size_t left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0) out.push_back(',');
    }
    out.append(digits, intEnd);
}

void AppendFixed(std::string& out, double v, char letter, int precision) {
    if (precision < 0) precision = 2;
    // The largest double has 309 integer digits; with a sign, a point and 99 decimals that makes
    // 410 characters, which fits.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    if (letter == 'N' || letter == 'n')
        AppendGrouped(out, buf);
    else
        out += buf;
}

template <class I>
void AppendInteger(std::string& out, I v, const Spec& spec) {
    switch (spec.letter) {
        case 'D':
        case 'd': {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, v);
            std::string_view digits(buf, r.ptr - buf);
            bool negative = !digits.empty() && digits[0] == '-';
            // The sign is set aside so that the zeros go after it and precision counts digits
            // alone: -5 under D4 gives "-0005".
            if (negative) {
                out.push_back('-');
                digits.remove_prefix(1);
            }
            for (int i = static_cast<int>(digits.size()); i < spec.precision; ++i) out.push_back('0');
            out += digits;
            return;
        }
        case 'X':
        case 'x': {
            char buf[32];
            // to_chars would put a minus sign before a negative value, so its bits are read as
            // unsigned. 255 under X4 gives "00FF".
            auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::make_unsigned_t<I>>(v), 16);
            std::string digits(buf, r.ptr);
            if (spec.letter == 'X')
                for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (int i = static_cast<int>(digits.size()); i < spec.precision; ++i) out.push_back('0');
            out += digits;
            return;
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n': AppendFixed(out, static_cast<double>(v), spec.letter, spec.precision); return;
        default: AppendShortest(out, v);
    }
}

template <class F>
void AppendFloat(std::string& out, F v, const Spec& spec) {
    switch (spec.letter) {
        case 'F':
        case 'f':
        case 'N':
        case 'n': AppendFixed(out, static_cast<double>(v), spec.letter, spec.precision); return;
        // D and X are not applied to floats, which fall back to the shortest text.
        default: AppendShortest(out, v);
    }
}

}  // namespace

// Types are compared exactly, with no conversions, so a type absent from this chain shows its type
// name. An empty any leaves the argument empty.
FormatArg::FormatArg(const std::any& v) {
    if (!v.has_value()) return;
    const std::type_info& t = v.type();
    // Casting the address gives a pointer to the string inside the any, not a copy, so the view
    // holds only as long as v keeps that string.
    if (t == typeid(std::string)) m_value = std::string_view(*std::any_cast<std::string>(&v));
    else if (t == typeid(const char*)) *this = FormatArg(std::any_cast<const char*>(v));
    else if (t == typeid(std::string_view)) m_value = std::any_cast<std::string_view>(v);
    else if (t == typeid(bool)) m_value = std::any_cast<bool>(v);
    else if (t == typeid(int)) m_value = static_cast<std::int64_t>(std::any_cast<int>(v));
    else if (t == typeid(long)) m_value = static_cast<std::int64_t>(std::any_cast<long>(v));
    else if (t == typeid(long long)) m_value = static_cast<std::int64_t>(std::any_cast<long long>(v));
    else if (t == typeid(unsigned)) m_value = static_cast<std::uint64_t>(std::any_cast<unsigned>(v));
    else if (t == typeid(unsigned long)) m_value = static_cast<std::uint64_t>(std::any_cast<unsigned long>(v));
    else if (t == typeid(float)) m_value = std::any_cast<float>(v);
    else if (t == typeid(double)) m_value = std::any_cast<double>(v);
    else m_value = std::string_view(t.name());
}

// Copying m_value alone would leave a char argument's view pointing into o, dangling once o is
// gone. The copy constructor comes through here too.
FormatArg& FormatArg::operator=(const FormatArg& o) {
    m_char = o.m_char;
    m_value = o.m_value;
    // A char argument views its own storage, never the source's.
    if (auto* s = std::get_if<std::string_view>(&o.m_value); s && s->data() == &o.m_char)
        m_value = std::string_view(&m_char, 1);
    return *this;
}

void FormatArg::AppendTo(std::string& out, std::string_view specText) const {
    const Spec spec = ParseSpec(specText);
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // An empty argument adds nothing, though FormatComposite still pads it. The bool
            // branch must stay ahead of the integer one, because is_integral_v is true for bool.
            if constexpr (std::is_same_v<V, std::monostate>) {
            } else if constexpr (std::is_same_v<V, bool>) {
                out += v ? "True" : "False";
            } else if constexpr (std::is_same_v<V, std::string_view>) {
                out += v;
            } else if constexpr (std::is_integral_v<V>) {
                AppendInteger(out, v, spec);
            } else {
                AppendFloat(out, v, spec);
            }
        },
        m_value);
}

std::string FormatComposite(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    const size_t n = format.size();
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < n && format[i] == ' ') ++i;
    };
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            throw FormatError(BadFormat);
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // {index[,alignment][:formatString]}
        ++i;
        if (i >= n || format[i] < '0' || format[i] > '9') throw FormatError(BadFormat);
        size_t index = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + static_cast<size_t>(format[i] - '0');
            // Checked at every digit, so a long run of digits is stopped before it can overflow.
            if (index > 1000000) throw FormatError(BadFormat);
            ++i;
        }
        skipSpaces();
        long alignment = 0;
        if (i < n && format[i] == ',') {
            ++i;
            skipSpaces();
            bool left = false;
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            if (i >= n || format[i] < '0' || format[i] > '9') throw FormatError(BadFormat);
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                alignment = alignment * 10 + (format[i] - '0');
                // The same cap also bounds the padding one placeholder can add.
                if (alignment > 1000000) throw FormatError(BadFormat);
                ++i;
            }
            if (left) alignment = -alignment;
            skipSpaces();
        }
        std::string_view spec;
        if (i < n && format[i] == ':') {
            size_t start = ++i;
            while (i < n && format[i] != '}') {
                // The first closing brace ends the format string, so braces cannot be escaped
                // inside it: "{0:F2}}}" is "{0:F2}" followed by a literal brace.
                if (format[i] == '{') throw FormatError(BadFormat);
                ++i;
            }
            spec = format.substr(start, i - start);
        }
        // Catches text that ends early as well as stray characters, as in "{0 x}".
        if (i >= n || format[i] != '}') throw FormatError(BadFormat);
        ++i;
        // Tested once the placeholder is fully parsed, so bad syntax in it is reported ahead of a
        // missing argument.
        if (index >= args.size())
            throw FormatError("Index (zero based) must be greater than or equal to zero and less than the size of "
                              "the argument list.");
        const size_t before = out.size();
        args[index].AppendTo(out, spec);
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        // Width counts bytes and is a minimum: longer text is not cut. For 1.5, "{0,6:F2}" writes
        // "1.50" and inserts two spaces before it, while "{0,-6:F2}" adds them after.
        const size_t written = out.size() - before;
        if (written < width) {
            if (alignment > 0) out.insert(before, width - written, ' ');
            else out.append(width - written, ' ');
        }
    }
    return out;
}

}  // namespace VIror
