/*
 * Parses the input as a WAV clip and asks a loaded one for its length; an engine::Error is
 * accepted.
 */
#include "Fuzz.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto clip = engine::AudioClip::FromWav("Assets/fuzz.wav", fuzz::Text(data, size));
        if (clip) (void)clip->GetLength();
    } catch (const engine::Error&) {
    }
    return 0;
}
