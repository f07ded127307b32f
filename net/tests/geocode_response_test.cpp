/*
 * Checks how the text of a geocoding answer becomes a typed response and how a postal code is
 * picked from it. Parse comes first and yields nothing for text that is not a JSON object;
 * PostalCode then works on the parsed response. An answer that reports an error is still an
 * object, so it parses and merely has no results.
 */
#include "net/GoogleGeoCodeResponse.h"

#include <gtest/gtest.h>

namespace Orvane::Net {
namespace {

TEST(GoogleGeoCodeResponse, PostalCodeRules) {
    struct Case {
        const char* name;
        const char* answer;
        // Three outcomes must stay apart: no value when there are no results, an empty string when
        // there is a result without a postal code, and otherwise the code itself. GetZipCode keeps
        // its old value in the first case and overwrites it in the second.
        std::optional<std::string> postalCode;
    };
    // The first case also pins two choices: long_name is used, giving "94103-1234" and not the
    // short "94103", and the "00000" of the second result is ignored. Within one result the last
    // matching component wins, so 11111 gives way to 22222. Members of an unexpected type do not
    // make the whole answer unreadable.
    const Case cases[] = {
        {"postal code of the first result",
         R"({"status":"OK","results":[{"address_components":[
              {"long_name":"5","short_name":"5","types":["street_number"]},
              {"long_name":"94103-1234","short_name":"94103","types":["postal_code"]}]},
            {"address_components":[{"long_name":"00000","types":["postal_code"]}]}]})",
         "94103-1234"},
        {"the later of two postal codes wins",
         R"({"results":[{"address_components":[
              {"long_name":"11111","types":["postal_code"]},
              {"long_name":"Main St","types":["route"]},
              {"long_name":"22222","types":["postal_code","other"]}]}]})",
         "22222"},
        {"a type among several counts",
         R"({"results":[{"address_components":[{"long_name":"33333","types":["postal_code_prefix","postal_code"]}]}]})",
         "33333"},
        {"results without a postal code give an empty one",
         R"({"results":[{"address_components":[{"long_name":"Springfield","types":["locality"]}]}]})", ""},
        {"a result without components gives an empty one", R"({"results":[{"formatted_address":"Somewhere"}]})", ""},
        {"empty results give none", R"({"status":"ZERO_RESULTS","results":[]})", std::nullopt},
        {"missing results give none", R"({"status":"REQUEST_DENIED","error_message":"bad key"})", std::nullopt},
        {"members of the wrong type are skipped",
         R"({"results":[{"address_components":[{"long_name":7,"types":["postal_code"]},
                                                {"long_name":"44444","types":"postal_code"},
                                                {"long_name":"55555","types":["postal_code"]}]}]})",
         "55555"},
    };
    for (const Case& c : cases) {
        const auto response = GoogleGeoCodeResponse::Parse(c.answer);
        // Stops before the empty optional would be dereferenced; the streamed name tells which row
        // of the table failed.
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(response->PostalCode(), c.postalCode) << c.name;
    }
}

TEST(GoogleGeoCodeResponse, ReadsTheDescribedMembers) {
    const auto response = GoogleGeoCodeResponse::Parse(R"({"status":"OK","results":[{
        "formatted_address":"1 Main St, Springfield",
        "geometry":{"location_type":"ROOFTOP","location":{"lat":40.5,"lng":-74.25}},
        "types":["street_address"],
        "address_components":[{"long_name":"Main Street","short_name":"Main St","types":["route"]}]}]})");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, "OK");
    // Must hold before the element is accessed, since indexing an empty vector is undefined.
    ASSERT_EQ(response->results.size(), 1u);
    const auto& result = response->results[0];
    EXPECT_EQ(result.formatted_address, "1 Main St, Springfield");
    EXPECT_EQ(result.geometry.location_type, "ROOFTOP");
    // The coordinates 40.5 and -74.25 are exact in binary, so the comparison does not depend on
    // rounding.
    EXPECT_DOUBLE_EQ(result.geometry.location.lat, 40.5);
    EXPECT_DOUBLE_EQ(result.geometry.location.lng, -74.25);
    EXPECT_EQ(result.types, std::vector<std::string>{"street_address"});
    ASSERT_EQ(result.address_components.size(), 1u);
    EXPECT_EQ(result.address_components[0].short_name, "Main St");
}

TEST(GoogleGeoCodeResponse, TextThatIsNotAJsonObjectIsRefused) {
    // The list covers more than broken text: "[1,2]" and "\"OK\"" are valid JSON but not objects,
    // and the last entry is an object cut off in the middle.
    for (const char* text : {"", "not json", "<html></html>", "[1,2]", "\"OK\"", "{\"results\":[{"}) {
        EXPECT_FALSE(GoogleGeoCodeResponse::Parse(text)) << text;
    }
}

}  // namespace
}  // namespace Orvane::Net
