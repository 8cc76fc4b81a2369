/*
 * Switches the scene objects of one gear type, either at once or through the shared fade manager.
 * A fade-in activates the object straight away, while a fade-out leaves that to a shared callback
 * run at its end. OnDisable withdraws the objects from the fade manager. Destroyed objects are
 * passed over in each of these paths.
 */
#include "VIror/Scene/Gear/GearEntity.h"

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Scene/Gear/GearActiveGroup.h"
#include "engine/lua/Register.h"

namespace VIror {

const SpriteFadeMgr::FadeCallback& GearEntity::FaceOutCallback() {
    static const SpriteFadeMgr::FadeCallback s_faceOutCallback = [](engine::GameObject* obj) {
        if (obj) obj->SetActive(false);
    };
    return s_faceOutCallback;
}

// Gives the log lines a name, or an empty text when the group or its object is gone, so logging
// works without a group.
std::string GearEntity::GroupName() const {
    const GearActiveGroup* g = group.Get();
    const engine::GameObject* go = g ? g->GetGameObject() : nullptr;
    return go ? go->GetName() : std::string();
}

void GearEntity::SetActive(bool active) {
    for (const auto& r : gameObjectList) {
        if (engine::GameObject* go = r.Get()) go->SetActive(active);
        else XDebug::LogError("GearActive.SetActive gameObject == null name:{0} type:{1}", GroupName(), gearType);
    }
}

void GearEntity::SetActiveFade(bool active, SpriteFadeType fadeType, float fadeTime) {
    for (const auto& r : gameObjectList) {
        engine::GameObject* go = r.Get();
        if (!go) {
            XDebug::LogError("GearActive.SetActive gameObject == null name:{0}", GroupName());
            continue;
        }
        if (active) {
            // No callback is needed here, since the object is activated on the next line and stays
            // so.
            SpriteFadeMgr::Instance()->FadeIn(go, fadeType, fadeTime, nullptr);
            go->SetActive(true);
        } else {
            // The object must stay active while it fades, or it would vanish at once; the callback
            // deactivates it afterwards.
            SpriteFadeMgr::Instance()->FadeOut(go, fadeType, fadeTime, FaceOutCallback());
        }
    }
}

void GearEntity::OnDisable() {
    // Fades start through Instance(), so without an existing manager there is nothing to withdraw
    // and none is created for it.
    SpriteFadeMgr* fades = SpriteFadeMgr::InstanceIfCreated();
    if (!fades) return;
    for (const auto& r : gameObjectList)
        if (engine::GameObject* go = r.Get()) fades->RemoveObject(go);
}

ENGINE_REGISTER(GearEntity) {
    using E = GearEntity;
    engine::lua::Class<E>("VIror.GearEntity")
        .Constructor<>()
        .Field("gearType", &E::gearType)
        .Property(
            "gameObjectList",
            [](const E& e) {
                // Destroyed objects stay in the result as null, so the indexes match the stored
                // list.
                std::vector<engine::GameObject*> out;
                for (const auto& r : e.gameObjectList) out.push_back(r.Get());
                return out;
            },
            [](E& e, const std::vector<engine::GameObject*>& list) {
                e.gameObjectList.assign(list.begin(), list.end());
            });
}

}  // namespace VIror
