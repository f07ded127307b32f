#pragma once
// Operations of components that scene files can bind to a button by name. A component type
// registers its operations once, with its components (RegisterXComponents):
//
//   engine::OperationRegistry::Get().Add("StartGame_OnClick", &GameController::StartGame_OnClick);
//   engine::OperationRegistry::Get().Add("LoadLevel", &LevelMenu::LoadLevel);  // (int) from "3"
//
// and a Button lists bindings { target object, component type, operation, argument } that
// run in order when it is clicked. Operations take no argument, or one std::string, int,
// float or bool parsed from the binding's argument text.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {

class OperationRegistry {
public:
    // Returns false (logged) when the argument text does not fit the operation.
    using Operation = std::function<bool(Component& target, const std::string& argument)>;

    // The process's registry (types register once; registering again replaces).
    static OperationRegistry& Get();

    void Add(std::string_view componentType, std::string_view name, Operation operation);
    template <class T>
    void Add(std::string_view name, void (T::*method)());
    template <class T, class A>
    void Add(std::string_view name, void (T::*method)(A));

    const Operation* Find(std::string_view componentType, std::string_view name) const;
    // Runs `name` on `target` with `argument`. False (logged naming `context`) when the
    // component's type has no such operation or the argument does not fit.
    bool Invoke(Component& target, std::string_view name, const std::string& argument, std::string_view context) const;

    // Parses an argument text; false when it is not a value of that type.
    static bool Parse(const std::string& text, std::string& out);
    static bool Parse(const std::string& text, int& out);
    static bool Parse(const std::string& text, float& out);
    static bool Parse(const std::string& text, bool& out);

private:
    std::map<std::string, std::map<std::string, Operation, std::less<>>, std::less<>> operations_;
};

template <class T>
void OperationRegistry::Add(std::string_view name, void (T::*method)()) {
    Add(T::kTypeName, name, [method](Component& target, const std::string&) {
        (static_cast<T&>(target).*method)();
        return true;
    });
}

template <class T, class A>
void OperationRegistry::Add(std::string_view name, void (T::*method)(A)) {
    Add(T::kTypeName, name, [method](Component& target, const std::string& argument) {
        std::remove_cvref_t<A> value{};
        if (!Parse(argument, value)) return false;
        (static_cast<T&>(target).*method)(value);
        return true;
    });
}

}  // namespace engine
