/*
 * Converts between UTF-8 text and UTF-8 or UTF-16 little-endian bytes. Decoding goes one code
 * point at a time through DecodeUtf8, or through surrogate pairing for UTF-16, and AppendUtf8
 * writes the result back as UTF-8. Malformed input turns into U+FFFD on the way and does not stop
 * the conversion.
 */
#include "VIror/Base/Stream/Utf.h"
#include "engine/lua/Register.h"

namespace VIror {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Picks the shortest form by range, six bits to each trailing byte: U+20AC becomes E2 82 AC. The
// value is not checked here, so callers must pass neither surrogates nor anything above U+10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one code point at s[i], advancing i. A maximal invalid subsequence (the longest prefix of
// a well-formed sequence) yields one U+FFFD, and the byte that broke it starts the next sequence.
char32_t DecodeUtf8(const uint8_t* s, size_t n, size_t& i) {
    const uint8_t b = s[i++];
    if (b < 0x80) return b;
    int need;
    uint8_t lo = 0x80, hi = 0xBF;
    char32_t cp;
    // Lead bytes C0 and C1 could only start overlong forms, so they fall through to the
    // replacement, as do stray continuation bytes and F5 to FF.
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2, cp = b & 0x0F;
        // After E0 a second byte below A0 would encode a value under 0x800, which has a shorter
        // form; the F0 limit below does the same for values under 0x10000.
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3, cp = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return Replacement;
    }
    for (int k = 0; k < need; ++k) {
        // The failing byte is left unread. For E2 82 41 this answers one U+FFFD with i at 41,
        // which the next call decodes as "A".
        if (i >= n || s[i] < lo || s[i] > hi) return Replacement;
        cp = (cp << 6) | (s[i++] & 0x3F);
        // The narrowed range applies to the second byte alone; later ones may be anything from 80
        // to BF.
        lo = 0x80, hi = 0xBF;
    }
    return cp;
}

}  // namespace

// Copies the bytes unchanged, so invalid UTF-8 in the text is passed on, not replaced.
std::vector<uint8_t> Utf::StringToUtf8Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string Utf::Utf8BytesToString(const std::vector<uint8_t>& bytes) {
    return Utf8BytesToString(bytes.data(), bytes.size());
}

std::string Utf::Utf8BytesToString(const uint8_t* bytes, size_t count) {
    std::string out;
    // Enough for valid input; an invalid byte can grow to the three bytes of U+FFFD, and then the
    // string reallocates.
    out.reserve(count);
    size_t i = 0;
    while (i < count) {
        // Runs of ASCII are copied as they are: most network text is ASCII.
        if (bytes[i] < 0x80) {
            size_t end = i + 1;
            while (end < count && bytes[end] < 0x80) ++end;
            out.append(reinterpret_cast<const char*>(bytes + i), end - i);
            i = end;
            continue;
        }
        AppendUtf8(out, DecodeUtf8(bytes, count, i));
    }
    return out;
}

std::vector<uint8_t> Utf::StringToUtf16Bytes(const std::string& text) {
    std::vector<uint8_t> out;
    // An upper bound: one input byte yields at most one unit of two bytes, and four-byte sequences
    // yield two units.
    out.reserve(text.size() * 2);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto put = [&out](uint32_t unit) {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    };
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = DecodeUtf8(s, text.size(), i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction: the top bits give D83D, the low ten
            // DE00, stored as 3D D8 00 DE.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            // DecodeUtf8 does not answer surrogates, so a single unit written here cannot be
            // mistaken for half of a pair.
            put(cp);
        }
    }
    return out;
}

std::string Utf::Utf16BytesToString(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve(bytes.size());
    const size_t units = bytes.size() / 2;
    auto unit = [&bytes](size_t k) { return static_cast<char32_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8)); };
    for (size_t k = 0; k < units; ++k) {
        const char32_t u = unit(k);
        // The k + 1 < units test must come before unit(k + 1), which would otherwise read past the
        // end for a high surrogate in last place.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
            // Steps over the low surrogate, which the pair has already used.
            ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, Replacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    if (bytes.size() % 2 != 0) AppendUtf8(out, Replacement);
    return out;
}


ENGINE_REGISTER(Utf) {
    engine::lua::Class<Utf>("VIror.Utf")
        .Static("StringToUtf8Bytes", &Utf::StringToUtf8Bytes)
        .Static("Utf8BytesToString", [](const std::vector<uint8_t>& bytes) { return Utf::Utf8BytesToString(bytes); })
        .Static("StringToUtf16Bytes", &Utf::StringToUtf16Bytes)
        .Static("Utf16BytesToString", &Utf::Utf16BytesToString);
}

}  // namespace VIror
