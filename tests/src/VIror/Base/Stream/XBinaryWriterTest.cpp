/*
 * Checks the exact bytes a binary writer puts into a memory stream. A table gives, per value, a
 * write call, the bytes expected in each byte order and a read-back check; one parameterised test
 * runs each row through a writer and hands the produced bytes to a reader set to the same order.
 * The plain tests after it cover what a single value cannot show: several values in a row, the
 * string length limit, a writer without a stream and a closed one. Where a stream is used, the
 * test keeps its own shared pointer to it, so it can look at the bytes directly.
 */
#include "VIror/Base/Stream/XBinaryWriter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>

#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/XBinaryReader.h"

using VIror::MemoryStream, VIror::XBinaryReader;
using Bytes = std::vector<uint8_t>;

namespace {

// One row of the layout: what is written, the bytes it must give in each byte order, and a check
// that a reader of the same order reads the value back.
struct Layout {
    const char* name;
    // Called after the byte order has been set on the writer, so one row serves both orders.
    std::function<void(VIror::XBinaryWriter&)> write;
    std::function<void(XBinaryReader&)> readBack;
    Bytes bigEndian;
    Bytes littleEndian;
};

// Pairs a reader method with the value it must return. T is deduced from both arguments, so the
// expected value needs the method's exact return type; that is why rows spell out uint8_t{255} or
// int16_t{0x1234} instead of a plain int. Both are captured by value because the closure stays in
// the table long after this call has returned.
template <class T>
std::function<void(XBinaryReader&)> Expect(T (XBinaryReader::*read)(), T expected) {
    return [read, expected](XBinaryReader& r) {
        if constexpr (std::is_floating_point_v<T>) {
            const T got = (r.*read)();
            // NaN compares unequal to itself, so EXPECT_EQ could not pass here. This check accepts
            // any NaN; the exact bit pattern is held by the byte columns of the row.
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(got));
            } else {
                EXPECT_EQ(got, expected);
            }
        } else {
            EXPECT_EQ((r.*read)(), expected);
        }
    };
}

using W = VIror::XBinaryWriter;
// The four characters take 1 + 2 + 3 + 4 = 10 bytes, which is the count the StringOutsideAscii row
// expects: the prefix counts UTF-8 bytes, not characters. It must stay defined above the table,
// which copies it during start-up.
const std::string Mixed = "h\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // h, e-acute, a CJK ideograph, an emoji

// Byte order applies to numbers and to length prefixes, never to the content behind a prefix:
// "abc" is 0 3 a b c in big-endian and 3 0 a b c in little-endian. Strings carry a 16-bit count
// and byte arrays a 32-bit one, so an empty string still gives two bytes and an empty array four.
// Floating-point rows list the IEEE 754 pattern, for example 1.0f as 3F 80 00 00.
const Layout Layouts[] = {
    {"BoolTrue", [](W& w) { w.WriteBool(true); }, Expect(&XBinaryReader::ReadBool, true), {1}, {1}},
    {"BoolFalse", [](W& w) { w.WriteBool(false); }, Expect(&XBinaryReader::ReadBool, false), {0}, {0}},
    {"ByteMax", [](W& w) { w.WriteByte(255); }, Expect(&XBinaryReader::ReadByte, uint8_t{255}), {0xFF}, {0xFF}},
    {"SByteMin", [](W& w) { w.WriteSByte(-128); }, Expect(&XBinaryReader::ReadSByte, int8_t{-128}), {0x80}, {0x80}},
    {"SByteMinusOne", [](W& w) { w.WriteSByte(-1); }, Expect(&XBinaryReader::ReadSByte, int8_t{-1}), {0xFF}, {0xFF}},
    {"Short", [](W& w) { w.WriteShort(0x1234); }, Expect(&XBinaryReader::ReadShort, int16_t{0x1234}),
     {0x12, 0x34}, {0x34, 0x12}},
    {"ShortMin", [](W& w) { w.WriteShort(-32768); }, Expect(&XBinaryReader::ReadShort, int16_t{-32768}),
     {0x80, 0x00}, {0x00, 0x80}},
    {"UShortMax", [](W& w) { w.WriteUShort(65535); }, Expect(&XBinaryReader::ReadUShort, uint16_t{65535}),
     {0xFF, 0xFF}, {0xFF, 0xFF}},
    {"IntOne", [](W& w) { w.WriteInt(1); }, Expect(&XBinaryReader::ReadInt, 1), {0, 0, 0, 1}, {1, 0, 0, 0}},
    {"IntMin", [](W& w) { w.WriteInt(std::numeric_limits<int32_t>::min()); },
     Expect(&XBinaryReader::ReadInt, std::numeric_limits<int32_t>::min()), {0x80, 0, 0, 0}, {0, 0, 0, 0x80}},
    {"IntMinusTwo", [](W& w) { w.WriteInt(-2); }, Expect(&XBinaryReader::ReadInt, -2),
     {0xFF, 0xFF, 0xFF, 0xFE}, {0xFE, 0xFF, 0xFF, 0xFF}},
    {"UIntMax", [](W& w) { w.WriteUInt(0xFFFFFFFFu); }, Expect(&XBinaryReader::ReadUInt, 0xFFFFFFFFu),
     {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"UInt", [](W& w) { w.WriteUInt(0x01020304u); }, Expect(&XBinaryReader::ReadUInt, 0x01020304u),
     {1, 2, 3, 4}, {4, 3, 2, 1}},
    {"LongMin", [](W& w) { w.WriteLong(std::numeric_limits<int64_t>::min()); },
     Expect(&XBinaryReader::ReadLong, std::numeric_limits<int64_t>::min()), {0x80, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0x80}},
    {"LongMax", [](W& w) { w.WriteLong(std::numeric_limits<int64_t>::max()); },
     Expect(&XBinaryReader::ReadLong, std::numeric_limits<int64_t>::max()),
     {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {"ULong", [](W& w) { w.WriteUlong(0x0102030405060708ull); },
     Expect(&XBinaryReader::ReadULong, uint64_t{0x0102030405060708ull}), {1, 2, 3, 4, 5, 6, 7, 8},
     {8, 7, 6, 5, 4, 3, 2, 1}},
    {"ULongMax", [](W& w) { w.WriteUlong(~0ull); }, Expect(&XBinaryReader::ReadULong, ~uint64_t{0}),
     Bytes(8, 0xFF), Bytes(8, 0xFF)},
    {"FloatOne", [](W& w) { w.WriteFloat(1.0f); }, Expect(&XBinaryReader::ReadFloat, 1.0f),
     {0x3F, 0x80, 0, 0}, {0, 0, 0x80, 0x3F}},
    {"FloatMin", [](W& w) { w.WriteFloat(std::numeric_limits<float>::denorm_min()); },
     Expect(&XBinaryReader::ReadFloat, std::numeric_limits<float>::denorm_min()), {0, 0, 0, 1}, {1, 0, 0, 0}},
    {"FloatNaN", [](W& w) { w.WriteFloat(std::numeric_limits<float>::quiet_NaN()); },
     Expect(&XBinaryReader::ReadFloat, std::numeric_limits<float>::quiet_NaN()), {0x7F, 0xC0, 0, 0},
     {0, 0, 0xC0, 0x7F}},
    {"DoubleOne", [](W& w) { w.WriteDouble(1.0); }, Expect(&XBinaryReader::ReadDouble, 1.0),
     {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    {"DoubleNegativeMax", [](W& w) { w.WriteDouble(-std::numeric_limits<double>::max()); },
     Expect(&XBinaryReader::ReadDouble, -std::numeric_limits<double>::max()),
     {0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF}},
    {"StringAbc", [](W& w) { w.WriteString("abc"); }, Expect(&XBinaryReader::ReadString, std::string("abc")),
     {0, 3, 'a', 'b', 'c'}, {3, 0, 'a', 'b', 'c'}},
    {"StringEmpty", [](W& w) { w.WriteString(""); }, Expect(&XBinaryReader::ReadString, std::string()),
     {0, 0}, {0, 0}},
    {"StringOutsideAscii", [](W& w) { w.WriteString(Mixed); }, Expect(&XBinaryReader::ReadString, Mixed),
     {0, 10, 'h', 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80},
     {10, 0, 'h', 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80}},
    {"Bytes", [](W& w) { w.WriteBytes(Bytes{9, 8}); }, Expect(&XBinaryReader::ReadBytes, Bytes{9, 8}),
     {0, 0, 0, 2, 9, 8}, {2, 0, 0, 0, 9, 8}},
    {"BytesEmpty", [](W& w) { w.WriteBytes(Bytes{}); }, Expect(&XBinaryReader::ReadBytes, Bytes{}),
     {0, 0, 0, 0}, {0, 0, 0, 0}},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as Layout. Without it a failing row would be printed as a raw dump of the object.
void PrintTo(const Layout& row, std::ostream* os) { *os << row.name; }

// Holds no state; it only ties the row type to the parameterised test.
class XBinaryWriterLayout : public ::testing::TestWithParam<Layout> {};

// Uses a fresh stream per call, so the result holds the bytes of this one row. They are taken
// while the writer is still alive and not closed, which means a write must reach the stream at
// once.
Bytes Written(const Layout& row, bool littleEndian) {
    auto stream = std::make_shared<MemoryStream>();
    VIror::XBinaryWriter writer(stream);
    writer.SetLittleEndian(littleEndian);
    row.write(writer);
    return stream->ToArray();
}

}  // namespace

// The reader gets the bytes really written, not the expected ones, so the round trip is judged
// separately from the layout.
TEST_P(XBinaryWriterLayout, WritesTheLayoutAndReadsItBack) {
    const Layout& row = GetParam();
    for (const bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        const Bytes bytes = Written(row, little);
        EXPECT_EQ(bytes, little ? row.littleEndian : row.bigEndian);
        XBinaryReader reader(bytes);
        reader.SetLittleEndian(little);
        row.readBack(reader);
        // After the value has been read the reader must be at the end. Had the read taken fewer
        // bytes than the write produced, this extra byte would be returned instead of throwing.
        EXPECT_THROW(reader.ReadByte(), VIror::EndOfStreamError) << "the value used more bytes than written";
    }
}

// The row name becomes the test name suffix, so names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(XBinaryWriter, XBinaryWriterLayout, ::testing::ValuesIn(Layouts),
                         [](const auto& param) { return std::string(param.param.name); });

// No byte order is set here, so the expected bytes also pin big-endian as the default of writer
// and reader. The sizes are 1 + 4 + (2 + 1) + 2 = 10 bytes with no gaps.
TEST(XBinaryWriter, ValuesFollowEachOtherWithoutPadding) {
    auto stream = std::make_shared<MemoryStream>();
    VIror::XBinaryWriter writer(stream);
    writer.WriteByte(7);
    writer.WriteInt(1);
    writer.WriteString("a");
    writer.WriteShort(-1);
    EXPECT_EQ(stream->ToArray(), (Bytes{7, 0, 0, 0, 1, 0, 1, 'a', 0xFF, 0xFF}));

    XBinaryReader reader(stream->ToArray());
    EXPECT_EQ(reader.ReadByte(), 7);
    EXPECT_EQ(reader.ReadInt(), 1);
    EXPECT_EQ(reader.ReadString(), "a");
    EXPECT_EQ(reader.ReadShort(), -1);
}

TEST(XBinaryWriter, StringOfTheLargestCountIsWrittenAndALongerOneRefusedBeforeAnyByte) {
    auto stream = std::make_shared<MemoryStream>();
    VIror::XBinaryWriter writer(stream);
    // 65535 is the highest value a 16-bit count can hold; both prefix bytes are then FF.
    writer.WriteString(std::string(65535, 'x'));
    EXPECT_EQ(stream->GetLength(), 2u + 65535u);
    EXPECT_EQ(stream->Data()[0], 0xFF);
    EXPECT_EQ(stream->Data()[1], 0xFF);

    // 21,846 three-byte characters: 65,538 UTF-8 bytes, so the count cannot hold it.
    std::string tooLong;
    for (int i = 0; i < 21846; ++i) tooLong += "\xE4\xB8\xAD";
    // Written as try and catch rather than EXPECT_THROW because the message is checked too: it has
    // to name the limit.
    try {
        writer.WriteString(tooLong);
        FAIL() << "a text over 65535 bytes was accepted";
    } catch (const engine::Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("65535"));
    }
    // The length must be checked before the count goes out, otherwise two stray bytes would shift
    // whatever is written next.
    EXPECT_EQ(stream->GetLength(), 2u + 65535u) << "nothing is written for a refused text";
}

// A default-constructed writer has no stream; its writes return normally and do not create one.
TEST(XBinaryWriter, WithoutAStreamDiscardsEveryWrite) {
    VIror::XBinaryWriter writer;
    writer.WriteInt(5);
    writer.WriteString("abc");
    writer.WriteBytes(Bytes(100, 1));
    EXPECT_EQ(writer.GetStream(), nullptr);
}

TEST(XBinaryWriter, ClosedWriterRefusesWrites) {
    auto stream = std::make_shared<MemoryStream>();
    VIror::XBinaryWriter writer(stream);
    // Closing the writer also closes the stream it shares. From then on a write throws, unlike on
    // a writer that never had a stream, where it is dropped silently.
    writer.Close();
    EXPECT_TRUE(stream->IsClosed());
    EXPECT_THROW(writer.WriteInt(1), engine::Error);
}
