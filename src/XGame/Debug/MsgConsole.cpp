/*
 * Subscribes to the engine log in Awake, keeps errors and exceptions, and draws them in OnGUI
 * until OnDestroy ends the subscription through the stored listener id.
 */
#include "XGame/Debug/MsgConsole.h"

#include "engine/core/GUILayout.h"
#include "engine/lua/Register.h"

void MsgConsole::Awake() {
    m_listenerId = engine::Debug::AddListener([this](const std::string& message, const std::string&, engine::LogType type) {
        // Other log types are dropped on arrival, so they cannot be shown later.
        if (type == engine::LogType::Error || type == engine::LogType::Exception) _msgList.push_back({message, type});
    });
}

void MsgConsole::OnGUI() {
    if (!ShowMsg || _msgList.empty()) return;
    engine::GUILayout::Label(Title, &ErrorStyle);
    // The returned position is stored and passed in again at the next call, which is how scrolling
    // persists between draws.
    scrollPosition = engine::GUILayout::BeginScrollView(scrollPosition, Width, Height);
    for (auto it = _msgList.rbegin(); it != _msgList.rend(); ++it) engine::GUILayout::Label(it->msg, &ErrorStyle);
    engine::GUILayout::EndScrollView();
}

void MsgConsole::OnDestroy() {
    // Zero means no subscription, so a console that never ran Awake removes nothing.
    if (m_listenerId != 0) engine::Debug::RemoveListener(m_listenerId);
    m_listenerId = 0;
}

ENGINE_REGISTER(MsgConsole) {
    engine::lua::Class<MsgConsole>("MsgConsole").Base<engine::Behaviour>()
        .Field("ShowMsg", &MsgConsole::ShowMsg)
        .Field("NormalStyle", &MsgConsole::NormalStyle)
        .Field("WarningStyle", &MsgConsole::WarningStyle)
        .Field("ErrorStyle", &MsgConsole::ErrorStyle)
        .Field("scrollPosition", &MsgConsole::scrollPosition)
        .Field("Width", &MsgConsole::Width)
        .Field("Height", &MsgConsole::Height);
}
