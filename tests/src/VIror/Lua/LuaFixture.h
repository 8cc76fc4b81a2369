/*
 * Gives each test a fresh Lua host, a script folder of its own and helpers to write modules, run
 * Lua and read back globals and errors. The root is set while no host exists, and the VM comes
 * into being when a test first asks for it through Host, Env or Global. Teardown undoes the static
 * settings, so later tests start from the default root and the Android platform.
 */
#pragma once
// The Lua host over a script folder: the editor platform reads modules as files from a temporary
// script root, so each test writes the modules it needs. The engine log is captured.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "VIror/Lua/LuaEngine.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"

class LuaHostTest : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    std::unique_ptr<engine::LogCapture> log;

    void SetUp() override {
        EngineTest::SetUp();
        VIror::LuaEngine::DestoryInstance();
        engine::Application::SetPlatform(engine::RuntimePlatform::OSXEditor);
        VIror::LuaEngine::SetScriptRootPath(Root());
        // Started last, so entries logged by the setup steps above are not counted by Errors.
        log = std::make_unique<engine::LogCapture>();
    }
    void TearDown() override {
        log.reset();
        VIror::LuaEngine::DestoryInstance();
        VIror::LuaEngine::SetScriptRootPath(VIror::LuaEngine::DefaultScriptRootPath);
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        EngineTest::TearDown();
    }
    // Ends in a slash because callers append file names directly.
    std::string Root() const { return dir.Str() + "/scripts/"; }
    void Module(const std::string& relative, const std::string& text) const { dir.Write("scripts/" + relative, text); }

    // Creates the host when there is none, so a test that wants to see whether one exists must use
    // InstanceIfCreated.
    static VIror::LuaEngine* Host() { return VIror::LuaEngine::Instance(); }
    static engine::lua::LuaEnv* Env() { return Host()->GetLuaEnv(); }
    template <class T>
    static T Global(const std::string& name) {
        return Env()->GetGlobal<T>(name);
    }
    size_t Errors() const { return log->Count(engine::LogType::Error); }
    // Joins the error entries in log order, each followed by a line break, so one search covers
    // them all.
    std::string ErrorText() const {
        std::string all;
        for (auto& e : log->Entries())
            if (e.type == engine::LogType::Error) all += e.message + "\n";
        return all;
    }
};
