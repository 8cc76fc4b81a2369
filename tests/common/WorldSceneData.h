#pragma once
// Writes the world map's files for the tests, the fuzz seeds and the sample game: the world-map
// scene data (layer sections, then the block record) and the trade data file (TradeDataFile), as
// docs/formats.md describes them. Skipped fields are written as zeros.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

inline void PutInt32(std::string& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
}

struct WorldSceneData {
    // A layer section: type 0 writes only its type word, type 3 its type word and then the block
    // record; any other type x, y, width, height and width * height bytes of fill.
    struct Section {
        int32_t type = 0;
        int32_t x = 0, y = 0, width = 0, height = 0;
        uint8_t fill = 0;
    };

    std::vector<Section> sections;  // at most three are read; a fourth would be read as the record
    int32_t startX = 0, startY = 0, sizeX = 0, sizeY = 0;
    std::vector<uint8_t> block;  // sizeX * sizeY bytes, block-index order

    static WorldSceneData Empty(int32_t startX, int32_t startY, int32_t sizeX, int32_t sizeY) {
        WorldSceneData d;
        d.startX = startX;
        d.startY = startY;
        d.sizeX = sizeX;
        d.sizeY = sizeY;
        d.block.assign(static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY), 0);
        return d;
    }
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(x - startX) + static_cast<size_t>(y - startY) * static_cast<size_t>(sizeX);
    }

    std::string Bytes() const {
        std::string out;
        for (const Section& s : sections) {
            PutInt32(out, s.type);
            if (s.type == 0 || s.type == 3) continue;
            PutInt32(out, s.x);
            PutInt32(out, s.y);
            PutInt32(out, s.width);
            PutInt32(out, s.height);
            out.append(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), static_cast<char>(s.fill));
        }
        PutInt32(out, startX);
        PutInt32(out, startY);
        PutInt32(out, sizeX);
        PutInt32(out, sizeY);
        out.append(block.begin(), block.end());
        return out;
    }
};

struct TradeData {
    struct Rect {
        int32_t x, y, width, height;
    };
    struct City {
        int32_t configId, x, y;
        std::vector<Rect> rects;
    };
    struct Cell {
        int32_t x, y;
    };
    struct Road {
        int32_t configId;
        std::vector<Cell> cells;
    };
    struct Region {
        int32_t configId;
        std::vector<Rect> rects;
    };
    struct Record {
        int32_t inner = 0;  // inner entries of four zero ints
    };

    std::vector<City> cities;
    std::vector<Road> roads;
    std::vector<Region> regions;
    int32_t skipped = 0;                // ints in the skipped list
    std::vector<int32_t> clearedRoads;  // road ids whose road bytes are set to 0
    std::vector<Record> records;

    std::string Bytes() const {
        std::string out;
        auto rects = [&](const std::vector<Rect>& list) {
            PutInt32(out, static_cast<int32_t>(list.size()));
            for (const Rect& r : list) {
                PutInt32(out, r.x);
                PutInt32(out, r.y);
                PutInt32(out, r.width);
                PutInt32(out, r.height);
            }
        };
        PutInt32(out, static_cast<int32_t>(cities.size()));
        for (const City& c : cities) {
            PutInt32(out, c.configId);
            PutInt32(out, c.x);
            PutInt32(out, c.y);
            rects(c.rects);
        }
        PutInt32(out, static_cast<int32_t>(roads.size()));
        for (const Road& r : roads) {
            PutInt32(out, r.configId);
            PutInt32(out, static_cast<int32_t>(r.cells.size()));
            for (const Cell& c : r.cells) {
                PutInt32(out, c.x);
                PutInt32(out, c.y);
            }
        }
        PutInt32(out, static_cast<int32_t>(regions.size()));
        for (const Region& r : regions) {
            PutInt32(out, r.configId);
            rects(r.rects);
        }
        PutInt32(out, skipped);
        for (int32_t i = 0; i < skipped; ++i) PutInt32(out, 0);
        PutInt32(out, static_cast<int32_t>(clearedRoads.size()));
        for (int32_t id : clearedRoads) PutInt32(out, id);
        PutInt32(out, static_cast<int32_t>(records.size()));
        for (const Record& r : records) {
            for (int k = 0; k < 3; ++k) PutInt32(out, 0);
            PutInt32(out, r.inner);
            for (int32_t k = 0; k < 4 * r.inner; ++k) PutInt32(out, 0);
        }
        return out;
    }
};

}  // namespace testing_support
