#pragma once
// A diagnostic component for a developer's test scene. Before its first frame it logs a begin
// banner, the vector (0.5, 0.5, 0) and an end banner. Its routines each exercise one part of the
// system and log what they find; nothing in the system calls them (tests reach them through
// TestMainDoor). Main thread only.
#include <string>

#include "engine/core/Behaviour.h"

namespace VIror::Test {

class TestMain : public engine::Behaviour {
public:
    static constexpr const char* BeginBanner = "=================TestMain Begin=================";
    static constexpr const char* EndBanner = "=================TestMain End=================";

    const char* GetTypeName() const override { return "TestMain"; }
    void Start() override;

private:
    friend struct TestMainDoor;
    // Rotation of 45 degrees about z, translation by (1, 2, 3) and their product, as the engine
    // formats matrices (engine::ToString).
    void TestMath();
    // Binary stream round trip, Base64, MD5 and SHA-1 of "12345678".
    void TestStream();
    // Writes "test/aa.txt" in the persistent folder, then deletes the folder "test".
    void TestFile();
    void TestEventSet() {}
    void TestDebug() {}
    // Timed: asks the asset system for the sample CSV and logs its text when it arrives; ends after
    // one frame.
    void TestAssetLoad();
    // Timed: four warnings one second of game time apart.
    void TestEnumerator();
};

}  // namespace VIror::Test
