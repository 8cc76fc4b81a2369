#pragma once
// Touches, the mouse and the scroll axis, as read by game code during a frame. The state changes
// only in the frame loop's input step (Input::Update), where the current InputSource feeds it; a
// touch device's mouse follows the first touch. Main thread.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;       // screen pixels, origin bottom-left
    Vector2 deltaPosition;  // since the previous frame
    int tapCount = 1;
};

// The input of one frame. A source calls the feeding operations during Poll; several events for
// one finger in one frame merge (a press then a move stays Began, at the moved position).
class InputState {
public:
    void Press(int fingerId, Vector2 position);
    void Move(int fingerId, Vector2 position);
    // Without a position the touch ends where it was.
    void Release(int fingerId);
    void Release(int fingerId, Vector2 position);
    void Cancel(int fingerId);

    void MouseMove(Vector2 position);
    void MouseDown(int button, Vector2 position);
    void MouseUp(int button, Vector2 position);
    void AddScroll(float amount);

    const std::vector<Touch>& Touches() const { return m_touches; }
    bool IsFingerDown(int fingerId) const;

private:
    friend class Input;
    static constexpr int Buttons = 3;
    std::vector<Touch> m_touches;
    std::vector<Vector2> m_lastPositions;  // parallel to m_touches: where each was last frame
    Vector2 m_mousePosition;
    bool m_held[Buttons] = {}, m_down[Buttons] = {}, m_up[Buttons] = {};
    bool m_touchHoldsMouse = false;  // the mouse button is the first touch's
    float m_scroll = 0;

    Touch* Find(int fingerId);
    void BeginFrame();
    void EndFrame();
};

// Where input comes from: a window, or a script for tests and headless runs.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Called once per frame at the input step, with the engine's frame count.
    virtual void Poll(int frame, InputState& state) = 0;
};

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
