/*
 * Parses the input as a resource manifest and drops the result; an engine::Error is an accepted
 * answer.
 */
#include "Fuzz.h"
#include "VIror/Core/AssetManager/ResManifestFile.h"
#include "engine/base/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)VIror::ResManifestFile::Parse(fuzz::Text(data, size));
    } catch (const engine::Error&) {
    }
    return 0;
}
