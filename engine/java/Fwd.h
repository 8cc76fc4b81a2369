#pragma once
// Forward declarations of the public classes of engine/java (the phone shell bridge), for headers
// that only name them. Include the class's own header to use one.

namespace engine::java {

class AndroidJavaClass;
class JavaBridge;
class JavaException;
struct JavaClassDef;

}  // namespace engine::java
