#include "engine/render/Texture2D.h"

#include "engine/lua/Register.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>

#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"
#include "engine/math/Geometry.h"
#include "engine/render/Frame.h"
#include "engine/render/ObjectStore.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {
struct TextureTotals {
    long long bytes = 0;         // applied pixels
    long long stagingBytes = 0;  // staging copies of readable textures
    int count = 0;
};
TextureTotals& Totals() {
    static TextureTotals t;
    return t;
}
}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool, std::string assetPath)
    : Asset(AssetType::Texture, std::move(assetPath)), m_width(0), m_height(0), m_format(format) {
    ++Totals().count;
    Resize(width, height);
}

Texture2D::~Texture2D() {
    Account(-1);
    --Totals().count;
}

void Texture2D::Account(int sign) const {
    Totals().bytes += sign * static_cast<long long>(m_applied.size() * sizeof(Color32));
    Totals().stagingBytes += sign * static_cast<long long>(m_staging.size() * sizeof(Color32));
}

void Texture2D::Resize(int width, int height) {
    Account(-1);
    m_width = std::clamp(width, 1, MaxSize);
    m_height = std::clamp(height, 1, MaxSize);
    const size_t n = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    const Color32 clear{0, 0, 0, m_format == TextureFormat::RGB24 ? std::uint8_t(255) : std::uint8_t(0)};
    m_applied.assign(n, clear);
    if (m_readable) m_staging = m_applied;
    Account(1);
}

Color Texture2D::GetPixel(int x, int y) const {
    if (!m_readable) throw Error("texture '" + GetName() + "' is not readable");
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return m_staging[static_cast<size_t>(y) * m_width + x].ToColor();
}

void Texture2D::SetPixel(int x, int y, Color color) {
    if (!m_readable) throw Error("texture '" + GetName() + "' is not readable");
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    Color32 c = Color32::From(color);
    if (m_format == TextureFormat::RGB24) c.a = 255;
    m_staging[static_cast<size_t>(y) * m_width + x] = c;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    if (!m_readable) throw Error("texture '" + GetName() + "' is not readable");
    return m_staging;
}

void Texture2D::SetPixels32(std::span<const Color32> pixels) {
    if (!m_readable) throw Error("texture '" + GetName() + "' is not readable");
    if (pixels.size() != m_staging.size())
        throw Error("SetPixels32: " + std::to_string(pixels.size()) + " pixels for a " + std::to_string(m_width) + " x " +
                    std::to_string(m_height) + " texture");
    std::copy(pixels.begin(), pixels.end(), m_staging.begin());
    if (m_format == TextureFormat::RGB24)
        for (auto& c : m_staging) c.a = 255;
}

void Texture2D::Apply(bool, bool makeNoLongerReadable) {
    if (m_readable) m_applied = m_staging;
    if (makeNoLongerReadable) {
        Account(-1);
        m_readable = false;
        m_staging.clear();
        m_staging.shrink_to_fit();
        Account(1);
    }
}

void Texture2D::ReadPixelsFromFrame(const std::uint8_t* rgba, int frameWidth, int frameHeight, int srcX, int srcY, int w,
                                    int h, int destX, int destY) {
    if (!m_readable) throw Error("texture '" + GetName() + "' is not readable");
    for (int row = 0; row < h; ++row) {
        const int fy = srcY + row, ty = destY + row;
        if (fy < 0 || fy >= frameHeight || ty < 0 || ty >= m_height) continue;
        // Frame rows run top to bottom, texture rows bottom to top.
        const std::uint8_t* src = rgba + static_cast<size_t>(frameHeight - 1 - fy) * frameWidth * 4;
        for (int col = 0; col < w; ++col) {
            const int fx = srcX + col, tx = destX + col;
            if (fx < 0 || fx >= frameWidth || tx < 0 || tx >= m_width) continue;
            const std::uint8_t* p = src + static_cast<size_t>(fx) * 4;
            m_staging[static_cast<size_t>(ty) * m_width + tx] =
                Color32{p[0], p[1], p[2], m_format == TextureFormat::RGB24 ? std::uint8_t(255) : p[3]};
        }
    }
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) return false;
    if (w <= 0 || h <= 0 || w > MaxSize || h > MaxSize) return false;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) return false;
    const bool wasReadable = m_readable;
    m_readable = true;
    m_format = TextureFormat::RGBA32;
    Resize(w, h);
    for (int y = 0; y < h; ++y)  // the file's first row is the top
        std::memcpy(&m_staging[static_cast<size_t>(h - 1 - y) * w], data + static_cast<size_t>(y) * w * 4,
                    static_cast<size_t>(w) * 4);
    stbi_image_free(data);
    m_applied = m_staging;
    if (!wasReadable) Apply(false, true);
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    Frame frame;
    frame.Resize(m_width, m_height);
    for (int y = 0; y < m_height; ++y)  // the file's first row is the top
        std::memcpy(frame.Row(y), &m_applied[static_cast<size_t>(m_height - 1 - y) * m_width], static_cast<size_t>(m_width) * 4);
    return frame.EncodePng();
}

Texture2D* Texture2D::GetWhiteTexture() {
    static Texture2D* white = [] {
        auto* t = new Texture2D(4, 4);  // lives for the whole run
        t->SetName("WhiteTexture");
        std::vector<Color32> px(16, Color32{255, 255, 255, 255});
        t->SetPixels32(px);
        t->Apply();
        return t;
    }();
    return white;
}

long long Texture2D::GetCurrentTextureMemory() { return Totals().bytes; }
long long Texture2D::GetDesiredTextureMemory() { return Totals().bytes; }
long long Texture2D::GetTotalTextureMemory() { return Totals().bytes + Totals().stagingBytes; }
int Texture2D::GetTextureCount() { return Totals().count; }

std::unique_ptr<Texture2D> Texture2D::FromPng(std::span<const std::uint8_t> bytes, std::string assetPath) {
    auto t = std::make_unique<Texture2D>(1, 1, TextureFormat::RGBA32, false, assetPath);
    if (!t->LoadImage(bytes)) {
        const char* why = stbi_failure_reason();
        throw Error("texture '" + assetPath + "': not a readable image (" + (why ? why : "too large or empty") + ")");
    }
    t->SetName(assetPath);
    return t;
}

namespace {
std::unique_ptr<Asset> LoadTexture(const std::string& path, std::string bytes, AssetLoadContext&) {
    auto t = Texture2D::FromPng(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), path);
    return std::unique_ptr<Asset>(std::move(t));
}
const bool g_registered = (RegisterAssetFactory(AssetType::Texture, &LoadTexture), true);
}  // namespace

ENGINE_REGISTER(Texture2D) {
    lua::Class<Texture2D>("engine.Texture2D").Base<Asset>()
        // A texture made by a script belongs to the run's object store: Object.Destroy frees it.
        .Constructor(
            [](int width, int height, TextureFormat format, bool mipChain) {
                return ObjectStore::Adopt(std::make_unique<Texture2D>(width, height, format, mipChain));
            },
            lua::Defaults(TextureFormat::RGBA32, false))
        .Property("width", &Texture2D::GetWidth)
        .Property("height", &Texture2D::GetHeight)
        .Property("isReadable", &Texture2D::IsReadable)
        .StaticProperty("whiteTexture", &Texture2D::GetWhiteTexture)
        .Method("GetPixel", &Texture2D::GetPixel)
        .Method("SetPixel", &Texture2D::SetPixel)
        .Method("Apply", &Texture2D::Apply, lua::Defaults(true, false))
        // Reads the rectangle of the active render target (the last screen frame when none is
        // active) into this texture at (destX, destY); false when there is nothing to read.
        .Method("ReadPixels",
                [](Texture2D& t, Rect source, int destX, int destY) {
                    return RenderTexture::ReadPixels(t, static_cast<int>(source.x), static_cast<int>(source.y),
                                                     static_cast<int>(source.width), static_cast<int>(source.height),
                                                     destX, destY);
                })
        .Method("EncodeToPNG", &Texture2D::EncodeToPNG);
    lua::Enum<TextureFormat>("engine.TextureFormat")
        .Value("RGB24", TextureFormat::RGB24)
        .Value("RGBA32", TextureFormat::RGBA32);
}

}  // namespace engine
