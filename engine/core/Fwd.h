#pragma once
// Forward declarations of the public classes of engine/core (objects, components, the frame loop),
// for headers that only name them. Include the class's own header to use one.

namespace engine {

class Application;
class Behaviour;
class Component;
class Debug;
class Engine;
class Error;
class GUI;
struct GUICommand;
class GUILayout;
struct GUIStyle;
class GameObject;
class LogCapture;
class Object;
class Random;
template <class T>
class Ref;
class Scene;
class Time;
class Transform;

}  // namespace engine
