/*
 * Header names are looked up by linear scan in two ways: Set and Find match byte for byte, while
 * the IgnoringCase methods go through HeaderNameEquals.
 */
#include "engine/platform/http/HttpHeaders.h"

#include <algorithm>

namespace engine {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool HeaderNameEquals(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has, and would run past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

void HttpHeaders::Set(std::string_view name, std::string value) {
    for (auto& field : fields_) {
        if (field.first == name) {
            field.second = std::move(value);
            return;
        }
    }
    fields_.emplace_back(std::string(name), std::move(value));
}

// The pointer leads into fields_, so adding or removing fields can leave it dangling.
const std::string* HttpHeaders::Find(std::string_view name) const {
    for (const auto& field : fields_)
        if (field.first == name) return &field.second;
    return nullptr;
}

const std::string* HttpHeaders::FindIgnoringCase(std::string_view name) const {
    for (const auto& field : fields_)
        if (HeaderNameEquals(field.first, name)) return &field.second;
    return nullptr;
}

void HttpHeaders::RemoveIgnoringCase(std::string_view name) {
    std::erase_if(fields_, [&](const Field& field) { return HeaderNameEquals(field.first, name); });
}

}  // namespace engine
