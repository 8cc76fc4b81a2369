/*
 * Registers the sample data types with the Lua layer and converts between stored references and
 * raw pointers. Recipe and Ingredient have public members, bound directly as fields; the waypoint
 * list and the preview icon are private, so they are bound through their getters and setters.
 */
#include "Test/Recipe.h"

#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/render/Texture2D.h"

// Builds a new vector on each call, so changing the result does not change the path. A reference
// that reads as null keeps its place as a null entry, so indices match the stored list.
std::vector<engine::Transform*> WaypointPath::GetWayPointArray() const {
    std::vector<engine::Transform*> out;
    for (const auto& t : wayPointArray) out.push_back(t.Get());
    return out;
}

void WaypointPath::SetWayPointArray(const std::vector<engine::Transform*>& list) {
    // Replaces the whole list, wrapping each pointer in a Ref; an empty list clears the path.
    wayPointArray.assign(list.begin(), list.end());
}

engine::Texture2D* ExampleTexture::GetPreviewIcon() const { return PreviewIcon.Get(); }
void ExampleTexture::SetPreviewIcon(engine::Texture2D* t) { PreviewIcon = t; }

// For scene documents only: the samples are not part of the scripting interface.
ENGINE_REGISTER(Recipe) {
    engine::lua::Enum<IngredientUnit>("IngredientUnit")
        .Value("Spoon", IngredientUnit::Spoon)
        .Value("Cup", IngredientUnit::Cup)
        .Value("Bowl", IngredientUnit::Bowl)
        .Value("Piece", IngredientUnit::Piece);
    engine::lua::ValueClass<Ingredient>("Ingredient")
        .DocumentsOnly()
        .Constructor<>()
        .Field("name", &Ingredient::name)
        .Field("amount", &Ingredient::amount)
        .Field("unit", &Ingredient::unit);
    engine::lua::Class<Recipe>("Recipe")
        .DocumentsOnly()
        .Base<engine::Behaviour>()
        .Field("potionResult", &Recipe::potionResult)
        .Field("potionIngredients", &Recipe::potionIngredients);
    engine::lua::Class<WaypointPath>("WaypointPath")
        .DocumentsOnly()
        .Base<engine::Behaviour>()
        .Property("wayPointArray", &WaypointPath::GetWayPointArray, &WaypointPath::SetWayPointArray)
        .DocumentOnly({"wayPointArray"});
    // Derives from Object and not Behaviour, so no Behaviour base is named here.
    engine::lua::Class<ExampleTexture>("ExampleTexture")
        .DocumentsOnly()
        .Property("PreviewIcon", &ExampleTexture::GetPreviewIcon, &ExampleTexture::SetPreviewIcon);
}
