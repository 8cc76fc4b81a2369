#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

namespace detail {
struct World;
// The behaviour lists the frame passes walk (World::lists).
enum PassList : int { kAllList, kStartList, kUpdateList, kCoroutineList, kLateUpdateList, kGUIList, kPassListCount };
}

// A resumable routine: called once per frame after Update; answers true to be called again.
using Routine = std::function<bool()>;

// A component with the lifecycle callbacks. Awake runs at the first activation, OnEnable each time
// it becomes active and enabled, Start before its first Update, OnDisable always before OnDestroy.
class Behaviour : public Component {
public:
    Behaviour();
    ~Behaviour() override;
    const char* GetTypeName() const override { return "Behaviour"; }

    bool IsEnabled() const { return Has(kEnabledBit); }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return Has(kEnabledBit | kObjectActiveBit) && !IsDestroyed(); }

    // Runs the routine's first step now; then once per frame until it answers false or this
    // behaviour is disabled or destroyed. Answers an id for StopCoroutine (0 when it ended at once).
    int StartCoroutine(Routine routine);
    void StopCoroutine(int id);
    void StopAllCoroutines();

    // The frame loop calls Update, LateUpdate and OnGUI only on behaviours that override them: the
    // first call of one of these defaults takes the behaviour out of that pass for good. An override
    // therefore never calls the default it replaces.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { m_hotFlags |= kUpdateBit; }
    virtual void LateUpdate() { m_hotFlags |= kLateUpdateBit; }
    // The debug GUI pass, after rendering (engine/core/GUI.h).
    virtual void OnGUI() { m_hotFlags |= kGUIBit; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;  // the frame loop runs Start, Update and the coroutines
    friend class Component;
    friend struct detail::World;
    // The state the frame passes read, in Object::m_hotFlags: enabled; its object active in the
    // hierarchy (kept by the object); started; and the pass defaults that ran.
    static constexpr uint8_t kEnabledBit = 1, kObjectActiveBit = 2, kStartedBit = 4, kUpdateBit = 8,
                             kLateUpdateBit = 16, kGUIBit = 32;
    bool Has(uint8_t bits) const { return (m_hotFlags & bits) == bits; }
    void Put(uint8_t bit, bool on) { m_hotFlags = static_cast<uint8_t>(on ? m_hotFlags | bit : m_hotFlags & ~bit); }
    // This behaviour's index in each of the frame passes' lists; kNoSlot when not in it.
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    uint32_t m_slots[detail::kPassListCount];
    uint64_t m_order;           // creation order
    bool m_awoken = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    struct Coroutine {
        int id;
        Routine routine;
    };
    std::vector<Coroutine> m_coroutines;
    void ResumeCoroutines();
};

}  // namespace engine
