/*
 * Checks the table that InitUIElemList builds from a panel's children, keyed by an optional prefix
 * plus the child's name. SetUp fills the panel, registers the helper in the current VM and hands
 * the panel to Lua as a global, in that order before each test. The tests then run Lua chunks and
 * read the outcome back as strings or globals.
 */
#include "LuaFixture.h"
#include "VIror/Lua/LuaHelper.h"
#include "engine/ui/Container.h"

class LuaHelper : public LuaHostTest {
protected:
    engine::ui::Container panel{"panel"};
    void SetUp() override {
        LuaHostTest::SetUp();
        for (const char* name : {"n3", "title", "node", "n12345", "", "title2"}) panel.Add<engine::ui::Element>(name);
        VIror::LuaHelper::Register(Env()->GetState());
        Env()->SetGlobal("panel", &panel);
    }
    // The keys of the table InitUIElemList answers, sorted, with the name of each child.
    std::string Keys(const std::string& call) {
        // pairs walks a table in no fixed order, so the entries are sorted before they are joined
        // and compared.
        return Env()->Eval<std::string>(R"(
            local t = )" + call + R"(
            local keys = {}
            for k, v in pairs(t) do keys[#keys + 1] = k .. '=' .. v.name end
            table.sort(keys)
            return table.concat(keys, ' ')
        )");
    }
};

TEST_F(LuaHelper, KeysDirectChildrenByNameWithoutAutomaticNames) {
    // n3, node and the unnamed child are left out while n12345 stays, so a leading n alone does
    // not exclude a name. title2 comes before title because the sorted strings include the equals
    // sign, and '2' sorts before '='.
    EXPECT_EQ(Keys("VIror.LuaHelper.InitUIElemList(panel, 'btn_')"),
              "btn_n12345=n12345 btn_title2=title2 btn_title=title");
    EXPECT_EQ(Keys("VIror.LuaHelper.InitUIElemList(panel, '')"), "n12345=n12345 title2=title2 title=title");
    EXPECT_EQ(Keys("VIror.LuaHelper.InitUIElemList(panel)"), "n12345=n12345 title2=title2 title=title");
}

TEST_F(LuaHelper, ALaterChildOfTheSameNameWins) {
    // This title has one child, so numChildren == 1 tells it from the plain Element of that name
    // added in SetUp.
    auto* inner = panel.Add<engine::ui::Container>("title");
    inner->Add<engine::ui::Element>("deep");  // grandchildren are not walked
    Env()->DoString("t = VIror.LuaHelper.InitUIElemList(panel) isLater = t.title.numChildren == 1 deep = t.deep");
    EXPECT_TRUE(Env()->GetGlobal<bool>("isLater"));
    EXPECT_TRUE(Env()->GetGlobal<engine::lua::LuaValue>("deep").IsNil());
}

TEST_F(LuaHelper, RefusesWhatIsNotAComponent) {
    Env()->DoString("ok, err = pcall(VIror.LuaHelper.InitUIElemList, 42) ok2, err2 = pcall(VIror.LuaHelper.InitUIElemList, panel, {})");
    EXPECT_THAT(Env()->GetGlobal<std::string>("err"), testing::HasSubstr("bad argument #1"));
    EXPECT_THAT(Env()->GetGlobal<std::string>("err2"), testing::HasSubstr("bad argument #2"));
    EXPECT_FALSE(Env()->GetGlobal<bool>("ok"));
}

TEST_F(LuaHelper, IsOnlyThereOnceRegistered) {
    // SetUp's registration goes with the old VM, and Register is not called again for the one
    // Env() answers next.
    VIror::LuaEngine::DestoryInstance();
    Env()->DoString("present = VIror.LuaHelper ~= nil");
    EXPECT_FALSE(Env()->GetGlobal<bool>("present"));
}

// The class is installed on request: a VM that was not asked for it does not have it.
TEST_F(LuaHelper, OnlyTheVmsItWasRegisteredIntoHaveIt) {
    engine::lua::LuaEnv other;
    EXPECT_TRUE(other.Eval<bool>("return VIror.LuaHelper == nil"));
    EXPECT_TRUE(Env()->Eval<bool>("return type(VIror.LuaHelper.InitUIElemList) == 'function'"));
}
