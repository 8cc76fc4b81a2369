#include "engine/java/JavaBridge.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine::java {

namespace {
std::unordered_map<std::string, JavaClassDef>& Classes() {
    static std::unordered_map<std::string, JavaClassDef> classes;
    return classes;
}
}  // namespace

void JavaBridge::RegisterClass(const std::string& jniName, JavaClassDef definition) {
    Classes()[jniName] = std::move(definition);
}
void JavaBridge::UnregisterClass(const std::string& jniName) { Classes().erase(jniName); }
bool JavaBridge::HasClass(const std::string& jniName) { return Classes().count(jniName) != 0; }

const JavaClassDef* JavaBridge::Find(const std::string& jniName) {
    auto it = Classes().find(jniName);
    return it == Classes().end() ? nullptr : &it->second;
}

void JavaBridge::SendMessage(const std::string& objectName, const std::string& method, const std::string& message) {
    Engine::Post([objectName, method, message] {
        GameObject* target = GameObject::Find(objectName);
        if (!target) {
            Debug::LogError("SendMessage: no object named '" + objectName + "' for " + method);
            return;
        }
        try {
            if (!target->SendMessage(method, std::any(message)))
                Debug::LogError("SendMessage: '" + objectName + "' has no method " + method);
        } catch (const std::exception& e) {
            Debug::LogError("SendMessage " + objectName + "." + method + ": " + e.what());
        }
    });
}

AndroidJavaClass::AndroidJavaClass(const std::string& jniName) : m_name(jniName) {
    if (!JavaBridge::Find(jniName)) throw JavaException("java.lang.ClassNotFoundException: " + jniName);
}

JavaValue AndroidJavaClass::Invoke(const std::string& method, const std::vector<JavaValue>& args) const {
    const JavaClassDef* def = JavaBridge::Find(m_name);
    if (!def) throw JavaException("java.lang.ClassNotFoundException: " + m_name);
    auto it = def->statics.find(method);
    if (it == def->statics.end()) throw JavaException("java.lang.NoSuchMethodError: " + m_name + "." + method);
    return it->second(args);
}

namespace {
template <class T>
T As(const JavaValue& v, const std::string& where, const char* kind) {
    if (const T* t = std::get_if<T>(&v)) return *t;
    throw JavaException("java.lang.ClassCastException: " + where + " did not return " + kind);
}
}  // namespace

void AndroidJavaClass::CallStatic(const std::string& method, const std::vector<JavaValue>& args) const {
    Invoke(method, args);
}
std::string AndroidJavaClass::CallStaticString(const std::string& method, const std::vector<JavaValue>& args) const {
    return As<std::string>(Invoke(method, args), m_name + "." + method, "a String");
}
int AndroidJavaClass::CallStaticInt(const std::string& method, const std::vector<JavaValue>& args) const {
    return As<int>(Invoke(method, args), m_name + "." + method, "an int");
}
bool AndroidJavaClass::CallStaticBool(const std::string& method, const std::vector<JavaValue>& args) const {
    return As<bool>(Invoke(method, args), m_name + "." + method, "a boolean");
}

}  // namespace engine::java
