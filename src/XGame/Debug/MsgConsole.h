#pragma once
// Collects the engine's error and exception messages and lists them, newest first, in a scroll view
// of the debug GUI. Deliberately outside the system's namespace: scenes name it as MsgConsole.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GUIStyle.h"
#include "engine/math/Vector.h"

class MsgConsole : public engine::Behaviour {
public:
    struct MsgRecvInvo {
        std::string msg;
        engine::LogType type;
    };
    static constexpr const char* Title = "Msg Console";

    const char* GetTypeName() const override { return "MsgConsole"; }

    bool ShowMsg = true;
    engine::GUIStyle NormalStyle{"Normal"};
    engine::GUIStyle WarningStyle{"Warning"};
    engine::GUIStyle ErrorStyle{"Error"};
    engine::Vector2 scrollPosition{};
    float Width = 300.0f;
    float Height = 200.0f;

    // In arrival order; the list only grows.
    const std::vector<MsgRecvInvo>& GetMsgList() const { return _msgList; }

    void Awake() override;
    void OnGUI() override;
    // Leaves the log stream, so nothing is appended to a destroyed console.
    void OnDestroy() override;

private:
    std::vector<MsgRecvInvo> _msgList;
    int m_listenerId = 0;
};
