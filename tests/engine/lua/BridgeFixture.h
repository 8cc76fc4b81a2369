#pragma once
// A VM with the test classes of this folder, and a helper that answers a chunk's error text.
#include <gtest/gtest.h>

#include <string>

#include "common/EngineFixture.h"
#include "engine/lua/LuaEnv.h"

class BridgeTest : public testing_support::EngineTest {
protected:
    engine::lua::LuaEnv env;

    // The message of the error the chunk raises; "" when it runs.
    std::string ErrorOf(const std::string& chunk) {
        try {
            env.DoString(chunk, "test");
        } catch (const engine::lua::ScriptError& e) {
            return e.Message();
        }
        return "";
    }
    void Run(const std::string& chunk) {
        try {
            env.DoString(chunk, "test");
        } catch (const engine::lua::ScriptError& e) {
            ADD_FAILURE() << e.Message() << "\n" << e.Traceback();
        }
    }
};
