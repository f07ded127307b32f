/*
 * Holds the outcome of one call and works out its HTTP status code from the stored status line.
 * GetStatusCode hands its header table to StatusCodeOf, which also serves callers that have only a
 * table.
 */
#include "net/AWSResponseModel.h"

#include <utility>

namespace Orvane::Net {

AWSResponseModel::AWSResponseModel(bool is_timeout, std::string api_hash, std::optional<ResponseHeaders> api_header,
                                   std::string api_response, bool is_cached)
    : isTimeout(is_timeout),
      apiHash(std::move(api_hash)),
      apiHeader(std::move(api_header)),
      apiResponse(std::move(api_response)),
      isCached(is_cached) {}

int AWSResponseModel::GetStatusCode() const { return StatusCodeOf(apiHeader); }

int StatusCodeOf(const std::optional<ResponseHeaders>& headers) {
    if (!headers) return -1;
    const auto it = headers->find("STATUS");
    if (it == headers->end()) return -1;
    const std::string& line = it->second;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // For "HTTP/1.1 404 Not Found" the scan passes "1.1", stops at "404" and returns 4*100 + 0*10
    // + 4 = 404.
    for (std::size_t i = 0; i + 3 <= line.size(); ++i) {
        if (isDigit(line[i]) && isDigit(line[i + 1]) && isDigit(line[i + 2]))
            return (line[i] - '0') * 100 + (line[i + 1] - '0') * 10 + (line[i + 2] - '0');
    }
    return -1;
}

}  // namespace Orvane::Net
