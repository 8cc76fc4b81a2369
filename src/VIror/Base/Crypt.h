#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VIror {

// Digests (lowercase hexadecimal), Base64 (RFC 4648 standard alphabet, "=" padding, no line
// breaks) and AES in ECB mode with PKCS#7 padding. Text is UTF-8. The AES key is the bytes of the
// key text used directly, so it must be 16, 24 or 32 bytes long; the system keeps no key of its
// own. Stateless; any thread.
class Crypt {
public:
    static std::string GetMd5(const std::string& source);
    // Throws engine::Error "md5file() fail, error:<reason>" when the file cannot be opened or read.
    static std::string GetFileMd5(const std::string& file);
    static std::string GetSha1Hash(const std::string& input);

    static std::string GetBase64String(const std::string& content);
    static std::string GetBase64String(const std::vector<uint8_t>& buff);
    // Malformed Base64 throws engine::Error. Spaces, tabs and line ends between the characters are
    // skipped. Invalid UTF-8 in the decoded bytes becomes U+FFFD.
    static std::string Base64ToString(const std::string& base64String);
    static std::vector<uint8_t> Base64ToByteArray(const std::string& base64String);

    // The AES operations log every failure (a key of another length, bad Base64, a wrong key or
    // damaged data failing the padding check) as an error and answer nothing.
    static std::optional<std::string> EncryptStr(const std::string& value, const std::string& key);
    static std::optional<std::string> DecryptStr(const std::string& value, const std::string& key);
    static std::optional<std::vector<uint8_t>> AesEncrypt(const std::vector<uint8_t>& toEncryptArray,
                                                          const std::string& Key);
    static std::optional<std::vector<uint8_t>> AesDecrypt(const std::vector<uint8_t>& toDecryptArray,
                                                          const std::string& Key);
};

}  // namespace VIror
