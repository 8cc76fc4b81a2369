#include "VIror/Core/AssetManager/AssetsLoadCallback.h"

namespace VIror {

std::uintptr_t AssetsLoadCallback::NextUniqueId() {
    static std::uintptr_t next = 0;  // main thread only
    return ++next;
}

}  // namespace VIror
