/*
 * Keeps one process-wide table of layer names, indexed by layer number; lookups and masks read it
 * as it stands at each call.
 */
#include "engine/core/Layers.h"

namespace engine {

std::array<std::string, Layers::kCount>& Layers::Names() {
    static std::array<std::string, kCount> names = [] {
        std::array<std::string, kCount> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

int Layers::NameToLayer(std::string_view name) {
    const auto& names = Names();
    // Unnamed slots never match, and the lowest index wins when two layers share a name.
    for (int i = 0; i < kCount; ++i)
        if (!names[size_t(i)].empty() && names[size_t(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    return layer >= 0 && layer < kCount ? Names()[size_t(layer)] : std::string();
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) Names()[size_t(layer)] = std::move(name);
}

int Layers::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    // With the default names, Water and UI give 16 | 32 = 48.
    for (auto name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= 1 << layer;
    return mask;
}

}  // namespace engine
