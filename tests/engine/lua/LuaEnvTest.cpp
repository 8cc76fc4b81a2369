#include "engine/lua/LuaEnv.h"

#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "engine/math/Vector.h"

using engine::Vector3;
using engine::lua::ScriptError;

class LuaEnv : public testing_support::EngineTest {};

TEST_F(LuaEnv, RunsChunksAndConvertsVectors) {
    engine::lua::LuaEnv env;
    EXPECT_EQ(env.Eval<int>("return 1 + 2"), 3);
    Vector3 v = env.Eval<Vector3>("local v = engine.Vector3(1, 2) v.z = 5 return v + engine.Vector3(1,1,1)");
    EXPECT_EQ(v, Vector3(2, 3, 6));
    EXPECT_EQ(env.Eval<std::string>("return tostring(engine.Vector3(1, 2.5, 0))"), "Vector3(1, 2.5, 0)");
}
