#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/lua/Register.h"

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
    if (Touch* t = Find(fingerId)) {
        // A finger that ended last frame and presses again starts a new touch.
        t->phase = TouchPhase::Began;
        t->position = position;
        return;
    }
    m_touches.push_back(Touch{fingerId, TouchPhase::Began, position, {}, 1});
    m_lastPositions.push_back(position);
}

void InputState::Move(int fingerId, Vector2 position) {
    Touch* t = Find(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    t->position = position;
    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
}

void InputState::Release(int fingerId) {
    if (Touch* t = Find(fingerId)) Release(fingerId, t->position);
}

void InputState::Release(int fingerId, Vector2 position) {
    Touch* t = Find(fingerId);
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
    if (button < 0 || button >= Buttons || m_held[button]) return;
    m_held[button] = true;
    m_down[button] = true;
}

void InputState::MouseUp(int button, Vector2 position) {
    m_mousePosition = position;
    if (button < 0 || button >= Buttons || !m_held[button]) return;
    m_held[button] = false;
    m_up[button] = true;
}

void InputState::AddScroll(float amount) { m_scroll += amount; }

void InputState::BeginFrame() {
    for (size_t i = 0; i < m_touches.size();) {
        Touch& t = m_touches[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            m_touches.erase(m_touches.begin() + static_cast<long>(i));
            m_lastPositions.erase(m_lastPositions.begin() + static_cast<long>(i));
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

namespace {
struct InputGlobals {
    InputState state;
    std::shared_ptr<InputSource> source;
    std::function<bool()> overUI;
    int touchOverride = -1, mouseOverride = -1;  // -1: follow the platform
};
InputGlobals& G() {
    static InputGlobals g;
    return g;
}
}  // namespace

void Input::Update() {
    auto& g = G();
    g.state.BeginFrame();
    if (auto source = g.source) source->Poll(Time::GetFrameCount(), g.state);
    g.state.EndFrame();
}

void Input::SetSource(std::shared_ptr<InputSource> source) { G().source = std::move(source); }
std::shared_ptr<InputSource> Input::GetSource() { return G().source; }

int Input::GetTouchCount() { return static_cast<int>(G().state.m_touches.size()); }

Touch Input::GetTouch(int index) {
    auto& t = G().state.m_touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<size_t>(index)];
}

std::vector<Touch> Input::GetTouches() { return G().state.m_touches; }

bool Input::GetTouchSupported() {
    if (G().touchOverride >= 0) return G().touchOverride != 0;
    return Application::IsMobilePlatform();
}
void Input::SetTouchSupported(bool supported) { G().touchOverride = supported ? 1 : 0; }

bool Input::GetMousePresent() {
    if (G().mouseOverride >= 0) return G().mouseOverride != 0;
    return !Application::IsMobilePlatform();
}
void Input::SetMousePresent(bool present) { G().mouseOverride = present ? 1 : 0; }

Vector3 Input::GetMousePosition() { return Vector3(G().state.m_mousePosition); }

bool Input::GetMouseButton(int button) {
    return button >= 0 && button < InputState::Buttons && G().state.m_held[button];
}
bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < InputState::Buttons && G().state.m_down[button];
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < InputState::Buttons && G().state.m_up[button];
}

float Input::GetAxis(std::string_view name) { return name == ScrollWheelAxis ? G().state.m_scroll : 0.0f; }

bool Input::IsPointerOverUI() { return G().overUI ? G().overUI() : false; }
void Input::SetPointerOverUIQuery(std::function<bool()> query) { G().overUI = std::move(query); }

void Input::ResetForTests() { G() = InputGlobals{}; }

// Scripts read the pointer state; feeding input stays with the frame loop's source.
ENGINE_REGISTER(Input) {
    lua::Class<Input>("engine.Input")
        .Constant("ScrollWheelAxis", Input::ScrollWheelAxis)
        .StaticProperty("touchCount", &Input::GetTouchCount)
        .StaticProperty("touches", &Input::GetTouches)
        .StaticProperty("touchSupported", &Input::GetTouchSupported)
        .StaticProperty("mousePresent", &Input::GetMousePresent)
        .StaticProperty("mousePosition", &Input::GetMousePosition)
        .Static("GetTouch", &Input::GetTouch)
        .Static("GetMouseButton", &Input::GetMouseButton)
        .Static("GetMouseButtonDown", &Input::GetMouseButtonDown)
        .Static("GetMouseButtonUp", &Input::GetMouseButtonUp)
        .Static("GetAxis", [](const std::string& name) { return Input::GetAxis(name); })
        .Static("IsPointerOverUI", &Input::IsPointerOverUI);
    lua::ValueClass<Touch>("engine.Touch")
        .Constructor<>()
        .Field("fingerId", &Touch::fingerId)
        .Field("phase", &Touch::phase)
        .Field("position", &Touch::position)
        .Field("deltaPosition", &Touch::deltaPosition)
        .Field("tapCount", &Touch::tapCount);
    lua::Enum<TouchPhase>("engine.TouchPhase")
        .Value("Began", TouchPhase::Began)
        .Value("Moved", TouchPhase::Moved)
        .Value("Stationary", TouchPhase::Stationary)
        .Value("Ended", TouchPhase::Ended)
        .Value("Canceled", TouchPhase::Canceled);
}

}  // namespace engine
