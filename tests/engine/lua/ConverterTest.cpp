// Value conversions at the boundary: numbers, strings, bytes, lists, values, `object`, out and ref.
#include "engine/lua/Convert.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "BridgeFixture.h"
#include "Samples.h"
#include "engine/core/GameObject.h"

using ::testing::HasSubstr;

// Each test starts with a fresh counter built from 10 and published to Lua as the global c. The
// fixture keeps its own shared_ptr to the same object, so a test can run a script and then look at
// the result from the C++ side.
class Converter : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        counter = std::make_shared<samples::Counter>(10);
        env.SetGlobal("c", counter);
    }
    std::shared_ptr<samples::Counter> counter;
};

// One row of the table below. The name becomes the suffix of the generated test, so it must be
// unique and made of letters, digits or underscores.
struct NumberCase {
    const char* name;
    const char* chunk;
    const char* error;  // "" when it converts
};
// Every row gets its own counter holding 10, which is why Add(2.0) must give 12. The rows sit on
// the edges: 255 fits a byte and 256 does not. 2^40 and 1e300 are both floats in Lua. The first is
// integral but too wide for int, the second does not even fit a 64-bit integer, and both must be
// reported as a range problem.
const NumberCase NumberCases[] = {
    {"IntegralFloatForInt", "assert(c:Add(2.0) == 12)", ""},
    {"FractionForInt", "c:Add(2.5)", "number has no integer representation"},
    {"StringForInt", "c:Add('2')", "number expected, got string"},
    {"NilForInt", "c:Add(nil)", "number expected, got nil"},
    {"ByteInRange", "assert(c:ToByte(255) == 255)", ""},
    {"ByteTooLarge", "c:ToByte(256)", "value 256 out of range for byte"},
    {"ByteNegative", "c:ToByte(-1)", "value -1 out of range for byte"},
    {"ShortTooSmall", "c:ToShort(-40000)", "out of range for short"},
    {"IntTooLarge", "c:Add(2^40)", "out of range for int"},
    {"HugeFloat", "c:Add(1e300)", "out of range for int"},
    {"EnumFromInteger", "c.mode = 7 assert(c.mode == samples.Mode.Auto)", ""},
};
class NumberConversion : public Converter, public ::testing::WithParamInterface<NumberCase> {};
TEST_P(NumberConversion, ConvertsOrNamesTheProblem) {
    const std::string error = ErrorOf(GetParam().chunk);
    // The first character tells the two kinds of row apart. Success needs its own exact
    // comparison, because HasSubstr("") would match every error message.
    if (*GetParam().error) EXPECT_THAT(error, HasSubstr(GetParam().error));
    else EXPECT_EQ(error, "");
}
INSTANTIATE_TEST_SUITE_P(Converter, NumberConversion, ::testing::ValuesIn(NumberCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The return value comes first and the out value follows it. With the counter at 10, dividing by 3
// gives true and 3. Dividing by zero is reported through the false result with an out value of 0,
// not through a Lua error.
TEST_F(Converter, OutAndRefParametersComeBackAsExtraResults) {
    Run(R"lua(
        local ok, q = c:TryDivide(3)
        assert(ok == true and q == 3)
        ok, q = c:TryDivide(0)
        assert(ok == false and q == 0)
        assert(c:Twice(21) == 42)
    )lua");
}

// Range(3) yields 0, 10, 20. After Add(30) the last valid index is 3, so 4 is the first one
// refused. A numeric key is always treated as an index, while the string "1" is looked up as a
// member name and is not turned into a number.
TEST_F(Converter, ListsAreZeroBasedUserdataAndVectorsAreCopied) {
    Run(R"lua(
        local r = c:Range(3)
        assert(r.Count == 3 and #r == 3 and r[0] == 0 and r[2] == 20)
        assert(c:Join({"a", "b"}) == "a;b;")
        r:Add(30)
        assert(r[3] == 30)
        local ok, e = pcall(function() return r[4] end)
        assert(not ok and e:find("index 4 out of range"), e)
        assert(r[1.0] == 10)                    -- an integral float is an index too
        ok, e = pcall(function() return r[-1] end)
        assert(not ok and e:find("index -1 out of range", 1, true), e)
        ok, e = pcall(function() return r[0.5] end)
        assert(not ok and e:find("no integer representation"), e)
        ok, e = pcall(function() return r["1"] end)
        assert(not ok and e:find("no member '1'"), e)
        local s = c.shared                      -- a shared list: changes reach C++
        s[0] = 100
        s:Add(4)
        local v = engine.Vector3(1, 2, 3)
        local w = c:Scaled(v)
        w.x = 0                                 -- a copy: v is untouched
        assert(v.x == 1 and w.y == 20)
    )lua");
    // Reading the vector through the C++ object shows that the script changed the original and not
    // a copy: element 0 was overwritten and 4 was appended.
    EXPECT_EQ(*counter->shared, (std::vector<int>{100, 2, 3, 4}));
    // The position in the message counts from 1, as the Lua table does, although lists that come
    // from C++ are indexed from 0. The number 5 is not silently turned into a string.
    EXPECT_THAT(ErrorOf("c:Join({'a', 5})"), HasSubstr("element 2: string expected, got number"));
}

// Bytes returns its input with one added to each byte, so "abc" gives "bcd". For the shared buffer
// 7, 65, 7 that means 8, 66, 8, and 66 is the letter B, hence the expected "\8B\8".
TEST_F(Converter, ByteArraysTravelAsStringsOrSharedBuffers) {
    Run(R"lua(
        assert(c:Bytes("abc") == "bcd")
        assert(c:Bytes("a\0b") == "b\1c")       -- embedded zeros survive
        local b = c.buffer
        assert(b.Count == 3 and b[0] == 7)
        b[1] = 65
        assert(c:Bytes(b) == "\8B\8")          -- a shared buffer is accepted where bytes are
        c.buffer = "xyz"                        -- and a string where a shared buffer is
        assert(c.buffer:ToString() == "xyz")
    )lua");
    EXPECT_EQ(*counter->buffer, (std::vector<std::uint8_t>{'x', 'y', 'z'}));
}

// Tables and game objects must come back as the identical reference, which rawequal checks without
// calling any metamethod. Numbers keep their Lua subtype, so 3 returns as an integer. The vector
// is assigned last because the C++ checks after the script look at whatever was stored most
// recently.
TEST_F(Converter, ObjectParametersCarryAnyValue) {
    auto* go = engine::GameObject::Create("kept");
    env.SetGlobal("go", go);
    Run(R"lua(
        local t = {}
        c.stored = t     assert(rawequal(c.stored, t))
        c.stored = go    assert(rawequal(c.stored, go))
        c.stored = 3     assert(math.type(c.stored) == "integer")
        c.stored = 2.5   assert(c.stored == 2.5)
        c.stored = "s"   assert(c.stored == "s")
        c.stored = nil   assert(c.stored == nil)
        c.stored = engine.Vector3(1, 2, 3) assert(c.stored.z == 3)
    )lua");
    ASSERT_TRUE(counter->stored.has_value());
    // any_cast throws unless the held type matches exactly, so this also proves that C++ receives
    // a real Vector3 and not a handle to a Lua value. The assertion before it rules out an empty
    // any.
    EXPECT_EQ(std::any_cast<engine::Vector3>(counter->stored).z, 3);
}

TEST_F(Converter, MembersAreSetAndReadByNameFromJson) {
    auto* go = engine::GameObject::Create("p");
    auto* probe = go->AddComponent<samples::Probe>();
    // The class description is looked up from the static type and passed along with the object.
    // Members are then found in it by name.
    const auto* cls = engine::lua::ClassOf<samples::Probe>();
    engine::lua::SetMember(cls, probe, "speed", nlohmann::json(3));
    engine::lua::SetMember(cls, probe, "label", nlohmann::json("door"));
    // z is left out on purpose and must end up as 0, which is also the value it had before.
    engine::lua::SetMember(cls, probe, "offset", nlohmann::json::parse(R"({"x": 1, "y": 2})"));
    engine::lua::SetMember(cls, probe, "mode", nlohmann::json(1));
    engine::lua::SetMember(cls, probe, "enabled", nlohmann::json(false));  // a base class's property
    EXPECT_EQ(probe->speed, 3.0f);
    EXPECT_EQ(probe->label, "door");
    EXPECT_EQ(probe->offset, engine::Vector3(1, 2, 0));
    EXPECT_EQ(probe->mode, samples::Mode::On);
    EXPECT_FALSE(probe->IsEnabled());
    // Reading back writes out all three components, including the z that was not given. The
    // library compares integers and floats by value, so this does not pin down the number type.
    EXPECT_EQ(engine::lua::GetMember(cls, probe, "offset"), nlohmann::json::parse(R"({"x":1.0,"y":2.0,"z":0.0})"));
    // Three separate reasons for refusal: a value of the wrong kind, a name the class does not
    // have, and a fraction for an integer member.
    EXPECT_THROW(engine::lua::SetMember(cls, probe, "speed", nlohmann::json("fast")), engine::Error);
    EXPECT_THROW(engine::lua::SetMember(cls, probe, "missing", nlohmann::json(1)), engine::Error);
    EXPECT_THROW(engine::lua::SetMember(cls, probe, "hits", nlohmann::json(1.5)), engine::Error);
}

// A document-only member is the documents' alone: they set and read it, scripts cannot reach it.
TEST_F(Converter, DocumentOnlyMembersAreHiddenFromScripts) {
    auto* probe = engine::GameObject::Create("p")->AddComponent<samples::Probe>();
    const auto* cls = engine::lua::ClassOf<samples::Probe>();
    // Both calls go through the C++ entry points that documents use, and they must work before the
    // script part can show that the same name is closed to Lua.
    engine::lua::SetMember(cls, probe, "_secret", nlohmann::json(7));
    EXPECT_EQ(probe->_secret, 7);
    EXPECT_EQ(engine::lua::GetMember(cls, probe, "_secret"), nlohmann::json(7));
    env.SetGlobal("probe", probe);
    Run(R"lua(
        assert(not pcall(function() return probe._secret end))
        local ok, err = pcall(function() probe._secret = 1 end)
        assert(not ok and err:find("no member '_secret'", 1, true), err)
    )lua");
    // The refused script write must leave the 7 that was set from C++.
    EXPECT_EQ(probe->_secret, 7);
}

// Documents are outside input: a value of the wrong kind is refused with the expected kind, the
// actual kind and at most a short prefix of it, whatever its size or depth, and nothing changes.
TEST_F(Converter, DocumentValuesOfTheWrongKindAreDescribedBriefly) {
    auto* probe = engine::GameObject::Create("p")->AddComponent<samples::Probe>();
    const auto* cls = engine::lua::ClassOf<samples::Probe>();
    const std::string longText(5000, 'x');
    // 100,000 nested arrays: nlohmann's parser and destructor are iterative; rendering it is not.
    const std::string deep = std::string(100000, '[') + "1" + std::string(100000, ']');
    // Here error is a prefix, not a substring: the message has to begin with the class and member
    // name.
    struct Case {
        const char* member;
        nlohmann::json value;
        const char* error;
    };
    // 4294967296 is 2^32, a whole number that is still too large for a 32-bit int. In the last row
    // the bad value sits inside x, yet the message names only the member offset.
    const Case cases[] = {
        {"hits", nlohmann::json::parse(deep), "Probe.hits: integer expected, got an array of 1 value"},
        {"hits", nlohmann::json(1.5), "Probe.hits: int expected, got the number 1.5"},
        {"hits", nlohmann::json(4294967296.0), "Probe.hits: int expected, got the number"},
        {"speed", nlohmann::json("fast"), "Probe.speed: number expected, got the string \"fast\""},
        {"speed", nlohmann::json(longText), "Probe.speed: number expected, got the string \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"label", nlohmann::json::parse(R"({"a": [1, 2], "b": 3})"), "Probe.label: string expected, got an object of 2 members"},
        {"offset", nlohmann::json(true), "Probe.offset: Vector3 (object or array) expected, got true"},
        {"offset", nlohmann::json::parse(R"({"x": [[[0]]]})"), "Probe.offset: number expected, got an array of 1 value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // EXPECT_THROW would hide the message, so the exception is caught by hand. An accepted
        // value is recorded as a failure and the loop carries on with the remaining cases.
        try {
            engine::lua::SetMember(cls, probe, c.member, c.value);
            ADD_FAILURE() << "accepted";
        } catch (const engine::Error& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith(c.error));
            // This bound is what holds the 5000-character text and the deeply nested array to a
            // short excerpt.
            EXPECT_LT(std::string(e.what()).size(), 120u);
        }
    }
    // The members must still have the values a new probe starts with, even after the vector whose
    // conversion failed partway.
    EXPECT_EQ(probe->hits, 0);
    EXPECT_EQ(probe->speed, 1.5f);
    EXPECT_EQ(probe->label, "probe");
    EXPECT_EQ(probe->offset, engine::Vector3(0, 0, 0));
}
