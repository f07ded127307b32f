#pragma once
// The outcome of one call made through AWSWrapper, good or bad.

#include <map>
#include <optional>
#include <string>

namespace Orvane::Net {

// Response header names (lower case) to values; the status line is kept under "STATUS".
using ResponseHeaders = std::map<std::string, std::string>;

class AWSResponseModel {
public:
    bool isTimeout = false;                    // no answer came: timed out or never went through
    std::string apiHash;                       // the hash ApiCall returned for the call
    std::optional<ResponseHeaders> apiHeader;  // none when isTimeout
    std::string apiResponse;                   // the body; "" when isTimeout
    bool isCached = false;                     // the request's isCached flag

    AWSResponseModel() = default;
    AWSResponseModel(bool is_timeout, std::string api_hash, std::optional<ResponseHeaders> api_header,
                     std::string api_response, bool is_cached);

    // The status code from the "STATUS" header, or -1 (see StatusCodeOf).
    int GetStatusCode() const;
};

// The first run of three decimal digits in the "STATUS" value, read as an integer; -1 when
// there is no table, no "STATUS" entry or no three digits in a row.
int StatusCodeOf(const std::optional<ResponseHeaders>& headers);

}  // namespace Orvane::Net
