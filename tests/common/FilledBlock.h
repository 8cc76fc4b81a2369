#pragma once
// A scene data file holding one block record whose every cell byte is `fill`: the walkable ground
// of the movement tests (a tilemap scene reads it into its SceneBlock).
#include <cstdint>
#include <cstring>
#include <string>

namespace testing_support {

inline std::string FilledBlock(int32_t startX, int32_t startY, int32_t sizeX, int32_t sizeY, uint8_t fill = 1) {
    std::string out(16 + static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY), static_cast<char>(fill));
    const int32_t head[4] = {startX, startY, sizeX, sizeY};
    std::memcpy(out.data(), head, sizeof head);  // little-endian host
    return out;
}

}  // namespace testing_support
