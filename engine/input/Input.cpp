/*
 * Serves pointer state to game code from one shared InputGlobals. Once per frame Update opens the
 * state, lets the installed source fill it and closes it, and the getters read the result until
 * the next Update. Touch and mouse support come from the platform unless overridden, and the UI
 * check is passed on to an installed query.
 */
#include "engine/input/Input.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/InputState.h"
#include "engine/lua/Register.h"

namespace engine {

namespace {
struct InputGlobals {
    InputState state;
    std::shared_ptr<InputSource> source;
    std::function<bool()> overUI;
    int touchOverride = -1, mouseOverride = -1;  // -1: follow the platform
};
// Built on first use, so callers do not depend on the order in which statics are initialised.
InputGlobals& G() {
    static InputGlobals g;
    return g;
}
}  // namespace

void Input::Update() {
    auto& g = G();
    g.state.BeginFrame();
    // The local shared_ptr keeps the source alive through Poll even if SetSource replaces it
    // meanwhile. Without a source the frame is still begun and ended.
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
    // Once set, the override is 0 or 1 and hides the platform's answer; only ResetForTests brings
    // back -1.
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
    // The range test comes first, so a bad button number answers false without indexing the array.
    return button >= 0 && button < InputState::Buttons && G().state.m_held[button];
}
bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < InputState::Buttons && G().state.m_down[button];
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < InputState::Buttons && G().state.m_up[button];
}

// Compares the text exactly, including case.
float Input::GetAxis(std::string_view name) { return name == ScrollWheelAxis ? G().state.m_scroll : 0.0f; }

// Asks the query on each call, with no caching. Calling an empty std::function would throw, hence
// the test; installing an empty one removes the query.
bool Input::IsPointerOverUI() { return G().overUI ? G().overUI() : false; }
void Input::SetPointerOverUIQuery(std::function<bool()> query) { G().overUI = std::move(query); }

// Also drops the source, the UI query and both overrides, so a test must install its own again.
void Input::ResetForTests() { G() = InputGlobals{}; }

// Scripts read the pointer state; feeding input stays with the frame loop's source.
ENGINE_REGISTER(Input) {
    // The properties have no setters, so scripts can read the support flags but not override them.
    // GetAxis goes through a lambda that takes a std::string and passes it on as a view.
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
}

}  // namespace engine
