/*
 * Builds a request and turns it into one line of JSON and back, so that it can outlive the process
 * in a file. The header table does not become a nested object: it travels as JSON text inside the
 * string member apiHeaderShadow, written by OnBeforeSerialize and read by OnAfterDeserialize.
 * ToJsonLine and FromJsonLine run these hooks themselves, so their callers need not.
 */
#include "net/AWSRequestModel.h"
#include "engine/core/JsonText.h"

#include <utility>

namespace Orvane::Net {

using Json = nlohmann::ordered_json;

// Passing nullopt for the headers gives an empty table, the same as passing an empty map.
AWSRequestModel::AWSRequestModel(std::string api_url, std::string api_parameters,
                                 const std::optional<HeaderTable::Map>& api_header, std::string api_payload,
                                 std::string api_method, bool is_cached, std::string _basicGETOverrideURL)
    : apiUrl(std::move(api_url)),
      apiParameters(std::move(api_parameters)),
      apiHeader(api_header ? HeaderTable(*api_header) : HeaderTable()),
      apiPayload(std::move(api_payload)),
      apiMethod(std::move(api_method)),
      isCached(is_cached),
      basicGETOverrideURL(std::move(_basicGETOverrideURL)) {}

// The shadow is a snapshot: a header changed after this call is missing from it until the hook
// runs again.
void AWSRequestModel::OnBeforeSerialize() {
    // Invalid UTF-8 in a header is replaced rather than allowed to throw.
    apiHeaderShadow = apiHeader.ToJson().dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Headers already in the table are dropped first, so an empty shadow leaves no headers at all. The
// hook returns no result, which is why FromJsonLine tests the shadow before calling it.
void AWSRequestModel::OnAfterDeserialize() {
    apiHeader = HeaderTable();
    if (apiHeaderShadow.empty()) return;
    apiHeader.FromJson(engine::ParseOrderedJson(apiHeaderShadow));
}

std::string AWSRequestModel::ToJsonLine() {
    // Refreshes the shadow first; otherwise the line would carry the headers of an earlier call,
    // or none.
    OnBeforeSerialize();
    Json json = Json::object();
    json["apiUrl"] = apiUrl;
    json["apiParameters"] = apiParameters;
    json["apiPayload"] = apiPayload;
    json["apiMethod"] = apiMethod;
    json["isCached"] = isCached;
    json["apiHeaderShadow"] = apiHeaderShadow;
    json["shadowHash"] = shadowHash;
    json["basicGETOverrideURL"] = basicGETOverrideURL;
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<AWSRequestModel> AWSRequestModel::FromJsonLine(std::string_view line, std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<AWSRequestModel> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    const Json json = engine::ParseOrderedJson(line);
    if (json.is_discarded()) return fail("not JSON");
    if (!json.is_object()) return fail("not a JSON object");

    AWSRequestModel request;
    struct StringMember {
        const char* name;
        std::string AWSRequestModel::*field;
    };
    static constexpr StringMember kStrings[] = {
        {"apiUrl", &AWSRequestModel::apiUrl},
        {"apiParameters", &AWSRequestModel::apiParameters},
        {"apiPayload", &AWSRequestModel::apiPayload},
        {"apiMethod", &AWSRequestModel::apiMethod},
        {"apiHeaderShadow", &AWSRequestModel::apiHeaderShadow},
        {"shadowHash", &AWSRequestModel::shadowHash},
        {"basicGETOverrideURL", &AWSRequestModel::basicGETOverrideURL},
    };
    // One loop handles the string members through member pointers. A missing name is skipped,
    // while a present one of another type, such as "apiUrl": 5 or null, rejects the whole line.
    for (const auto& member : kStrings) {
        auto it = json.find(member.name);
        if (it == json.end()) continue;
        if (!it->is_string()) return fail(std::string("\"") + member.name + "\" is not a string");
        request.*(member.field) = it->get<std::string>();
    }
    if (auto it = json.find("isCached"); it != json.end()) {
        if (!it->is_boolean()) return fail("\"isCached\" is not true or false");
        request.isCached = it->get<bool>();
    }
    // A trial read into a throwaway table, so that a damaged shadow rejects the line instead of
    // yielding a request that has lost its headers.
    if (!request.apiHeaderShadow.empty()) {
        HeaderTable headers;
        if (!headers.FromJson(engine::ParseOrderedJson(request.apiHeaderShadow)))
            return fail("\"apiHeaderShadow\" is not a header table");
    }
    request.OnAfterDeserialize();
    return request;
}

}  // namespace Orvane::Net
