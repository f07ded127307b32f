/*
 * Maps a component type name and an operation name to a callable, then runs it with an argument
 * given as text. Add fills the two-level map, and Invoke finds the entry under the target's own
 * type name. The one-argument Add template wraps a method in a lambda that calls Parse, so a
 * failed Parse returns through the lambda to Invoke, which logs it.
 */
#include "engine/ui/OperationRegistry.h"

#include <charconv>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

OperationRegistry& OperationRegistry::Get() {
    static OperationRegistry registry;
    return registry;
}

void OperationRegistry::Add(std::string_view componentType, std::string_view name, Operation operation) {
    operations_[std::string(componentType)][std::string(name)] = std::move(operation);
}

const OperationRegistry::Operation* OperationRegistry::Find(std::string_view componentType,
                                                            std::string_view name) const {
    auto type = operations_.find(componentType);
    if (type == operations_.end()) return nullptr;
    auto op = type->second.find(name);
    // Points into the map, whose nodes stay put when other operations are added.
    return op == type->second.end() ? nullptr : &op->second;
}

bool OperationRegistry::Invoke(Component& target, std::string_view name, const std::string& argument,
                               std::string_view context) const {
    const Operation* operation = Find(target.TypeName(), name);
    if (!operation) {
        Log::Error("{}: {} has no bindable operation '{}'", context, target.TypeName(), name);
        return false;
    }
    if (!(*operation)(target, argument)) {
        Log::Error("{}: {}.{} cannot take the argument '{}'", context, target.TypeName(), name, argument);
        return false;
    }
    return true;
}

bool OperationRegistry::Parse(const std::string& text, std::string& out) {
    out = text;
    return true;
}

bool OperationRegistry::Parse(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be consumed: "12" passes, "12px" stops at the p, and a number too large
    // for int sets ec.
    return ec == std::errc() && ptr == end && !text.empty();
}

bool OperationRegistry::Parse(const std::string& text, float& out) {
    // On an empty string strtof leaves end at the start, which is also the text's end, so the last
    // test would accept it as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

bool OperationRegistry::Parse(const std::string& text, bool& out) {
    if (text == "true" || text == "1") return out = true, true;
    if (text == "false" || text == "0") return out = false, true;
    return false;
}

}  // namespace engine
