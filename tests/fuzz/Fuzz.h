#pragma once
// The fuzz targets: one reader of outside bytes each. A target answers 0 for every input; a crash,
// a sanitizer report or an exception other than engine::Error (the one clear error a reader gives
// for damage) is a finding. libFuzzer calls the target in the clang fuzz build; every other build
// links ReplayMain.cpp, which feeds it the files and folders named on its command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
inline std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }

// Once per process: the engine quiet (no console log) on this, its main thread.
void QuietEngine();

}  // namespace fuzz
