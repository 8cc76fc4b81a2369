#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// A resumable routine: called once per frame after Update; answers true to be called again.
using Routine = std::function<bool()>;

// A component with the lifecycle callbacks. Awake runs at the first activation, OnEnable each time
// it becomes active and enabled, Start before its first Update, OnDisable always before OnDestroy.
class Behaviour : public Component {
public:
    Behaviour();
    ~Behaviour() override;
    const char* GetTypeName() const override { return "Behaviour"; }

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Runs the routine's first step now; then once per frame until it answers false or this
    // behaviour is disabled or destroyed. Answers an id for StopCoroutine (0 when it ended at once).
    int StartCoroutine(Routine routine);
    void StopCoroutine(int id);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // The debug GUI pass, after rendering (engine/core/GUI.h).
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;  // the frame loop runs Start, Update and the coroutines
    friend class Component;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    struct Coroutine {
        int id;
        Routine routine;
    };
    std::vector<Coroutine> m_coroutines;
    void ResumeCoroutines();
};

}  // namespace engine
