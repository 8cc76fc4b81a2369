#include "Fuzz.h"
#include "engine/base/Error.h"
#include "engine/ui/Container.h"
#include "engine/ui/UIPackage.h"

// A description either parses or is refused with engine::Error; whatever parses builds every one of
// its components without a crash (the resources are missing: the loads answer null).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    std::unique_ptr<engine::ui::UIPackage> pkg;
    try {
        pkg = engine::ui::UIPackage::Parse(fuzz::Text(data, size), "Assets/UI/Fuzz");
    } catch (const engine::Error&) {
        return 0;
    }
    for (const auto& item : pkg->GetItems()) (void)pkg->CreateObject(item->name);
    return 0;
}
