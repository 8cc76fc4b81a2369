/*
 * One function-local static holds the main thread's id: the first call fills it, and
 * MarkMainThread overwrites it.
 */
#include "engine/base/MainThread.h"

#include <thread>

namespace engine {

namespace {
std::thread::id& MainThreadId() {
    static std::thread::id id = std::this_thread::get_id();
    return id;
}
}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == MainThreadId(); }
void MarkMainThread() { MainThreadId() = std::this_thread::get_id(); }

}  // namespace engine
