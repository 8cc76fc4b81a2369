/*
 * Keeps one scene as plain fields and flattens it into the file's byte string. A caller usually
 * starts from Empty, sets cells through Index, appends buildings and regions, and then calls
 * Bytes. The grid vectors are written without a length of their own, so each has to keep sizeX *
 * sizeY entries for the output to match its header.
 */
#pragma once
// Writes home scene data files (the MainSceneDataFile of docs/formats.md) for the tests, the
// fuzz seeds and the sample game's home city.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct HomeSceneData {
    struct Building {
        int32_t x, y, configId, groupId, dir;
    };
    struct Box {
        int32_t x, y, width, height;
    };
    struct Region {
        int32_t originX, originY, configId;
        std::vector<Box> boxes;
    };

    int32_t startX = 0, startY = 0, sizeX = 0, sizeY = 0;
    std::vector<uint8_t> block;  // sizeX * sizeY bytes each, block-index order
    bool layers = true;          // false writes hasLayers 0 and no layers
    bool onlyBlockRecord = false;  // true stops after the block record
    std::vector<uint8_t> terrain, road, wall, edit;
    std::vector<Building> buildings;
    std::vector<Region> regions;

    // A block of the given shape with every layer zero.
    static HomeSceneData Empty(int32_t startX, int32_t startY, int32_t sizeX, int32_t sizeY) {
        HomeSceneData d;
        d.startX = startX;
        d.startY = startY;
        d.sizeX = sizeX;
        d.sizeY = sizeY;
        const size_t n = static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY);
        d.block.assign(n, 0);
        d.terrain.assign(n, 0);
        d.road.assign(n, 0);
        d.wall.assign(n, 0);
        d.edit.assign(n, 0);
        return d;
    }

    // Row-major offset of a scene coordinate, without a bounds check, so x and y must lie inside
    // the block. With startX -2, startY 3 and sizeX 10, the cell (0, 4) gives 2 + 1 * 10 = 12.
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(x - startX) + static_cast<size_t>(y - startY) * static_cast<size_t>(sizeX);
    }

    std::string Bytes() const {
        std::string out;
        // Little-endian whatever the host: 258 becomes 02 01 00 00. The unsigned copy keeps the
        // shifts well defined for negatives, so -1 becomes four FF bytes.
        auto i32 = [&](int32_t v) {
            const uint32_t u = static_cast<uint32_t>(v);
            for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
        };
        auto bytes = [&](const std::vector<uint8_t>& b) { out.append(b.begin(), b.end()); };
        i32(startX);
        i32(startY);
        i32(sizeX);
        i32(sizeY);
        bytes(block);
        // Leaves out the layer flag and both counts too, not just the layers.
        if (onlyBlockRecord) return out;
        out.push_back(layers ? 1 : 0);
        if (layers) {
            bytes(terrain);
            bytes(road);
            bytes(wall);
            bytes(edit);
        }
        // Each list is preceded by its count, so an empty one still writes four zero bytes.
        i32(static_cast<int32_t>(buildings.size()));
        for (const Building& b : buildings) {
            i32(b.x);
            i32(b.y);
            i32(b.configId);
            i32(b.groupId);
            i32(b.dir);
        }
        i32(static_cast<int32_t>(regions.size()));
        for (const Region& r : regions) {
            i32(r.originX);
            i32(r.originY);
            i32(r.configId);
            i32(static_cast<int32_t>(r.boxes.size()));
            for (const Box& box : r.boxes) {
                i32(box.x);
                i32(box.y);
                i32(box.width);
                i32(box.height);
            }
        }
        return out;
    }
};

}  // namespace testing_support
