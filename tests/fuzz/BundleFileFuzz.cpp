/*
 * Parses the input as a bundle file and reads every entry; an engine error is accepted.
 */
#include "Fuzz.h"
#include "engine/assets/BundleFile.h"
#include "engine/base/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const engine::BundleFile file = engine::BundleFile::Parse(fuzz::Text(data, size), "fuzz");
        for (const auto& entry : file.GetEntries()) {
            // A lookup by path must lead back to this very entry, so duplicate paths would trap.
            if (file.Find(entry.path) != &entry) __builtin_trap();
            (void)file.GetData(entry);
        }
    } catch (const engine::Error&) {
    }
    return 0;
}
