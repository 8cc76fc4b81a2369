#pragma once
// A per-frame callback run by the Scheduler. An IUpdate takes itself out of the Scheduler when it
// is destroyed, so a registration never outlives its object.
#include <any>

namespace VIror {

class IUpdate {
public:
    virtual ~IUpdate();
    // param: the value given at registration (empty for none). Main thread.
    virtual void OnUpdate(const std::any& param) = 0;
};

}  // namespace VIror
