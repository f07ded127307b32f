/*
 * Turns the geocoding answer from JSON into plain structs and picks the postal code from them.
 * Parse walks the nested arrays with ReadObjects, whose callbacks fill one struct per element
 * through the Read overloads. Parts of the wrong type are skipped without failing the whole
 * answer; only a root that is not an object does that. PostalCode needs nothing but the structs,
 * so the JSON tree can go when Parse returns.
 */
#include "net/GoogleGeoCodeResponse.h"
#include "engine/core/JsonText.h"

#include <nlohmann/json.hpp>

namespace Orvane::Net {
namespace {

using Json = nlohmann::json;

// Lenient readers: a member that is missing or of another type leaves the field empty.
const Json* Member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    // The pointer leads into `object`, so it is valid only while that tree lives unchanged.
    return it == object.end() ? nullptr : &*it;
}

// On a mismatch the overloads leave `out` untouched, so the field keeps its initial value from the
// struct.
void Read(const Json& object, const char* name, std::string& out) {
    if (const Json* m = Member(object, name); m && m->is_string()) out = m->get<std::string>();
}

void Read(const Json& object, const char* name, double& out) {
    // Whole numbers count too: a latitude sent as 47 is read as 47.0.
    if (const Json* m = Member(object, name); m && m->is_number()) out = m->get<double>();
}

void Read(const Json& object, const char* name, std::vector<std::string>& out) {
    const Json* m = Member(object, name);
    if (!m || !m->is_array()) return;
    for (const Json& item : *m) {
        // Elements of other types are dropped one by one: ["route", 5, "political"] gives two
        // entries.
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
}

// Reads each object element of the array member `name` with `readOne`.
template <class T, class F>
void ReadObjects(const Json& object, const char* name, std::vector<T>& out, F readOne) {
    const Json* m = Member(object, name);
    if (!m || !m->is_array()) return;
    for (const Json& item : *m) {
        // Skipped elements leave no gap, so an index in `out` can be lower than the index in the
        // JSON array.
        if (!item.is_object()) continue;
        // The new element is filled in place through a reference, so `readOne` must not add to
        // `out` itself: growth could move the elements. Nested arrays go into vectors of their
        // own.
        readOne(item, out.emplace_back());
    }
}

}  // namespace

std::optional<GoogleGeoCodeResponse> GoogleGeoCodeResponse::Parse(std::string_view text) {
    const Json root = engine::ParseJson(text);
    if (!root.is_object()) return std::nullopt;
    GoogleGeoCodeResponse response;
    Read(root, "status", response.status);
    ReadObjects(root, "results", response.results, [](const Json& item, Result& result) {
        Read(item, "formatted_address", result.formatted_address);
        if (const Json* geometry = Member(item, "geometry")) {
            Read(*geometry, "location_type", result.geometry.location_type);
            if (const Json* location = Member(*geometry, "location")) {
                Read(*location, "lat", result.geometry.location.lat);
                Read(*location, "lng", result.geometry.location.lng);
            }
        }
        Read(item, "types", result.types);
        ReadObjects(item, "address_components", result.address_components,
                    [](const Json& part, AddressComponent& component) {
                        Read(part, "long_name", component.long_name);
                        Read(part, "short_name", component.short_name);
                        Read(part, "types", component.types);
                    });
    });
    return response;
}

std::optional<std::string> GoogleGeoCodeResponse::PostalCode() const {
    // nullopt and "" differ for the caller: GetZipCode::Address keeps its old code on nullopt but
    // stores "".
    if (results.empty()) return std::nullopt;
    std::string zip;
    // Only the first result is searched, even when a later one has a postal code.
    for (const AddressComponent& component : results.front().address_components) {
        for (const std::string& type : component.types) {
            // The loop does not stop at a match, so with two matching components, "98101" and then
            // "98109", the result is "98109".
            if (type == "postal_code") zip = component.long_name;
        }
    }
    return zip;
}

}  // namespace Orvane::Net
