#pragma once
// Touches, the mouse and the scroll axis, as read by game code during a frame. The state changes
// only in the frame loop's input step (Input::Update), where the current InputSource feeds it; a
// touch device's mouse follows the first touch. Main thread.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector.h"

namespace engine {

class Input {
public:
    static constexpr const char* ScrollWheelAxis = "Mouse ScrollWheel";

    // The input step of the frame loop: ends last frame's touches, then polls the source.
    static void Update();
    static void SetSource(std::shared_ptr<InputSource> source);
    static std::shared_ptr<InputSource> GetSource();

    static int GetTouchCount();
    // Touch by index (0 = the first touch); an index out of range answers a default Touch.
    static Touch GetTouch(int index);
    static std::vector<Touch> GetTouches();

    // A touch device by default on phone platforms, a mouse otherwise; tests and scripts may override.
    static bool GetTouchSupported();
    static void SetTouchSupported(bool supported);
    static bool GetMousePresent();
    static void SetMousePresent(bool present);

    static Vector3 GetMousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // "Mouse ScrollWheel": this frame's wheel steps; any other axis answers 0.
    static float GetAxis(std::string_view name);

    // Whether the pointer is over the UI; the UI toolkit installs the query. False without one.
    static bool IsPointerOverUI();
    static void SetPointerOverUIQuery(std::function<bool()> query);

    static void ResetForTests();
};

}  // namespace engine
