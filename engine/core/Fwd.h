#pragma once
// Forward declarations of the public classes of engine/core (objects, components, the frame loop),
// for headers that only name them. Include the class's own header to use one.

#include "engine/base/Fwd.h"

namespace engine {

class Application;
class Behaviour;
class Component;
class Debug;
class Engine;
class GUI;
struct GUICommand;
class GUILayout;
struct GUIStyle;
class GameObject;
class LogCapture;
class Random;
class Scene;
class Time;
class Transform;

}  // namespace engine
