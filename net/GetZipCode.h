#pragma once
// Looks up the postal code of a position with the reverse-geocoding service and keeps it in
// zipCodeFromLocationServices, which the ad request and CurrentTrellan::GetZipCode read.
// One per application: a second copy destroys its own object.

#include <string>

#include "engine/core/Behaviour.h"

namespace Orvane::Net {

class GetZipCode : public engine::Behaviour {
    TESSVALE_COMPONENT(GetZipCode)

public:
    static inline engine::Ref<GetZipCode> instance;

    std::string lat;  // coordinates of the last request, as text
    std::string longi;
    // "-1" until a lookup succeeds; "" when the address found has no postal code.
    std::string zipCodeFromLocationServices = "-1";
    // The request with "{lat}" and "{long}" placeholders, built from the service settings.
    std::string url;

    void Awake() override;

    // Stores the coordinates as text (up to 7 significant digits) and starts a lookup.
    void GetAddress(float latitude, float longitude);

    // The template for the configured endpoint and key; "" when no endpoint is configured.
    static std::string RequestTemplate();
    // The template with the coordinates filled in.
    static std::string FillTemplate(std::string_view urlTemplate, std::string_view latText, std::string_view longText);
    // The general number format of the coordinates: up to 7 significant digits.
    static std::string FormatCoordinate(float value);

private:
    engine::Routine Address(std::string requestUrl);
};

}  // namespace Orvane::Net
