/*
 * A static's initializer silences the console, marks the main thread and fixes the time step at
 * 1/60, so later calls do nothing.
 */
#include "Fuzz.h"

#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace fuzz {

void QuietEngine() {
    static const bool done = [] {
        engine::Debug::SetConsoleOutput(false);
        engine::Debug::MarkMainThread();
        engine::Time::UseFixedStep(1.0f / 60.0f);
        return true;
    }();
    (void)done;
}

}  // namespace fuzz
