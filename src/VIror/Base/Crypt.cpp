/*
 * Offers MD5 and SHA-1 digests as hex text, Base64 in both directions, and AES encryption and
 * decryption, with OpenSSL doing the digests and the cipher. The public methods are thin: they
 * pass bytes to the helpers above them, and the string forms of AES add a Base64 step on the
 * outside. Failures travel in two ways: digest and Base64 calls throw, while the AES calls run
 * inside Guarded, which logs the error and answers nullopt. No state is kept between calls.
 */
#include "VIror/Base/Crypt.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/Utf.h"
#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace VIror {
namespace {

// Two lowercase digits per byte, high half first, with leading zeros kept: 0x0A gives "0a".
std::string Hex(const unsigned char* bytes, unsigned int count) {
    static const char Digits[] = "0123456789abcdef";
    std::string out(count * 2, '0');
    for (unsigned int i = 0; i < count; ++i) {
        out[2 * i] = Digits[bytes[i] >> 4];
        out[2 * i + 1] = Digits[bytes[i] & 0x0F];
    }
    return out;
}

// Takes the oldest queued OpenSSL error and then empties the queue, so that a later failure does
// not report a leftover from this one. With an empty queue the answer is just the given text.
std::string OpenSslError(const char* what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

DigestContext NewDigest(const EVP_MD* type) {
    DigestContext ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), type, nullptr) != 1) throw engine::Error(OpenSslError("digest init"));
    return ctx;
}

// Ends the digest; the context takes no more data after this without a new init. The hex text is
// twice the digest size: 32 characters for MD5, 40 for SHA-1.
std::string FinishDigest(EVP_MD_CTX* ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &length) != 1) throw engine::Error(OpenSslError("digest final"));
    return Hex(digest, length);
}

std::string DigestHex(const EVP_MD* type, const std::string& bytes) {
    DigestContext ctx = NewDigest(type);
    if (EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) throw engine::Error(OpenSslError("digest"));
    return FinishDigest(ctx.get());
}

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(const uint8_t* data, size_t count) {
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((count + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out.push_back(Alphabet[v >> 18]);
        out.push_back(Alphabet[(v >> 12) & 63]);
        out.push_back(Alphabet[(v >> 6) & 63]);
        out.push_back(Alphabet[v & 63]);
    }
    if (count - i == 1) {
        // One byte left over fills two digits: 0x41 becomes 0x410000, whose top two groups of six
        // bits are 16 and 16, so the output is "QQ==".
        const uint32_t v = data[i] << 16;
        out.push_back(Alphabet[v >> 18]);
        out.push_back(Alphabet[(v >> 12) & 63]);
        out += "==";
    } else if (count - i == 2) {
        const uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out.push_back(Alphabet[v >> 18]);
        out.push_back(Alphabet[(v >> 12) & 63]);
        out.push_back(Alphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

// Answers -1 for characters outside the standard alphabet, the pad sign included.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::vector<uint8_t> DecodeBase64(const std::string& text) {
    std::string digits;
    digits.reserve(text.size());
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') digits.push_back(c);
    if (digits.size() % 4 != 0) {
        throw engine::Error("Base64: length " + std::to_string(digits.size()) + " is not a multiple of 4");
    }
    // At most two pad signs are taken off the end. A third one, as in "A===", stays among the data
    // digits and is rejected below as an invalid character.
    size_t padding = 0;
    while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=') ++padding;
    std::vector<uint8_t> out;
    out.reserve(digits.size() / 4 * 3);
    uint32_t acc = 0;
    const size_t dataDigits = digits.size() - padding;
    for (size_t i = 0; i < dataDigits; ++i) {
        const int v = Base64Value(digits[i]);
        // The position counts digits after white space has been dropped, so it can be lower than
        // the position in the given text.
        if (v < 0) throw engine::Error("Base64: invalid character at position " + std::to_string(i));
        acc = (acc << 6) | static_cast<uint32_t>(v);
        if (i % 4 == 3) {
            out.push_back(static_cast<uint8_t>(acc >> 16));
            out.push_back(static_cast<uint8_t>(acc >> 8));
            out.push_back(static_cast<uint8_t>(acc));
            acc = 0;
        }
    }
    // Two digits leave 12 bits, of which the upper 8 are the byte: "QQ==" gives 0x410, and
    // shifting by 4 gives 0x41.
    if (padding == 2) {
        out.push_back(static_cast<uint8_t>(acc >> 4));
    } else if (padding == 1) {
        // Three digits leave 18 bits, which hold two bytes and 2 spare bits: "QUI=" gives 0x10508,
        // from which come 0x41 and 0x42.
        out.push_back(static_cast<uint8_t>(acc >> 10));
        out.push_back(static_cast<uint8_t>(acc >> 2));
    }
    return out;
}

// The key length in bytes picks the variant, so keys are neither padded nor cut to fit.
const EVP_CIPHER* AesCipher(const std::string& key) {
    switch (key.size()) {
        case 16: return EVP_aes_128_ecb();
        case 24: return EVP_aes_192_ecb();
        case 32: return EVP_aes_256_ecb();
        default:
            throw engine::Error("AES key must be 16, 24 or 32 bytes, got " + std::to_string(key.size()));
    }
}

// One whole-input transform; throws engine::Error on any failure, the padding check included.
std::vector<uint8_t> AesTransform(const uint8_t* data, size_t count, const std::string& key, bool encrypt) {
    const EVP_CIPHER* cipher = AesCipher(key);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw engine::Error(OpenSslError("AES context"));
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    // ECB mode takes no initialization vector, hence the null before the direction flag.
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 1) != 1) {
        throw engine::Error(OpenSslError("AES init"));
    }
    // OpenSSL takes lengths as int; the limit also leaves room for the block that padding can add.
    if (count > static_cast<size_t>(INT32_MAX - 32)) throw engine::Error("AES input too large");
    // Padding adds 1 to 16 bytes, so 16 spare bytes are enough: an input of 16 bytes encrypts to
    // 32.
    std::vector<uint8_t> out(count + 16);
    int written = 0, last = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data, static_cast<int>(count)) != 1) {
        throw engine::Error(OpenSslError("AES update"));
    }
    // The last block is written behind what the update step produced. When decrypting, this is the
    // step that checks and strips the padding.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        throw engine::Error(OpenSslError(encrypt ? "AES final" : "AES decrypt: bad padding (wrong key or damaged data)"));
    }
    // Cuts the buffer to the bytes really written: encrypting 5 bytes writes 0 in the update and
    // 16 here at the end.
    out.resize(static_cast<size_t>(written + last));
    return out;
}

// Runs an AES operation, turning any failure into an error log and an empty answer.
template <class F>
auto Guarded(F&& operation) -> std::optional<decltype(operation())> {
    // The optional keeps failure apart from an empty success: decrypting the block made from an
    // empty input gives an empty value, not nullopt.
    try {
        return operation();
    } catch (const std::exception& e) {
        XDebug::LogError("{0}", e.what());
        return std::nullopt;
    }
}

}  // namespace

std::string Crypt::GetMd5(const std::string& source) { return DigestHex(EVP_md5(), source); }

std::string Crypt::GetFileMd5(const std::string& file) {
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw engine::Error("cannot open '" + file + "': " + std::strerror(errno));
        DigestContext ctx = NewDigest(EVP_md5());
        char buffer[64 * 1024];
        while (in) {
            in.read(buffer, sizeof buffer);
            // The last read is usually short, so gcount and not the buffer size says how much to
            // hash; for an empty file it is 0.
            if (EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(in.gcount())) != 1) {
                throw engine::Error(OpenSslError("digest"));
            }
        }
        if (in.bad()) throw engine::Error("cannot read '" + file + "'");
        return FinishDigest(ctx.get());
    } catch (const std::exception& e) {
        // Errors from opening, reading and hashing leave here as one type with one prefix, the
        // cause kept behind it.
        throw engine::Error(std::string("md5file() fail, error:") + e.what());
    }
}

std::string Crypt::GetSha1Hash(const std::string& input) { return DigestHex(EVP_sha1(), input); }

std::string Crypt::GetBase64String(const std::string& content) {
    return EncodeBase64(reinterpret_cast<const uint8_t*>(content.data()), content.size());
}

std::string Crypt::GetBase64String(const std::vector<uint8_t>& buff) { return EncodeBase64(buff.data(), buff.size()); }

std::string Crypt::Base64ToString(const std::string& base64String) {
    return Utf::Utf8BytesToString(DecodeBase64(base64String));
}

std::vector<uint8_t> Crypt::Base64ToByteArray(const std::string& base64String) { return DecodeBase64(base64String); }

std::optional<std::string> Crypt::EncryptStr(const std::string& value, const std::string& key) {
    // The cipher bytes are arbitrary binary, so they are returned as Base64: a 5-byte value
    // becomes one 16-byte block and then 24 characters.
    return Guarded([&] {
        const auto encrypted = AesTransform(reinterpret_cast<const uint8_t*>(value.data()), value.size(), key, true);
        return EncodeBase64(encrypted.data(), encrypted.size());
    });
}

std::optional<std::string> Crypt::DecryptStr(const std::string& value, const std::string& key) {
    // The decoding happens inside Guarded, so malformed Base64 gives nullopt here, whereas
    // Base64ToString lets the same error through as an exception.
    return Guarded([&] {
        const auto encrypted = DecodeBase64(value);
        return Utf::Utf8BytesToString(AesTransform(encrypted.data(), encrypted.size(), key, false));
    });
}

std::optional<std::vector<uint8_t>> Crypt::AesEncrypt(const std::vector<uint8_t>& toEncryptArray,
                                                      const std::string& Key) {
    return Guarded([&] { return AesTransform(toEncryptArray.data(), toEncryptArray.size(), Key, true); });
}

std::optional<std::vector<uint8_t>> Crypt::AesDecrypt(const std::vector<uint8_t>& toDecryptArray,
                                                      const std::string& Key) {
    return Guarded([&] { return AesTransform(toDecryptArray.data(), toDecryptArray.size(), Key, false); });
}


// GetBase64String is wrapped in a lambda because its name has two overloads and a plain address
// would be ambiguous.
ENGINE_REGISTER(Crypt) {
    // Byte arrays are Lua strings; the text forms are registered under the names of both forms.
    engine::lua::Class<Crypt>("VIror.Crypt")
        .Static("GetMd5", &Crypt::GetMd5)
        .Static("GetFileMd5", &Crypt::GetFileMd5)
        .Static("GetSha1Hash", &Crypt::GetSha1Hash)
        .Static("GetBase64String", [](const std::string& content) { return Crypt::GetBase64String(content); })
        .Static("Base64ToString", &Crypt::Base64ToString)
        .Static("Base64ToByteArray", &Crypt::Base64ToByteArray)
        .Static("EncryptStr", &Crypt::EncryptStr)
        .Static("DecryptStr", &Crypt::DecryptStr)
        .Static("AesEncrypt", &Crypt::AesEncrypt)
        .Static("AesDecrypt", &Crypt::AesDecrypt);
}

}  // namespace VIror
