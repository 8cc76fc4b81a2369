/*
 * Parses the input as an input script, then polls one InputState through frames 1 to 8 and a jump
 * to frame 1000.
 */
#include "Fuzz.h"
#include "engine/base/Error.h"
#include "engine/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    try {
        auto script = engine::ScriptedInput::Parse(fuzz::Text(data, size), "fuzz.txt");
        engine::InputState state;
        for (int frame = 1; frame <= 8; ++frame) script->Poll(frame, state);
        script->Poll(1000, state);
    } catch (const engine::Error&) {
    }
    return 0;
}
