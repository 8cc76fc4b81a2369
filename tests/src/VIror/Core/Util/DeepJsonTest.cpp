// Outside JSON read by the system and the bundle builder: nesting beyond the limit is refused with
// one error naming the document, before anything walks the value.
#include <gmock/gmock.h>

#include "VIror/Core/AssetManager/ResManifestFile.h"
#include "VIror/Core/Util/JsonConfig.h"
#include "common/EngineFixture.h"
#include "engine/base/Error.h"
#include "tools/lib/BundleMap.h"

namespace {

// 100000 opening brackets and as many closing ones: well-formed JSON, so depth is the only reason
// to refuse it.
std::string Deep() { return std::string(100000, '[') + std::string(100000, ']'); }

}  // namespace

class DeepJson : public testing_support::EngineTest {};

TEST_F(DeepJson, EveryReaderRefusesNestingBeyondTheLimit) {
    // One reader with a document in the shape it expects, the deep part placed inside, and the
    // exact error text.
    struct Case {
        const char* reader;
        std::function<void(const std::string&)> read;
        std::string text;
        const char* error;
    };
    // Declared before the table because the first case's lambda holds a reference to it.
    VIror::JsonConfig config;
    const Case cases[] = {
        {"JsonConfig", [&](const std::string& t) { config.LoadJson(t); }, R"({"k": )" + Deep() + "}",
         "JsonConfig: nested deeper than 256 levels"},
        {"resource manifest", [](const std::string& t) { VIror::ResManifestFile::Parse(t); },
         R"({"ui/main": ["a", )" + Deep() + "]}", "resource manifest: nested deeper than 256 levels"},
        {"bundle map", [](const std::string& t) { engine::tools::BundleMap::Parse(t, "bundles.json"); },
         R"({"platforms": )" + Deep() + "}", "bundle map 'bundles.json': nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        try {
            c.read(c.text);
            // Records the failure without leaving the test, so the remaining readers still run.
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST_F(DeepJson, ConfigErrorsDescribeAValueInsteadOfPrintingIt) {
    VIror::JsonConfig config;
    // The object plus 200 arrays makes 201 levels, below the limit of 256, so loading succeeds.
    config.LoadJson(R"({"k": )" + std::string(200, '[') + std::string(200, ']') + "}");
    try {
        // The default covers a missing number, not a value of the wrong type, which throws. The
        // outermost array holds one element, hence "1 value".
        config.GetIntConfigDef("k", 0);
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "JsonConfig: 'k' is not a number (it is an array of 1 value)");
    }
    // 200 opening and 200 closing brackets give 400 characters.
    EXPECT_EQ(config.GetStringConfigDef("k", "").size(), 400u);  // the value's text, bounded by the limit
}
