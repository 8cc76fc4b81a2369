/*
 * Takes a rectangle from GUI::NextLine and hands it to the matching GUI control.
 */
#include "engine/core/GUILayout.h"

#include "engine/core/GUI.h"

namespace engine {

void GUILayout::Label(const std::string& text, const GUIStyle* style) { GUI::Label(GUI::NextLine(0, GUI::LineHeight), text, style); }
void GUILayout::Box(const std::string& text, const GUIStyle* style) { GUI::Box(GUI::NextLine(0, GUI::LineHeight), text, style); }
// The line is taken from the outer view before the new one opens, so later outer controls continue
// below height.
Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, float width, float height) {
    return GUI::BeginScrollView(GUI::NextLine(width, height), scrollPosition);
}
void GUILayout::EndScrollView() { GUI::EndScrollView(); }

}  // namespace engine
