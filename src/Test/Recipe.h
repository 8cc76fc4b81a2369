/*
 * Holds data in two styles. The recipe types have plain public members that are written directly,
 * while the waypoint and icon classes keep Ref members private and take and return raw pointers
 * through accessors.
 */
#pragma once
// Editor-facing data layouts: a recipe of ingredients, a list of waypoints, a data asset with a
// preview icon. None of them acts.
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fwd.h"
#include "engine/render/Texture2D.h"

// The explicit values keep each unit's number fixed when the names are reordered.
enum class IngredientUnit { Spoon = 0, Cup = 1, Bowl = 2, Piece = 3 };

// A default ingredient has an empty name and an amount of one Spoon.
struct Ingredient {
    std::string name;
    int amount = 1;
    IngredientUnit unit = IngredientUnit::Spoon;
};

class Recipe : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "Recipe"; }
    Ingredient potionResult;
    std::vector<Ingredient> potionIngredients;
};

class WaypointPath : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "WaypointPath"; }
    std::vector<engine::Transform*> GetWayPointArray() const;
    void SetWayPointArray(const std::vector<engine::Transform*>& list);

private:
    // Same order and length as the list last set.
    std::vector<engine::Ref<engine::Transform>> wayPointArray;
};

class ExampleTexture : public engine::Object {
public:
    const char* GetTypeName() const override { return "ExampleTexture"; }
    engine::Texture2D* GetPreviewIcon() const;
    void SetPreviewIcon(engine::Texture2D* t);

private:
    engine::Ref<engine::Texture2D> PreviewIcon;
};
