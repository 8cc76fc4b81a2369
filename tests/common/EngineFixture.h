#pragma once
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace testing_support {

// Every test that touches engine objects derives from this: fixed 1/60 s steps, console output off,
// and everything destroyed afterwards so tests never see each other's objects.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Shutdown();
        engine::Debug::SetConsoleOutput(false);
        engine::Debug::MarkMainThread();
        engine::Time::UseFixedStep(1.0f / 60.0f);
    }
    void TearDown() override { engine::Engine::Shutdown(); }
    // Runs n frames.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step();
    }
};

}  // namespace testing_support
