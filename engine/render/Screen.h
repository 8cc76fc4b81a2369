#pragma once
// The screen the game draws to: its size in pixels and its orientation. A process-wide setting
// (the client takes it from --screen WxH; tests set it directly). Main thread.

namespace engine {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

class Screen {
public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 720;

    static int GetWidth();
    static int GetHeight();
    // Negative sizes count as 0. A zero size is allowed: readers skip work that needs an area.
    static void SetResolution(int width, int height);

    // Until one is set, the orientation follows the size: Portrait when taller than wide,
    // LandscapeLeft otherwise.
    static ScreenOrientation GetOrientation();
    static void SetOrientation(ScreenOrientation orientation);

    static float GetDpi();
    static void SetDpi(float dpi);

    static void ResetForTests();
};

}  // namespace engine
