/*
 * Loads the input as JSON config, then reads each root entry back through the string, int, double
 * and bool getters.
 */
#include "Fuzz.h"
#include "VIror/Core/Util/JsonConfig.h"
#include "engine/base/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    VIror::JsonConfig config;
    try {
        config.LoadJson(fuzz::Text(data, size));
    } catch (const engine::Error&) {
        return 0;
    }
    for (const auto& [key, value] : config.GetRoot().items()) {
        (void)value;
        (void)config.GetStringConfigDef(key, "");
        // Each typed getter has its own try, so a value refused as an int is still asked for as a
        // double and a bool.
        try {
            (void)config.GetIntConfigDef(key, 0);
        } catch (const engine::Error&) {
        }
        try {
            (void)config.GetDoubleConfigDef(key, 0);
        } catch (const engine::Error&) {
        }
        try {
            (void)config.GetBoolConfigDef(key, false);
        } catch (const engine::Error&) {
        }
    }
    return 0;
}
