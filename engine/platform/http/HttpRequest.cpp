#include "engine/platform/http/HttpRequest.h"

#include "engine/core/Log.h"
#include "engine/platform/http/CurlLibrary.h"
#include "engine/platform/http/HttpClient.h"

namespace engine {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

const char* ToString(HttpMethod method) { return method == HttpMethod::Get ? "GET" : "POST"; }

const char* ToString(HttpRequestState state) {
    switch (state) {
        case HttpRequestState::Pending:
            return "Pending";
        case HttpRequestState::Running:
            return "Running";
        case HttpRequestState::Done:
            return "Done";
        case HttpRequestState::Failed:
            return "Failed";
        case HttpRequestState::Abandoned:
            return "Abandoned";
    }
    return "?";
}

HttpRequest::HttpRequest(HttpClient* client, std::uint64_t id, HttpRequestOptions options)
    : client_(client),
      id_(id),
      method_(options.method),
      url_(std::move(options.url)),
      requestHeaders_(std::move(options.headers)),
      requestBody_(std::move(options.body)),
      timeoutSeconds_(options.timeoutSeconds),
      onComplete_(std::move(options.onComplete)),
      redirects_(options.redirects) {}

HttpRequest::~HttpRequest() { ReleaseTransfer(); }

void HttpRequest::ReleaseTransfer() {
    if (easy_) {
        http_detail::Curl()->easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
    if (headerList_) {
        http_detail::Curl()->slist_free_all(headerList_);
        headerList_ = nullptr;
    }
}

void HttpRequest::Abandon() {
    if (delivered_ || state_ == HttpRequestState::Abandoned) return;
    // Keeps this request alive until the end of the function, whoever else lets go of it.
    std::shared_ptr<HttpRequest> keepAlive = client_ ? client_->Forget(*this) : nullptr;
    ReleaseTransfer();
    const bool wasFinished = state_ == HttpRequestState::Done || state_ == HttpRequestState::Failed;
    state_ = HttpRequestState::Abandoned;
    onComplete_ = nullptr;
    client_ = nullptr;
    if (!wasFinished) Log::Debug("HTTP {} {} abandoned (request #{})", ToString(method_), LoggableUrl(url_), id_);
}

// Called by curl once per header line, the status line of each answer included.
void HttpRequest::OnHeaderLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {
        // A new answer (after a redirect or a "100 Continue"): only the last one counts.
        responseHeaders_.Clear();
        statusLine_ = std::string(Trim(line));
        responseHeaders_.Add("STATUS", statusLine_);
        return;
    }
    // Obsolete line folding (RFC 7230 forbids it in new answers) is dropped, like junk lines.
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) return;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return;  // the blank end line, or junk

    std::string name(Trim(line.substr(0, colon)));
    for (char& c : name) c = Lower(c);
    const std::string_view value = Trim(line.substr(colon + 1));
    if (const std::string* existing = responseHeaders_.Find(name)) {
        std::string joined = *existing;
        joined += ", ";
        joined += value;
        responseHeaders_.Set(name, std::move(joined));
    } else {
        responseHeaders_.Add(std::move(name), std::string(value));
    }
}

}  // namespace engine
