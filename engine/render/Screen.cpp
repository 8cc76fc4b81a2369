#include "engine/render/Screen.h"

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

}  // namespace engine
