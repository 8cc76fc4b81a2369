#pragma once
// An element that shows a texture stretched over its size, tinted by color.
#include <memory>

#include "engine/math/Color.h"
#include "engine/ui/Element.h"
#include "engine/ui/NTexture.h"

namespace engine::ui {

class Image : public Element {
public:
    using Element::Element;
    const char* GetTypeName() const override { return "Image"; }
    std::shared_ptr<NTexture> texture;
    Color color = Color::White();
};

}  // namespace engine::ui
