#pragma once
// Forward declarations of the public classes of engine/ui (the UI toolkit), for headers that only
// name them. Include the class's own header to use one.

namespace engine::ui {

class Container;
class Element;
class UIConfig;

}  // namespace engine::ui
