#pragma once
// Sorting layers: named draw layers with a stable id and an order. Renderers refer to a layer by id;
// layers draw in order of their value (lower first). The layer "Default" (id 0) always exists.
// Main thread.
#include <string>
#include <vector>

namespace engine {

class SortingLayer {
public:
    int id = 0;
    std::string name;
    int value = 0;  // position in the layer order

    // Every layer, in draw order.
    static std::vector<SortingLayer> GetLayers();
    // Appends a layer at the end of the order and answers its id; an existing name answers its id.
    static int Add(const std::string& name);
    // Id of the layer of that name; 0 (the Default layer) when there is none.
    static int NameToID(const std::string& name);
    // Name of the layer with that id; empty when there is none.
    static std::string IDToName(int id);
    static bool IsValid(int id);
    // Order value of the layer with that id; 0 for an unknown id (drawn with Default).
    static int GetLayerValueFromID(int id);
    static int GetLayerValueFromName(const std::string& name);

    // Back to the Default layer alone (tests).
    static void ResetForTests();
};

}  // namespace engine
