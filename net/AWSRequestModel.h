#pragma once
// One request to the platform's REST service, as queued by AWSWrapper and as written to
// the request cache (one JSON line per request).

#include <optional>
#include <string>
#include <string_view>

#include "net/SerializableDictionay.h"

namespace Orvane::Net {

using HeaderTable = SerializableDictionay<std::string, std::string>;

class AWSRequestModel {
public:
    std::string apiUrl;         // path below the root URL, beginning with "/"
    std::string apiParameters;  // appended after the path (a query part), often empty
    HeaderTable apiHeader;
    std::string apiPayload;           // body text
    std::string apiMethod;            // "GET" sends a GET; anything else a POST
    bool isCached = false;            // a failed send goes to the request cache
    std::string apiHeaderShadow;      // apiHeader as JSON text, filled before serialising
    std::string shadowHash;           // the call's hash, set at the first send
    std::string basicGETOverrideURL;  // a full URL replacing root, path and parameters on the first send

    AWSRequestModel() = default;
    // The header table is copied, so headers the client adds never reach the caller's table.
    AWSRequestModel(std::string api_url, std::string api_parameters, const std::optional<HeaderTable::Map>& api_header,
                    std::string api_payload, std::string api_method, bool is_cached = false,
                    std::string _basicGETOverrideURL = "");

    // Serialisation hooks.
    void OnBeforeSerialize();
    void OnAfterDeserialize();

    // One line of JSON, members in cache-file order (the header table travels in apiHeaderShadow).
    std::string ToJsonLine();
    // Reads a line written by ToJsonLine. Missing members keep their defaults; nullopt (with the
    // reason in `error`) when the text is not a JSON object, a member has the wrong type, or the
    // header shadow does not read back.
    static std::optional<AWSRequestModel> FromJsonLine(std::string_view line, std::string* error = nullptr);
};

}  // namespace Orvane::Net
