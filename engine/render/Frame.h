#pragma once
// An RGBA8 image as the renderer draws it: rows top to bottom, 4 bytes a pixel.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    // Keeps the storage when the size is unchanged (steady frames allocate nothing).
    void Resize(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    }
    std::uint8_t* Row(int y) { return rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4; }
    const std::uint8_t* Row(int y) const { return rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4; }

    // PNG bytes of the frame.
    std::vector<std::uint8_t> EncodePng() const;
    // Writes the frame as PNG, creating missing folders; false (and nothing written) on failure.
    bool WritePng(const std::string& path) const;
    // Decodes a PNG into a frame; false on damaged bytes.
    static bool DecodePng(const std::vector<std::uint8_t>& bytes, Frame& out);
};

}  // namespace engine
