#pragma once
// The phone shell bridge. The shell's classes are registered by their JNI name (package with '/'
// separators, "com/game/sdk/Context"); scripts and host code look a class up by that name and call
// its static methods with text, int and bool arguments. The shell talks back by sending a text
// message to a method of a named scene object. On a desktop nothing is registered, so lookups fail
// the way they do on a device without the shell; tests register fake classes. Main thread only,
// except SendMessage.
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine::java {

// A value crossing the bridge: nothing (void), text, a 32-bit int or a bool.
using JavaValue = std::variant<std::monostate, std::string, int, bool>;
using JavaStatic = std::function<JavaValue(const std::vector<JavaValue>& args)>;

// Thrown for a class that is not there, a method it lacks, or a result of the wrong kind; and by
// shell methods that fail. The message reads like the shell's ("java.lang.ClassNotFoundException: x").
class JavaException : public std::runtime_error {
public:
    explicit JavaException(const std::string& message) : std::runtime_error(message) {}
};

// A shell class: its static methods by name.
struct JavaClassDef {
    std::unordered_map<std::string, JavaStatic> statics;
};

class JavaBridge {
public:
    static void RegisterClass(const std::string& jniName, JavaClassDef definition);
    static void UnregisterClass(const std::string& jniName);
    static bool HasClass(const std::string& jniName);
    // The shell's way back: calls method(message) on every component of the active scene object
    // objectName (GameObject::SendMessage), on the main thread in the next frame. A missing object
    // or method is logged as an error, and so is an exception the method throws.
    static void SendMessage(const std::string& objectName, const std::string& method, const std::string& message);

private:
    friend class AndroidJavaClass;
    static const JavaClassDef* Find(const std::string& jniName);
};

}  // namespace engine::java
