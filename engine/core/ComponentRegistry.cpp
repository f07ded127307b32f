#include "engine/core/ComponentRegistry.h"

namespace engine {

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) const {
    auto it = factories_.find(typeName);
    return it == factories_.end() ? nullptr : it->second();
}

void RegisterCoreComponents(ComponentRegistry& registry) {
    // Transform is created with every object and never listed in files.
}

}  // namespace engine
