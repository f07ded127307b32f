#pragma once
// An ordered list of HTTP header fields. Requests send them in this order; responses keep
// the order the server sent them in.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields) : fields_(fields) {}

    // Appends a field (a name may occur more than once).
    void Add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
    // Replaces the value of the first field named exactly `name`, or appends one.
    void Set(std::string_view name, std::string value);
    // The value of the first field named exactly `name`, or null.
    const std::string* Find(std::string_view name) const;
    // The same, comparing ASCII letters without regard to case.
    const std::string* FindIgnoringCase(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    // Removes every field whose name matches `name` without regard to case.
    void RemoveIgnoringCase(std::string_view name);

    void Clear() { fields_.clear(); }
    bool empty() const { return fields_.empty(); }
    std::size_t size() const { return fields_.size(); }
    auto begin() const { return fields_.begin(); }
    auto end() const { return fields_.end(); }
    const std::vector<Field>& fields() const { return fields_; }

private:
    std::vector<Field> fields_;
};

// ASCII case-insensitive equality of header names.
bool HeaderNameEquals(std::string_view a, std::string_view b);

}  // namespace engine
