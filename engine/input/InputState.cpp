/*
 * Keeps the touches, mouse buttons and scroll of one frame. BeginFrame drops the touches that
 * ended and clears what lasts a single frame, the feeding calls then change phases and positions,
 * and EndFrame works out the deltas and lets the touches drive the mouse. The code relies on that
 * order. m_touches and m_lastPositions share their indexes, so an add or erase in one needs the
 * same in the other.
 */
#include "engine/input/InputState.h"

#include <algorithm>

namespace engine {

Touch* InputState::Find(int fingerId) {
    for (auto& t : m_touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool InputState::IsFingerDown(int fingerId) const {
    return std::any_of(m_touches.begin(), m_touches.end(), [&](const Touch& t) {
        return t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
}

void InputState::Press(int fingerId, Vector2 position) {
    // A finger id has at most one entry, so a known finger reuses its own and keeps its last
    // position as the start of the delta.
    if (Touch* t = Find(fingerId)) {
        // A finger that ended last frame and presses again starts a new touch.
        t->phase = TouchPhase::Began;
        t->position = position;
        return;
    }
    m_touches.push_back(Touch{fingerId, TouchPhase::Began, position, {}, 1});
    // The press point counts as the last position, so a press at (10, 10) moved to (15, 10) in the
    // same frame has a delta of (5, 0).
    m_lastPositions.push_back(position);
}

void InputState::Move(int fingerId, Vector2 position) {
    Touch* t = Find(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    t->position = position;
    // Began is kept, otherwise a move in the same frame would hide the press.
    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
}

void InputState::Release(int fingerId) {
    if (Touch* t = Find(fingerId)) Release(fingerId, t->position);
}

void InputState::Release(int fingerId, Vector2 position) {
    Touch* t = Find(fingerId);
    // The first ending wins: a release after a cancel, or a second release, changes nothing.
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    t->position = position;
    t->phase = TouchPhase::Ended;
}

void InputState::Cancel(int fingerId) {
    Touch* t = Find(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    t->phase = TouchPhase::Canceled;
}

void InputState::MouseMove(Vector2 position) { m_mousePosition = position; }

void InputState::MouseDown(int button, Vector2 position) {
    m_mousePosition = position;
    // The pointer has moved already, even for a button outside 0 to 2. A button already held does
    // not count as pressed again.
    if (button < 0 || button >= Buttons || m_held[button]) return;
    m_held[button] = true;
    m_down[button] = true;
}

void InputState::MouseUp(int button, Vector2 position) {
    m_mousePosition = position;
    if (button < 0 || button >= Buttons || !m_held[button]) return;
    m_held[button] = false;
    // A press and release within one frame leave both m_down and m_up set, with m_held false.
    m_up[button] = true;
}

void InputState::AddScroll(float amount) { m_scroll += amount; }

void InputState::BeginFrame() {
    for (size_t i = 0; i < m_touches.size();) {
        Touch& t = m_touches[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            m_touches.erase(m_touches.begin() + static_cast<long>(i));
            m_lastPositions.erase(m_lastPositions.begin() + static_cast<long>(i));
            // The next touch has slid into index i, so i stays.
            continue;
        }
        t.phase = TouchPhase::Stationary;
        m_lastPositions[i] = t.position;
        ++i;
    }
    std::fill(std::begin(m_down), std::end(m_down), false);
    std::fill(std::begin(m_up), std::end(m_up), false);
    m_scroll = 0;
}

void InputState::EndFrame() {
    for (size_t i = 0; i < m_touches.size(); ++i) m_touches[i].deltaPosition = m_touches[i].position - m_lastPositions[i];
    // A touch that ended is still listed in this frame, so the mouse release below is seen before
    // BeginFrame erases it.
    if (m_touches.empty()) return;
    // The mouse follows the first touch: its button goes down with the first finger and up
    // when the last finger leaves.
    m_mousePosition = m_touches.front().position;
    if (!m_touchHoldsMouse) {
        m_touchHoldsMouse = true;
        m_held[0] = true;
        m_down[0] = true;
    }
    const bool anyDown = std::any_of(m_touches.begin(), m_touches.end(), [](const Touch& t) {
        return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
    if (!anyDown) {
        m_touchHoldsMouse = false;
        m_held[0] = false;
        m_up[0] = true;
    }
}

}  // namespace engine
