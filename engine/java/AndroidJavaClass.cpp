/*
 * Calls static methods of a registered shell class by name and checks the kind of the result. The
 * handle keeps only the class name; the CallStatic methods go through Invoke, which finds the
 * class and method in JavaBridge, and As then unpacks the value or throws.
 */
#include "engine/java/AndroidJavaClass.h"

namespace engine::java {

AndroidJavaClass::AndroidJavaClass(const std::string& jniName) : m_name(jniName) {
    if (!JavaBridge::Find(jniName)) throw JavaException("java.lang.ClassNotFoundException: " + jniName);
}

JavaValue AndroidJavaClass::Invoke(const std::string& method, const std::vector<JavaValue>& args) const {
    // Looked up on each call, since the class may have been unregistered or replaced after the
    // constructor found it.
    const JavaClassDef* def = JavaBridge::Find(m_name);
    if (!def) throw JavaException("java.lang.ClassNotFoundException: " + m_name);
    auto it = def->statics.find(method);
    if (it == def->statics.end()) throw JavaException("java.lang.NoSuchMethodError: " + m_name + "." + method);
    return it->second(args);
}

namespace {
template <class T>
T As(const JavaValue& v, const std::string& where, const char* kind) {
    // The kind must match exactly: an int 1 is not taken as a bool, and an empty result is not an
    // empty string.
    if (const T* t = std::get_if<T>(&v)) return *t;
    throw JavaException("java.lang.ClassCastException: " + where + " did not return " + kind);
}
}  // namespace

void AndroidJavaClass::CallStatic(const std::string& method, const std::vector<JavaValue>& args) const {
    // A result of whatever kind is dropped.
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
