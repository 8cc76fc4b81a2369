#pragma once
#include <string>
#include <vector>

#include "engine/java/JavaBridge.h"

namespace engine::java {

// A handle on a registered class, as a shell lookup gives it.
class AndroidJavaClass {
public:
    // Throws JavaException "java.lang.ClassNotFoundException: <name>" when no such class is registered.
    explicit AndroidJavaClass(const std::string& jniName);
    const std::string& GetName() const { return m_name; }

    void CallStatic(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    std::string CallStaticString(const std::string& method, const std::vector<JavaValue>& args) const;
    int CallStaticInt(const std::string& method, const std::vector<JavaValue>& args) const;
    bool CallStaticBool(const std::string& method, const std::vector<JavaValue>& args) const;

private:
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args) const;
    std::string m_name;
};

}  // namespace engine::java
