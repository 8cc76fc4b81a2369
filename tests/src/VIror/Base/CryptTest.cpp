/*
 * Checks digests, Base64 and AES against published vectors, then by round trips and failures.
 * Errors reach the caller in two ways: the file digest and the Base64 decoder throw, while the AES
 * functions log one error and return an empty optional. Text encryption joins both parts, AES
 * first and Base64 around it, so its decryption can fail in either.
 */
#include "VIror/Base/Crypt.h"

#include <gmock/gmock.h>

#include "common/TempDir.h"
#include "engine/core/Debug.h"
#include "engine/base/Error.h"
#include "engine/core/LogCapture.h"

using VIror::Crypt;
using Bytes = std::vector<uint8_t>;

TEST(Crypt, Md5PublishedVectors) {
    // The last two texts, 62 and 80 bytes, need a second 64-byte block once the padding and length
    // are added.
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : vectors) EXPECT_EQ(Crypt::GetMd5(text), digest) << text;
}

TEST(Crypt, Sha1PublishedVectors) {
    EXPECT_EQ(Crypt::GetSha1Hash(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Crypt::GetSha1Hash("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Crypt::GetSha1Hash("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST(Crypt, FileMd5MatchesTextMd5AndReportsUnreadableFiles) {
    testing_support::TempDir dir;
    const std::string text(150000, 'q');
    EXPECT_EQ(Crypt::GetFileMd5(dir.Write("a.txt", text)), Crypt::GetMd5(text));
    // The message has to be inspected, so a plain EXPECT_THROW is not enough. Only its start is
    // compared, which leaves the reason after it open.
    try {
        Crypt::GetFileMd5(dir.Str() + "/missing.txt");
        FAIL() << "a missing file gave a digest";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("md5file() fail, error:"));
    }
}

TEST(Crypt, Base64Rfc4648Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Crypt::GetBase64String(plain), encoded);
        EXPECT_EQ(Crypt::GetBase64String(Bytes(plain.begin(), plain.end())), encoded);
        EXPECT_EQ(Crypt::Base64ToString(encoded), plain);
        EXPECT_EQ(Crypt::Base64ToByteArray(encoded), Bytes(plain.begin(), plain.end()));
    }
    // These 24 bits split into 62, 63, 62, 63, the two values whose characters are not letters or
    // digits. The next check shows that a line break inside the text is skipped.
    EXPECT_EQ(Crypt::GetBase64String(Bytes{0xFB, 0xFF, 0xBF}), "+/+/");
    EXPECT_EQ(Crypt::Base64ToByteArray("Zm9v\r\nYmFy"), (Bytes{'f', 'o', 'o', 'b', 'a', 'r'}));
}

TEST(Crypt, MalformedBase64Throws) {
    // In order: an incomplete group, data after padding, a foreign character, padding alone,
    // padding before the end, and three padding characters.
    for (const char* bad : {"Zm9", "Zm=v", "Zm9v!A==", "====", "Zg==Zg==", "Z==="}) {
        EXPECT_THROW(Crypt::Base64ToByteArray(bad), engine::Error) << bad;
    }
}

TEST(Crypt, AesMatchesTheStandardVectorWithPadding) {
    std::string key;
    // The first key byte is zero, so a plain string literal would end there; pushing bytes keeps
    // all 16.
    for (int i = 0; i < 16; ++i) key.push_back(static_cast<char>(i));
    const Bytes plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                         0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const Bytes expected = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7,
                            0x80, 0x70, 0xb4, 0xc5, 0x5a,  // the block
                            0x95, 0x4f, 0x64, 0xf2, 0xe4, 0xe8, 0x6e, 0x9e, 0xee, 0x82, 0xd2,
                            0x02, 0x16, 0x68, 0x48, 0x99};  // a whole block of padding
    EXPECT_EQ(Crypt::AesEncrypt(plain, key), expected);
    EXPECT_EQ(Crypt::AesDecrypt(expected, key), plain);
    // Padding is added even to empty input, which therefore fills one whole block.
    EXPECT_EQ(Crypt::AesEncrypt(Bytes{}, key)->size(), 16u);
}

TEST(Crypt, TextEncryptionRoundTripsForEveryKeyLength) {
    // Eleven characters are padded to 16 bytes, which is 24 in Base64. A fixed expectation works
    // because equal text and key give equal output.
    EXPECT_EQ(Crypt::EncryptStr("hello world", "0123456789abcdef"), "gWm+1O9JqIdFWcWyANqt5w==");
    const std::string text = "caf\xC3\xA9 {0} \xE4\xB8\xAD";
    // The three lengths AES allows: 128, 192 and 256 bits.
    for (const std::string& key : {std::string(16, 'k'), std::string(24, 'k'), std::string(32, 'k')}) {
        const auto encrypted = Crypt::EncryptStr(text, key);
        ASSERT_TRUE(encrypted.has_value());
        EXPECT_EQ(Crypt::DecryptStr(*encrypted, key), text);
    }
}

TEST(Crypt, AesFailuresLogAnErrorAndAnswerNothing) {
    engine::Debug::SetConsoleOutput(false);
    const std::string key = "0123456789abcdef";
    const std::string encrypted = *Crypt::EncryptStr("secret", key);
    struct Case {
        const char* name;
        // True when the call returned an empty optional.
        std::function<bool()> answersNothing;
        const char* logged;
    };
    const Case cases[] = {
        {"15-byte key", [] { return !Crypt::EncryptStr("x", "0123456789abcde"); }, "16, 24 or 32"},
        {"bad Base64", [&] { return !Crypt::DecryptStr("not base64!", key); }, "Base64"},
        {"wrong key", [&] { return !Crypt::DecryptStr(encrypted, "fedcba9876543210"); }, "AES"},
        {"not whole blocks", [&] { return !Crypt::AesDecrypt(Bytes(15, 1), key); }, "AES"},
        {"33-byte key", [] { return !Crypt::AesEncrypt(Bytes{1}, std::string(33, 'k')); }, "got 33"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count covers that call alone.
        engine::LogCapture log;
        EXPECT_TRUE(c.answersNothing()) << c.name;
        ASSERT_EQ(log.Count(engine::LogType::Error), 1u) << c.name;
        EXPECT_THAT(log.Entries()[0].message, ::testing::HasSubstr(c.logged)) << c.name;
    }
}
