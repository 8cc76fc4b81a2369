#pragma once
// Which thread is the main one: the engine loop, scripts and the object table live there.

namespace engine {

// True on the main thread: the first thread that asked, unless MarkMainThread named another.
bool IsMainThread();
// Makes the calling thread the main one (the host calls it first thing).
void MarkMainThread();

}  // namespace engine
