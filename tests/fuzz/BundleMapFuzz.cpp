/*
 * Parses the input as a bundle map; an engine error is an accepted outcome.
 */
#include "Fuzz.h"
#include "engine/base/Error.h"
#include "tools/lib/BundleMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)engine::tools::BundleMap::Parse(fuzz::Text(data, size), "fuzz.json");
    } catch (const engine::Error&) {
    }
    return 0;
}
