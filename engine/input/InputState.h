#pragma once
#include <vector>

#include "engine/input/Touch.h"
#include "engine/math/Vector.h"

namespace engine {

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

}  // namespace engine
