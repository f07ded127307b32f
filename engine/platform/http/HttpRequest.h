#pragma once
// One HTTP transfer made through HttpClient, and the description it is made from.
//
// States:
//   Pending    accepted by Send; curl starts it at the next BeginFrame.
//   Running    in curl's hands; advanced once per frame.
//   Done       an answer came. statusCode() is the final status, whatever it is (a 404 or 500
//              is Done too); statusLine(), responseHeaders() and body() hold the answer.
//   Failed     no complete answer: refused connection, unknown host, TLS error, time-out, a
//              malformed URL or a broken transfer. error() says why. statusCode() is -1 unless
//              a status line arrived before the failure.
//   Abandoned  Abandon() was called, or the client shut down, before the callback ran.
// The callback runs exactly once for Done and Failed, on the main thread from a frame's
// BeginFrame (never from Send), and never for Abandoned.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/http/HttpHeaders.h"

struct curl_slist;

namespace engine {

class HttpClient;
class HttpRequest;

enum class HttpMethod { Get, Post };
enum class HttpRequestState { Pending, Running, Done, Failed, Abandoned };
// Which redirects a transfer follows (at most 5). None hands the redirect answer itself back,
// so a request's headers and body never travel to where a server points them.
enum class RedirectPolicy { HttpAndHttps, HttpsOnly, None };

const char* ToString(HttpMethod method);
const char* ToString(HttpRequestState state);

using HttpCallback = std::function<void(const HttpRequest&)>;

struct HttpRequestOptions {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;          // sent in this order; values are never logged
    std::string body;             // sent with POST only; never logged
    double timeoutSeconds = 0.0;  // limit on the whole transfer; 0 = none
    HttpCallback onComplete;      // optional
    RedirectPolicy redirects = RedirectPolicy::HttpAndHttps;
};

class HttpRequest {
public:
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    std::uint64_t id() const { return id_; }
    HttpMethod method() const { return method_; }
    const std::string& url() const { return url_; }
    HttpRequestState state() const { return state_; }
    // Nothing more will happen: Done, Failed or Abandoned.
    bool isDone() const {
        return state_ == HttpRequestState::Done || state_ == HttpRequestState::Failed ||
               state_ == HttpRequestState::Abandoned;
    }

    // The answer (valid once Done; partly filled when Failed after a status line).
    int statusCode() const { return statusCode_; }                 // -1 when no answer came
    const std::string& statusLine() const { return statusLine_; }  // "HTTP/1.1 200 OK"
    // Names in lower case, in the order received; duplicates joined with ", ". The status line
    // is also kept under "STATUS". Only the final answer's fields are kept (redirects and
    // "100 Continue" start the list again).
    const HttpHeaders& responseHeaders() const { return responseHeaders_; }
    const std::string& body() const { return responseBody_; }
    const std::string& error() const { return error_; }  // why it failed; empty otherwise

    // Stops the transfer and drops the callback, which then never runs. Does nothing once the
    // callback has run (or the request finished without one).
    void Abandon();

private:
    friend class HttpClient;
    HttpRequest(HttpClient* client, std::uint64_t id, HttpRequestOptions options);

    void OnHeaderLine(std::string_view line);
    void ReleaseTransfer();

    HttpClient* client_;  // null once finished or when the client has gone
    std::uint64_t id_;
    HttpMethod method_;
    std::string url_;
    HttpHeaders requestHeaders_;
    std::string requestBody_;
    double timeoutSeconds_;
    HttpCallback onComplete_;
    RedirectPolicy redirects_;

    HttpRequestState state_ = HttpRequestState::Pending;
    bool delivered_ = false;  // finished and handed to the callback (if any)
    void* easy_ = nullptr;    // the curl easy handle while the transfer lives
    curl_slist* headerList_ = nullptr;
    std::string errorBuffer_;

    int statusCode_ = -1;
    std::string statusLine_;
    HttpHeaders responseHeaders_;
    std::string responseBody_;
    std::string error_;
};

}  // namespace engine
