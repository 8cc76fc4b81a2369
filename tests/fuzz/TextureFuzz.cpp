#include <span>

#include "Fuzz.h"
#include "engine/base/Error.h"
#include "engine/render/Texture2D.h"

// Texture bytes from a bundle: a damaged image is refused with one error, never read past its end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto texture = engine::Texture2D::FromPng(std::span<const uint8_t>(data, size), "Assets/fuzz.png");
        if (texture) (void)texture->GetPixel(texture->GetWidth() - 1, texture->GetHeight() - 1);
    } catch (const engine::Error&) {
    }
    return 0;
}
