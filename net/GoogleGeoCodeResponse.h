#pragma once
// The reverse-geocoding service's answer. Members the answer lacks (or gives with another type)
// stay empty; only results, address_components, types and long_name are used.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Net {

struct GoogleGeoCodeResponse {
    struct LatLng {
        double lat = 0.0;
        double lng = 0.0;
    };
    struct Geometry {
        std::string location_type;
        LatLng location;
    };
    struct AddressComponent {
        std::string long_name;
        std::string short_name;
        std::vector<std::string> types;
    };
    struct Result {
        std::string formatted_address;
        Geometry geometry;
        std::vector<std::string> types;
        std::vector<AddressComponent> address_components;
    };

    std::string status;
    std::vector<Result> results;

    // Reads an answer; nullopt when the text is not a JSON object.
    static std::optional<GoogleGeoCodeResponse> Parse(std::string_view text);

    // The postal code of the first result: the long_name of its last component typed
    // "postal_code", "" when it has none; nullopt when there are no results.
    std::optional<std::string> PostalCode() const;
};

}  // namespace Orvane::Net
