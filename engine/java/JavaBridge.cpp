/*
 * Holds the table of registered shell classes and carries messages from the shell to scene
 * objects. Lookups read the table directly, while SendMessage touches no scene state itself and
 * posts the work to the engine.
 */
#include "engine/java/JavaBridge.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine::java {

namespace {
std::unordered_map<std::string, JavaClassDef>& Classes() {
    // Made on first use, so it exists even when a class is registered during static
    // initialization.
    static std::unordered_map<std::string, JavaClassDef> classes;
    return classes;
}
}  // namespace

void JavaBridge::RegisterClass(const std::string& jniName, JavaClassDef definition) {
    // An existing class of that name is replaced.
    Classes()[jniName] = std::move(definition);
}
void JavaBridge::UnregisterClass(const std::string& jniName) { Classes().erase(jniName); }
bool JavaBridge::HasClass(const std::string& jniName) { return Classes().count(jniName) != 0; }

// The pointer stays valid until the class is unregistered.
const JavaClassDef* JavaBridge::Find(const std::string& jniName) {
    auto it = Classes().find(jniName);
    return it == Classes().end() ? nullptr : &it->second;
}

void JavaBridge::SendMessage(const std::string& objectName, const std::string& method, const std::string& message) {
    // The strings are captured by copy because the task outlives this call.
    Engine::Post([objectName, method, message] {
        GameObject* target = GameObject::Find(objectName);
        if (!target) {
            Debug::LogError("SendMessage: no object named '" + objectName + "' for " + method);
            return;
        }
        // An exception from the method ends here as a log entry and does not reach the code that
        // runs the posted task.
        try {
            if (!target->SendMessage(method, std::any(message)))
                Debug::LogError("SendMessage: '" + objectName + "' has no method " + method);
        } catch (const std::exception& e) {
            Debug::LogError("SendMessage " + objectName + "." + method + ": " + e.what());
        }
    });
}

}  // namespace engine::java
