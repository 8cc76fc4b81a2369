#include "VIror/Base/IUpdate.h"

#include "VIror/Base/Scheduler.h"

namespace VIror {

IUpdate::~IUpdate() {
    if (Scheduler* scheduler = Scheduler::InstanceIfCreated()) scheduler->RemoveUpdate(this);
}

}  // namespace VIror
