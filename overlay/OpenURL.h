#pragma once
// Opens a link: `raw` ones in the device's browser, the others in the in-app web view, with
// the player's zip code and access token added for a sponsor's redirect page when
// `zipCodeRedirect` is set.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

namespace Orvane::Kestrava {

class OpenURL final : public engine::Behaviour {
    TESSVALE_COMPONENT(OpenURL)
public:
    std::string URL;
    std::string pageTitle;
    bool zipCodeRedirect = false;
    bool raw = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Launch();

    // The address Launch opens in the web view: `url`, with "threeDigitZip" (a zip code longer
    // than four characters) and "trellanToken" query values when `zipCodeRedirect`. The token
    // goes only to https addresses, so it never crosses the network in the clear.
    static std::string RedirectLink(const std::string& url, bool zipCodeRedirect, const std::string& zip,
                                    const std::string& token);
};

}  // namespace Orvane::Kestrava
