#include "engine/render/Screen.h"

#include "engine/lua/Register.h"

#include <algorithm>

namespace engine {

namespace {
struct ScreenState {
    int width = Screen::DefaultWidth;
    int height = Screen::DefaultHeight;
    bool orientationSet = false;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    float dpi = 160.0f;
};
ScreenState& S() {
    static ScreenState s;
    return s;
}
}  // namespace

int Screen::GetWidth() { return S().width; }
int Screen::GetHeight() { return S().height; }

void Screen::SetResolution(int width, int height) {
    S().width = std::max(width, 0);
    S().height = std::max(height, 0);
}

ScreenOrientation Screen::GetOrientation() {
    if (S().orientationSet) return S().orientation;
    return S().height > S().width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    S().orientation = orientation;
    S().orientationSet = true;
}

float Screen::GetDpi() { return S().dpi; }
void Screen::SetDpi(float dpi) { S().dpi = dpi; }

void Screen::ResetForTests() { S() = ScreenState{}; }

ENGINE_REGISTER(Screen) {
    lua::Class<Screen>("engine.Screen")
        .StaticProperty("width", &Screen::GetWidth)
        .StaticProperty("height", &Screen::GetHeight)
        .StaticProperty("orientation", &Screen::GetOrientation, &Screen::SetOrientation)
        .StaticProperty("dpi", &Screen::GetDpi)
        .Static("SetResolution", &Screen::SetResolution);
    lua::Enum<ScreenOrientation>("engine.ScreenOrientation")
        .Value("Portrait", ScreenOrientation::Portrait)
        .Value("PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown)
        .Value("LandscapeLeft", ScreenOrientation::LandscapeLeft)
        .Value("LandscapeRight", ScreenOrientation::LandscapeRight)
        .Value("AutoRotation", ScreenOrientation::AutoRotation);
}

}  // namespace engine
