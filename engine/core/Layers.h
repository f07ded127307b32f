#pragma once
// Named object layers (32 of them). The physics layer adds its collision matrix on top.

#include <array>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static void SetName(int layer, std::string name);
    // Bit mask of the named layers (unknown names are ignored).
    static int GetMask(std::initializer_list<std::string_view> names);

private:
    static std::array<std::string, kCount>& Names();
};

}  // namespace engine
