/*
 * Pins the composite format syntax and the calls built on it. FormatComposite is first checked
 * alone against a table and a list of malformed formats; the log calls are then read back through
 * a LogCapture, and Throw and Assert through the exception they raise. The enable switch is
 * static, so it outlives a test unless it is reset.
 */
#include "VIror/Base/Log/XDebug.h"

#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "engine/core/LogCapture.h"

using engine::LogCapture, engine::LogType, VIror::FormatArg, VIror::FormatComposite, VIror::FormatError;

namespace {

class XDebug : public testing_support::EngineTest {
protected:
    void TearDown() override {
        // One test turns logging off; without this, later tests would capture no entries.
        VIror::XDebug::Init(true);
        EngineTest::TearDown();
    }
};

struct FormatCase {
    const char* name;
    const char* format;
    const char* expected;
};
// The indices refer to the args array of the test below, so inserting an argument there shifts the
// rows. In "{8,5:D2}" the value -7 first becomes "-07", as D2 counts digits without the sign, and
// is then padded to width 5 with two spaces.
const FormatCase FormatCases[] = {
    {"Plain", "a {0} b", "a 5 b"},
    {"Reordered", "{1}-{0}-{1}", "x-5-x"},
    {"EscapedBraces", "{{{0}}}", "{5}"},
    {"RightAligned", "[{0,4}]", "[   5]"},
    {"LeftAligned", "[{1,-3}]", "[x  ]"},
    {"FixedPoint", "{2:F2}", "2.50"},
    {"ZeroPadded", "{0:D3}", "005"},
    {"Hex", "{3:X}", "FF"},
    {"Grouped", "{4:N0}", "1,234,567"},
    {"FloatShortest", "{5}", "0.1"},
    {"BoolAndEmpty", "{6}|{7}|", "True||"},
    {"NegativeAlignedNumber", "{8,5:D2}", "  -07"},
};

}  // namespace

TEST_F(XDebug, FormatsTheCompositeSyntax) {
    // 0.1f must print as a float; widened to double it would show extra digits. The nullptr
    // formats as empty text.
    const FormatArg args[] = {5, "x", 2.5, 255, 1234567, 0.1f, true, nullptr, -7};
    for (const FormatCase& c : FormatCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatComposite(c.format, args), c.expected);
    }
}

TEST_F(XDebug, MalformedFormatsThrowFormatError) {
    const FormatArg one[] = {1};
    // With a single argument, index 0 is the last valid one, so "{1}" is malformed here.
    for (const char* bad : {"{", "}", "a { b", "{0", "{x}", "{1}", "{0,}", "{0:{}", "path/{name}"}) {
        EXPECT_THROW(FormatComposite(bad, one), FormatError) << bad;
    }
}

TEST_F(XDebug, LogsFormattedTextAtEachLevel) {
    LogCapture capture;
    VIror::XDebug::Log("a {0} b", 5);
    VIror::XDebug::LogWarning("w {0}", "x");
    VIror::XDebug::LogError("e {0:F1}", 1.25);
    VIror::XDebug::LogAssert("ignored {0}", 1);
    // Four calls but three entries, because LogAssert writes nothing.
    ASSERT_EQ(capture.Entries().size(), 3u);
    EXPECT_EQ(capture.Entries()[0].type, LogType::Log);
    EXPECT_EQ(capture.Entries()[0].message, "a 5 b");
    EXPECT_EQ(capture.Entries()[1].type, LogType::Warning);
    EXPECT_EQ(capture.Entries()[1].message, "w x");
    EXPECT_EQ(capture.Entries()[2].type, LogType::Error);
    // 1.25 is exact in binary and so a true tie; the result shows that it is not rounded up to
    // 1.3.
    EXPECT_EQ(capture.Entries()[2].message, "e 1.2");
}

TEST_F(XDebug, ReadyMadeTextWithBracesFailsUnlessPassedAsArgument) {
    LogCapture capture;
    const std::string path = "/data/{odd}/file.txt";
    // A lone string is still parsed as a format, and "odd" is no index. The throw comes before
    // anything is logged.
    EXPECT_THROW(VIror::XDebug::LogError(path), FormatError);
    EXPECT_EQ(capture.Entries().size(), 0u);
    // Inserted arguments are not parsed again, so the braces survive.
    VIror::XDebug::LogError("{0}", path);
    EXPECT_TRUE(capture.Contains(path));
}

TEST_F(XDebug, DisabledLoggingWritesNothingButThrowAndAssertStillThrow) {
    LogCapture capture;
    VIror::XDebug::Init(false);
    EXPECT_FALSE(VIror::XDebug::GetEnableLog());
    VIror::XDebug::Log("a");
    VIror::XDebug::LogWarning("b");
    VIror::XDebug::LogError("c {0}", 1);
    EXPECT_EQ(capture.Entries().size(), 0u);
    EXPECT_THROW(VIror::XDebug::Throw("t"), std::runtime_error);
    EXPECT_THROW(VIror::XDebug::Assert(false, "f"), std::runtime_error);
}

TEST_F(XDebug, ThrowAndAssertCarryTheFormattedText) {
    try {
        VIror::XDebug::Throw("bad {0} of {1}", "arg", 3);
        // Reached only if Throw returns; without it a call that throws nothing would pass
        // unnoticed.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bad arg of 3");
    }
    try {
        // A null message falls back to the default text.
        VIror::XDebug::Assert(false, nullptr);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), VIror::XDebug::DefaultAssertMessage);
    }
    // A true assertion never formats: a bad format is not noticed.
    EXPECT_NO_THROW(VIror::XDebug::Assert(true, "{oops"));
    EXPECT_THROW(VIror::XDebug::Assert(false, "{oops"), FormatError);
}
