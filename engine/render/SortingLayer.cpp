#include "engine/render/SortingLayer.h"

namespace engine {

namespace {
struct Layers {
    std::vector<SortingLayer> list{SortingLayer{0, "Default", 0}};
    int nextId = 1;
};
Layers& L() {
    static Layers l;
    return l;
}
const SortingLayer* FindId(int id) {
    for (auto& l : L().list)
        if (l.id == id) return &l;
    return nullptr;
}
const SortingLayer* FindName(const std::string& name) {
    for (auto& l : L().list)
        if (l.name == name) return &l;
    return nullptr;
}
}  // namespace

std::vector<SortingLayer> SortingLayer::GetLayers() { return L().list; }

int SortingLayer::Add(const std::string& name) {
    if (auto* l = FindName(name)) return l->id;
    SortingLayer layer{L().nextId++, name, static_cast<int>(L().list.size())};
    L().list.push_back(layer);
    return layer.id;
}

int SortingLayer::NameToID(const std::string& name) {
    auto* l = FindName(name);
    return l ? l->id : 0;
}

std::string SortingLayer::IDToName(int id) {
    auto* l = FindId(id);
    return l ? l->name : std::string();
}

bool SortingLayer::IsValid(int id) { return FindId(id) != nullptr; }

int SortingLayer::GetLayerValueFromID(int id) {
    auto* l = FindId(id);
    return l ? l->value : 0;
}

int SortingLayer::GetLayerValueFromName(const std::string& name) {
    auto* l = FindName(name);
    return l ? l->value : 0;
}

void SortingLayer::ResetForTests() { L() = Layers{}; }

}  // namespace engine
