/*
 * Converts frames to and from PNG through the stb libraries. WritePng encodes in memory before it
 * touches the disk, so an empty frame or a failed encoding leaves an existing file as it was.
 */
#include "engine/render/Frame.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {

namespace {
// The context is the output vector; appending lets the encoder deliver its data in several pieces.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}
}  // namespace

std::vector<std::uint8_t> Frame::EncodePng() const {
    std::vector<std::uint8_t> png;
    if (width > 0 && height > 0) stbi_write_png_to_func(&AppendBytes, &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

bool Frame::WritePng(const std::string& path) const {
    const auto png = EncodePng();
    if (png.empty()) return false;
    std::error_code ec;
    const std::filesystem::path p(path);
    // A folder error is not thrown; it shows when the file fails to open.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Flushing first makes late write errors count in the result.
    return static_cast<bool>(f.flush());
}

bool Frame::DecodePng(const std::vector<std::uint8_t>& bytes, Frame& out) {
    if (bytes.empty() || bytes.size() > 0x7fffffff) return false;
    int w = 0, h = 0, n = 0;
    // The last argument forces four channels whatever the file holds, matching the size of rgba.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) return false;
    out.Resize(w, h);
    std::memcpy(out.rgba.data(), data, out.rgba.size());
    stbi_image_free(data);
    return true;
}

}  // namespace engine
