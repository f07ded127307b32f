// The geocoding answer: any text is read or refused, its postal code found, and the log form
// masks what it must without failing.
#include "fuzz/FuzzSupport.h"
#include "net/GoogleGeoCodeResponse.h"
#include "net/JsonLogMask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    if (const auto response = Orvane::Net::GoogleGeoCodeResponse::Parse(text)) (void)response->PostalCode();
    const std::string logged = Orvane::Net::MaskJsonForLog(text);
    if (logged.size() > Orvane::Net::kMaxLoggedJson + 64) fuzz::Fail("a log line was not cut short");
    return 0;
}
