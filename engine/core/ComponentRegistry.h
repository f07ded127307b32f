#pragma once
// Component types by name, so that scene and template files can create them.
// Each folder registers its own types in one function (RegisterXComponents), which the
// app and the tests call; no static initialisers that a linker could drop.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    void Register() {
        factories_[T::kTypeName] = [] { return std::make_unique<T>(); };
    }
    bool Has(std::string_view typeName) const { return factories_.find(typeName) != factories_.end(); }
    // Null when the type is unknown.
    std::unique_ptr<Component> Create(std::string_view typeName) const;
    // The type's factory, for code making many of one type (null when unknown); it stays
    // valid while the registry lives.
    const Factory* FactoryFor(std::string_view typeName) const {
        auto it = factories_.find(typeName);
        return it == factories_.end() ? nullptr : &it->second;
    }
    // A fresh instance, used to tell which fields differ from their defaults.
    std::unique_ptr<Component> CreateDefault(std::string_view typeName) const { return Create(typeName); }

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

void RegisterCoreComponents(ComponentRegistry& registry);

}  // namespace engine
