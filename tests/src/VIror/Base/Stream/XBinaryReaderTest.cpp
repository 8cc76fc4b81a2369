/*
 * Feeds XBinaryReader hand-built big-endian bytes and checks the values, the error types and the
 * behaviour after Close. Strings carry a two-byte length and byte arrays a four-byte signed one,
 * both counted in bytes. Several cases run over a MemoryStream or a plain byte list and again over
 * TrickleStream, which offers no length, so an oversized count must be caught both against a known
 * remainder and by running out of data.
 */
#include "VIror/Base/Stream/XBinaryReader.h"

#include <gmock/gmock.h>

#include "VIror/Base/Stream/MemoryStream.h"

using VIror::EndOfStreamError, VIror::MemoryStream;
using Bytes = std::vector<uint8_t>;

namespace {

// A stream that hands out at most one byte per Read and counts what it gave: it shows that reads
// loop over short stream reads and never assume a whole value arrives at once.
class TrickleStream : public VIror::Stream {
public:
    explicit TrickleStream(Bytes bytes) : m_bytes(std::move(bytes)) {}
    size_t Read(uint8_t* dst, size_t count) override {
        // Zero is the end-of-data answer, given again on every later call; it is what ends a
        // reader's loop when a count promises too much.
        if (count == 0 || m_at >= m_bytes.size()) return 0;
        *dst = m_bytes[m_at++];
        return 1;
    }
    void Write(const uint8_t*, size_t) override {}
    void Close() override {}

private:
    Bytes m_bytes;
    size_t m_at = 0;
};

}  // namespace

TEST(XBinaryReader, ReadBoolTakesAnyNonZeroByteAsTrue) {
    VIror::XBinaryReader reader(Bytes{2, 0, 0x80});
    EXPECT_TRUE(reader.ReadBool());
    EXPECT_FALSE(reader.ReadBool());
    EXPECT_TRUE(reader.ReadBool());
}

TEST(XBinaryReader, FixedSizeReadPastTheEndFails) {
    struct Case {
        const char* name;
        Bytes bytes;
        void (*read)(VIror::XBinaryReader&);
    };
    // Each row is cut short inside a fixed-size part, such as seven bytes for a double's eight;
    // the string and bytes rows fail in the count itself, before their payload.
    const Case cases[] = {
        {"byte from nothing", {}, [](VIror::XBinaryReader& r) { r.ReadByte(); }},
        {"short from 1", {1}, [](VIror::XBinaryReader& r) { r.ReadShort(); }},
        {"int from 3", {1, 2, 3}, [](VIror::XBinaryReader& r) { r.ReadInt(); }},
        {"double from 7", Bytes(7, 0), [](VIror::XBinaryReader& r) { r.ReadDouble(); }},
        {"string count from 1", {0}, [](VIror::XBinaryReader& r) { r.ReadString(); }},
        {"bytes count from 3", {0, 0, 0}, [](VIror::XBinaryReader& r) { r.ReadBytes(); }},
    };
    for (const Case& c : cases) {
        VIror::XBinaryReader reader(c.bytes);
        EXPECT_THROW(c.read(reader), EndOfStreamError) << c.name;
    }
}

TEST(XBinaryReader, CountLargerThanWhatIsLeftFailsWithoutAllocatingIt) {
    // Counts that announce far more than the stream holds: 2 GB for bytes, 65,535 for text.
    const Bytes hugeBytes = {0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    const Bytes longText = {0xFF, 0xFF, 'a', 'b'};
    {
        VIror::XBinaryReader reader(hugeBytes);
        EXPECT_THROW(reader.ReadBytes(), EndOfStreamError);
    }
    {
        VIror::XBinaryReader reader(longText);
        EXPECT_THROW(reader.ReadString(), EndOfStreamError);
    }
    // The same through a stream that cannot tell its length (ASan reports a 2 GB allocation).
    {
        VIror::XBinaryReader reader(std::make_shared<TrickleStream>(hugeBytes));
        EXPECT_THROW(reader.ReadBytes(), EndOfStreamError);
    }
    {
        VIror::XBinaryReader reader(std::make_shared<TrickleStream>(longText));
        EXPECT_THROW(reader.ReadString(), EndOfStreamError);
    }
}

TEST(XBinaryReader, NegativeByteCountIsAnError) {
    // 0xFFFFFFFB is -5 as a signed 32-bit count.
    VIror::XBinaryReader reader(Bytes{0xFF, 0xFF, 0xFF, 0xFB, 1});
    try {
        reader.ReadBytes();
        FAIL();
    } catch (const EndOfStreamError&) {
        FAIL() << "a negative count is not the end of the stream";
    } catch (const engine::Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("negative count -5"));
    }
}

TEST(XBinaryReader, ReadsValuesDeliveredInPieces) {
    // 0,0,1,0 is 256; 0,2 announces "hi"; the last four bytes announce one more byte that never
    // comes, so ReadBytes throws.
    VIror::XBinaryReader reader(std::make_shared<TrickleStream>(Bytes{0, 0, 1, 0, 0, 2, 'h', 'i', 0, 0, 0, 1}));
    EXPECT_EQ(reader.ReadInt(), 256);
    EXPECT_EQ(reader.ReadString(), "hi");
    EXPECT_THROW(reader.ReadBytes(), EndOfStreamError);
}

TEST(XBinaryReader, LargeByteArrayThroughAStreamOfUnknownLength) {
    Bytes bytes = {0, 2, 0, 0};  // 131,072 bytes: more than one read chunk
    for (int i = 0; i < 131072; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
    for (const bool knownLength : {true, false}) {
        std::shared_ptr<VIror::Stream> stream;
        if (knownLength) {
            stream = std::make_shared<MemoryStream>(bytes);
        } else {
            stream = std::make_shared<TrickleStream>(bytes);
        }
        VIror::XBinaryReader reader(stream);
        const Bytes got = reader.ReadBytes();
        ASSERT_EQ(got.size(), 131072u);
        // The first four bytes are the count, not payload.
        EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 4));
    }
}

TEST(XBinaryReader, InvalidUtf8BecomesReplacementCharacters) {
    // The count 4 is in bytes: 0xFF can never start a sequence and 0xC3 lacks its continuation
    // byte because b follows, so each becomes one U+FFFD.
    VIror::XBinaryReader reader(Bytes{0, 4, 'a', 0xFF, 0xC3, 'b'});
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // last escape.
    EXPECT_EQ(reader.ReadString(), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

TEST(XBinaryReader, ClosedReaderRefusesReads) {
    auto stream = std::make_shared<MemoryStream>(Bytes{1, 2, 3, 4});
    VIror::XBinaryReader reader(stream);
    reader.Close();
    EXPECT_THROW(reader.ReadByte(), engine::Error);
    // Zero bytes need no data, so this throw can come only from the closed state.
    EXPECT_THROW(reader.ReadBytes(0), engine::Error);
}
