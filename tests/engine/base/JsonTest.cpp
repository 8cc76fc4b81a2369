/*
 * Checks the limits that keep hostile or broken JSON manageable: a nesting bound of 256 levels,
 * errors that name the document, and short descriptions of values. Nested builds text of an exact
 * depth, and ErrorOf turns a failure into its message for comparison. The bound is tested on the
 * scanner itself, on both parse functions and through the manifest parser.
 */
#include "engine/base/Json.h"

#include <gmock/gmock.h>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/base/Error.h"

namespace {

// The default number adds no level of its own, while an object passed as inner adds one.
std::string Nested(int depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Catches engine::Error alone, so an exception of the JSON library that came through unwrapped
// would fail the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const engine::Error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(Json, DepthCountsArraysAndObjectsButNotBracketsInStrings) {
    struct Case {
        std::string text;
        int depth;  // the smallest bound it stays within
    };
    // In the fourth case the escaped quote keeps its string open, and the escaped backslash leaves
    // the next quote free to close its string. The outer array and [2] are then all that counts,
    // giving 2.
    const Case cases[] = {
        {"1", 0},
        {"[]", 1},
        {R"({"a": [{"b": {}}]})", 4},
        {R"(["[[[[", "\"[[[", "\\", [2]])", 2},
        {R"("{{{{{{")", 0},
        {"]]]][[", 2},  // unmatched closers do not lower the count below 0
        {Nested(256), 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_TRUE(engine::JsonDepthWithin(c.text, c.depth));
        if (c.depth > 0) {
            EXPECT_FALSE(engine::JsonDepthWithin(c.text, c.depth - 1));
        }
    }
}

TEST(Json, ParseTakesTheLimitAndRefusesDeeperOrBrokenTextNamingTheDocument) {
    EXPECT_EQ(engine::ParseJson(Nested(256), "doc").size(), 1u);
    // 255 arrays and the object make exactly 256 levels, the deepest allowed. In the later check,
    // 256 arrays around an empty object make 257.
    EXPECT_EQ(engine::ParseOrderedJson(Nested(255, R"({"a": 1})"), "doc").size(), 1u);
    EXPECT_EQ(ErrorOf([] { engine::ParseJson(Nested(100000), "sprite 'Assets/a.sprite'"); }),
              "sprite 'Assets/a.sprite': nested deeper than 256 levels");
    EXPECT_EQ(ErrorOf([] { engine::ParseOrderedJson(Nested(256, "{}"), "bundle map 'm'"); }),
              "bundle map 'm': nested deeper than 256 levels");

    EXPECT_THAT(ErrorOf([] { engine::ParseJson("{oops", "doc 'x'"); }), testing::StartsWith("doc 'x': not valid JSON ("));
    // The parser quotes the token it failed on: a huge broken string is not copied whole.
    const std::string longToken = "[\"" + std::string(1 << 20, 'a') + "\x01\"]";
    // The raw control character makes the string invalid only after a megabyte of letters, so the
    // token to quote is huge while the message must stay under 300 bytes.
    EXPECT_LT(ErrorOf([&] { engine::ParseJson(longToken, "doc"); }).size(), 300u);
}

TEST(Json, BriefNamesTheKindAndAShortPrefixOnly) {
    const nlohmann::json big = nlohmann::json::parse(Nested(200));
    EXPECT_EQ(engine::JsonBrief(big), "an array of 1 value");
    EXPECT_EQ(engine::JsonBrief(nlohmann::json{{"a", 1}, {"b", 2}}), "an object of 2 members");
    EXPECT_EQ(engine::JsonBrief(nlohmann::json(1e100)), "the number 1e+100");
    EXPECT_EQ(engine::JsonBrief(nlohmann::json(true)), "true");
    EXPECT_EQ(engine::JsonBrief(nlohmann::json()), "null");
    // The opening quote and 39 letters make 40 characters of the value before the dots.
    EXPECT_EQ(engine::JsonBrief(nlohmann::json(std::string(1000, 'x'))), "the string \"" + std::string(39, 'x') + "...");
}

TEST(Json, TheBuildManifestRefusesDeepNesting) {
    const std::string text = R"({"bundles": [{"name": "a", "hash": )" + Nested(100000) + "}]}";
    EXPECT_EQ(ErrorOf([&] { engine::AssetBundleManifest::Parse("Android", text); }),
              "manifest 'Android': nested deeper than 256 levels");
}
