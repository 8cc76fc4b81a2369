#pragma once
// A texture: width x height RGBA8 pixels, rows bottom to top (row 0 is the bottom, as texture
// coordinates run). Made by code (size and format, per-pixel writes, Apply) or loaded from PNG
// bytes (asset type Texture). The renderer samples the applied pixels; SetPixel writes a staging
// copy that Apply publishes, so a half-written texture is never drawn. A texture that is not
// readable drops its staging copy after Apply: GetPixel and SetPixel then throw engine::Error.
// Main thread.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"

namespace engine {

enum class TextureFormat { RGB24 = 3, RGBA32 = 4 };

class Texture2D : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::Texture;

    // Width and height are clamped to 1 .. MaxSize; pixels start clear (transparent black).
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false,
              std::string assetPath = {});
    ~Texture2D() override;
    const char* GetTypeName() const override { return "Texture2D"; }
    static constexpr int MaxSize = 8192;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    TextureFormat GetFormat() const { return m_format; }
    bool IsReadable() const { return m_readable; }

    Color GetPixel(int x, int y) const;
    // Out-of-range coordinates are ignored. RGB24 textures store alpha 1.
    void SetPixel(int x, int y, Color color);
    std::vector<Color32> GetPixels32() const;
    // Throws engine::Error when the count is not width x height.
    void SetPixels32(std::span<const Color32> pixels);
    // Publishes the written pixels to the renderer; makeNoLongerReadable drops the staging copy.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // Copies a rectangle of RGBA8 rows (top row first, as frames are stored) into this texture at
    // (destX, destY), clipped to both sizes; the frame's row 0 lands on the texture's top row.
    void ReadPixelsFromFrame(const std::uint8_t* rgba, int frameWidth, int frameHeight, int srcX, int srcY, int w,
                             int h, int destX, int destY);

    // The pixels the renderer samples, rows bottom to top.
    const Color32* Texels() const { return m_applied.data(); }

    // Decodes PNG (or any format the decoder knows) bytes into this texture, resizing it; answers
    // false and leaves the texture unchanged on damaged bytes.
    bool LoadImage(std::span<const std::uint8_t> bytes);
    // PNG bytes of the applied pixels (top row first in the file).
    std::vector<std::uint8_t> EncodeToPNG() const;

    // A 4 x 4 opaque white texture shared by the whole run.
    static Texture2D* GetWhiteTexture();

    // The texture-memory figures, in bytes, over every live texture. Current: the applied pixels the
    // renderer samples now. Desired: what the live textures need at their full size; this engine
    // keeps every texture whole (no streaming of smaller levels), so it equals current. Total:
    // current plus the staging copies readable textures keep for pixel writes.
    static long long GetCurrentTextureMemory();
    static long long GetDesiredTextureMemory();
    static long long GetTotalTextureMemory();
    // The count of live textures.
    static int GetTextureCount();

    // Decodes PNG bytes; throws engine::Error with the decoder's reason on damaged bytes.
    static std::unique_ptr<Texture2D> FromPng(std::span<const std::uint8_t> bytes, std::string assetPath = {});

private:
    int m_width, m_height;
    TextureFormat m_format;
    bool m_readable = true;
    std::vector<Color32> m_staging;
    std::vector<Color32> m_applied;
    void Resize(int width, int height);
    // Adds (sign 1) or removes (sign -1) this texture's pixel buffers from the memory figures.
    void Account(int sign) const;
};

}  // namespace engine
