/*
 * Runs HTTP transfers alongside the game's frames without waiting for the network. Send only
 * queues a request; BeginFrame starts the queued ones, lets curl advance the running ones, has
 * Complete record each result and finally lets Deliver run the callbacks. The pending and running
 * lists share ownership of their requests, which matters because curl holds raw pointers to a
 * request and its buffers while it is transferring. A transfer must therefore leave the multi
 * handle before its request is released, an order the destructor, Complete and Forget all keep.
 */
#include "engine/platform/http/HttpClient.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/platform/http/CurlLibrary.h"
#include "engine/platform/http/TextureDecoder.h"

namespace engine {
namespace {

// Far beyond anything the game fetches; stops a runaway answer from eating memory.
constexpr std::size_t kMaxBodyBytes = 64u << 20;
constexpr long kMaxRedirects = 5;

using http_detail::Curl;

CURLM* Multi(void* multi) { return static_cast<CURLM*>(multi); }
CURL* Easy(void* easy) { return static_cast<CURL*>(easy); }

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// Strips what may hold secrets: the query, the fragment and the user part before the host.
// "user:pw@host/a?k=1" is first cut to "user:pw@host/a"; the '/' at 12 ends the authority, the '@'
// is at 7, and "host/a" remains.
std::string LoggableUrl(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const auto scheme = url.find("://");
    const auto authorityStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    // Without a path, find returns npos, the largest size, so min picks the end of the text.
    const auto authorityEnd = std::min(url.find('/', authorityStart), url.size());
    // Searching only up to the authority's end leaves an '@' in the path alone, and taking the
    // last one removes a user part that itself contains '@'.
    const auto at = url.substr(0, authorityEnd).rfind('@');
    if (at != std::string_view::npos && at >= authorityStart) {
        return std::string(url.substr(0, authorityStart)) + std::string(url.substr(at + 1));
    }
    return std::string(url);
}

// libcurl is loaded when the first request starts (http/CurlLibrary.h).
HttpClient::HttpClient() = default;

// Callers may still hold requests after the client is gone, so each is detached: marked Abandoned,
// without a callback and without a pointer back here. The callbacks are dropped, not called.
HttpClient::~HttpClient() {
    for (auto* list : {&pending_, &running_}) {
        for (auto& request : *list) {
            // Requests still waiting have no curl handle yet. Those that have one leave the multi
            // handle before it is cleaned up below.
            if (request->easy_ && multi_) Curl()->multi_remove_handle(Multi(multi_), Easy(request->easy_));
            request->ReleaseTransfer();
            request->state_ = HttpRequestState::Abandoned;
            request->onComplete_ = nullptr;
            request->client_ = nullptr;
        }
        list->clear();
    }
    if (multi_) Curl()->multi_cleanup(Multi(multi_));
}

HttpClient* HttpClient::Get() { return Engine::HasCurrent() ? Engine::Current().GetSubsystem<HttpClient>() : nullptr; }

// No network work happens here, so even a request that cannot start reports through its callback
// from a later BeginFrame, never from inside Send. The list holds its own reference, and the
// caller may drop the returned one.
std::shared_ptr<HttpRequest> HttpClient::Send(HttpRequestOptions options) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(this, nextId_++, std::move(options)));
    pending_.push_back(request);
    Log::Debug("HTTP {} {} queued (request #{})", ToString(request->method_), LoggableUrl(request->url_), request->id_);
    return request;
}

std::shared_ptr<HttpRequest> HttpClient::DownloadTexture(std::string url, TextureCallback onComplete,
                                                         double timeoutSeconds) {
    HttpRequestOptions options;
    options.method = HttpMethod::Get;
    options.url = std::move(url);
    options.timeoutSeconds = timeoutSeconds;
    options.redirects = RedirectPolicy::HttpsOnly;  // a picture may move, but only to https
    // Runs from Deliver, so the picture is decoded during BeginFrame. A failed transfer, a status
    // outside 200 to 299 and undecodable data each become an error text, and the callback is
    // called in all three cases as well as on success.
    options.onComplete = [callback = std::move(onComplete)](const HttpRequest& request) {
        TextureDownload result;
        result.statusCode = request.statusCode();
        const std::string name = LoggableUrl(request.url());
        if (request.state() != HttpRequestState::Done) {
            result.error = "download failed: " + request.error();
        } else if (request.statusCode() < 200 || request.statusCode() > 299) {
            result.error = "the server answered " + request.statusLine();
        } else {
            std::string error;
            if (auto texture = DecodeTexture(request.body(), name, &error)) {
                result.texture = std::make_shared<Texture2D>(std::move(*texture));
            } else {
                result.error = std::move(error);
            }
        }
        if (!result.ok()) Log::Warn("Picture {} not loaded: {}", name, result.error);
        if (callback) callback(result);
    };
    return Send(std::move(options));
}

// Hands a pending request to curl. Returns false (the request Failed) when it cannot start.
bool HttpClient::Start(HttpRequest& request) {
    // Also used before a handle or header list exists. The request ends as Failed, and BeginFrame
    // puts it with the finished ones so that its callback still hears of it.
    auto fail = [&](std::string why) {
        request.ReleaseTransfer();
        request.state_ = HttpRequestState::Failed;
        request.error_ = std::move(why);
        request.client_ = nullptr;
        Log::Warn("HTTP {} {} failed: {}", ToString(request.method_), LoggableUrl(request.url_), request.error_);
        return false;
    };
    // Created with the first request and then reused; if that fails, the next request tries again.
    // Past this check Curl() cannot be null, since multi_ could only have come from it.
    if (!multi_) {
        if (const http_detail::CurlApi* curl = Curl()) multi_ = curl->multi_init();
        if (!multi_) return fail("the HTTP client is not available");
    }
    const http_detail::CurlApi& curl = *Curl();
    for (const auto& [name, value] : request.requestHeaders_) {
        // A line break would end the header early and let the rest pass as another header; a colon
        // in the name would move the point where the value begins.
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
            return fail("a request header has an empty or malformed name, or a line break");
        }
    }

    CURL* easy = curl.easy_init();
    if (!easy) return fail("curl could not create a transfer");
    request.easy_ = easy;
    // curl writes its error text here for as long as the transfer lives, so the buffer belongs to
    // the request and has the full size curl demands.
    request.errorBuffer_.assign(CURL_ERROR_SIZE, '\0');

    CURLcode rc = CURLE_OK;
    // After the first refused option the rest are skipped, so rc keeps the original error for the
    // single check below. Values go through variable arguments with the type they have here, which
    // is why numbers are written as long.
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = curl.easy_setopt(easy, option, value);
    };
    set(CURLOPT_ERRORBUFFER, request.errorBuffer_.data());
    set(CURLOPT_PRIVATE, static_cast<void*>(&request));
    set(CURLOPT_URL, request.url_.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, request.redirects_ == RedirectPolicy::HttpsOnly ? "https" : "http,https");
    set(CURLOPT_FOLLOWLOCATION, request.redirects_ == RedirectPolicy::None ? 0L : 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Proxies from the environment apply, but never to this machine.
    set(CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_ACCEPT_ENCODING, "");  // whatever curl can decode
    set(CURLOPT_USERAGENT, "Tessvale");
    // Zero or less sets no limit. A tiny positive value must not turn into one: 0.0004 s rounds to
    // 0 ms, which curl reads as no timeout, so at least 1 ms is passed.
    if (request.timeoutSeconds_ > 0.0) {
        set(CURLOPT_TIMEOUT_MS, std::max(1L, long(std::lround(request.timeoutSeconds_ * 1000.0))));
    }
    set(CURLOPT_WRITEFUNCTION, &HttpClient::OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&request));
    set(CURLOPT_HEADERFUNCTION, &HttpClient::OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&request));

    // curl does not copy the body, so requestBody_ must stay unchanged until the transfer ends.
    // The explicit size lets it contain zero bytes.
    if (request.method_ == HttpMethod::Post) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.requestBody_.size()));
        set(CURLOPT_POSTFIELDS, request.requestBody_.data());
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }

    for (const auto& [name, value] : request.requestHeaders_) {
        // "Name;" is curl's way of sending a header with an empty value.
        std::string line = name;
        // "Accept" with "x" becomes "Accept: x", and with an empty value "Accept;". A bare
        // "Accept:" would tell curl to leave the header out.
        if (value.empty())
            line += ';';
        else
            line.append(": ").append(value);
        // On failure the append returns null and leaves the old list intact; storing the result
        // separately keeps that list reachable for its release.
        curl_slist* grown = curl.slist_append(request.headerList_, line.c_str());
        if (!grown) return fail("out of memory for request headers");
        request.headerList_ = grown;
    }
    if (request.headerList_) set(CURLOPT_HTTPHEADER, request.headerList_);
    if (rc != CURLE_OK) return fail(std::string("curl refused an option: ") + curl.easy_strerror(rc));

    const CURLMcode added = curl.multi_add_handle(Multi(multi_), easy);
    if (added != CURLM_OK) return fail(std::string("curl refused the transfer: ") + curl.multi_strerror(added));
    // Set only once the multi handle has accepted the transfer: Forget relies on Running to know
    // that it must be removed from there.
    request.state_ = HttpRequestState::Running;
    return true;
}

void HttpClient::BeginFrame() {
    std::vector<std::shared_ptr<HttpRequest>> finished;

    std::vector<std::shared_ptr<HttpRequest>> starting;
    // Emptying the queue first separates this frame's requests from those that callbacks send
    // later in the same call; those start with the next BeginFrame.
    starting.swap(pending_);
    for (auto& request : starting) {
        if (Start(*request)) {
            running_.push_back(std::move(request));
        } else {
            finished.push_back(std::move(request));
        }
    }

    if (!running_.empty()) {
        const http_detail::CurlApi& curl = *Curl();
        // Does whatever can be done now and returns: curl never waits here.
        int stillRunning = 0;
        const CURLMcode performed = curl.multi_perform(Multi(multi_), &stillRunning);
        if (performed != CURLM_OK) Log::Error("HTTP: curl_multi_perform failed: {}", curl.multi_strerror(performed));

        int queued = 0;
        while (CURLMsg* message = curl.multi_info_read(Multi(multi_), &queued)) {
            // Copy what is needed from the message now: it becomes invalid when Complete removes
            // the handle from the multi handle.
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            const auto it = std::find_if(running_.begin(), running_.end(),
                                         [&](const auto& request) { return request->easy_ == easy; });
            if (it == running_.end()) continue;
            // The reference moves out of running_ into finished, keeping the request alive until
            // its callback has run.
            std::shared_ptr<HttpRequest> request = std::move(*it);
            running_.erase(it);
            Complete(*request, int(result));
            finished.push_back(std::move(request));
        }
    }

    // Callbacks come last because they may send or abandon requests, which changes the lists
    // walked above.
    Deliver(finished);
}

// Done means that an answer arrived, whatever its status: a 404 is Done, and the callback has to
// look at the code. Failed covers transfers that broke off or gave no status.
void HttpClient::Complete(HttpRequest& request, int curlResult) {
    const http_detail::CurlApi& curl = *Curl();
    CURL* easy = Easy(request.easy_);
    long code = 0;
    curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    // curl reports 0 when no status line was received; it is stored as -1.
    request.statusCode_ = code > 0 ? int(code) : -1;

    const auto result = CURLcode(curlResult);
    if (result == CURLE_OK && request.statusCode_ > 0) {
        request.state_ = HttpRequestState::Done;
        Log::Debug("HTTP {} {}: {} (request #{})", ToString(request.method_), LoggableUrl(request.url_),
                   request.statusLine_, request.id_);
    } else {
        request.state_ = HttpRequestState::Failed;
        const char* detail = request.errorBuffer_.c_str();
        // Prefers curl's detailed text for this transfer, then "no answer" for a clean end without
        // a status, then the general text for the error code.
        request.error_ = *detail ? detail : (result == CURLE_OK ? "no answer" : curl.easy_strerror(result));
        Log::Warn("HTTP {} {} failed: {} (request #{})", ToString(request.method_), LoggableUrl(request.url_),
                  request.error_, request.id_);
    }

    curl.multi_remove_handle(Multi(multi_), easy);
    request.ReleaseTransfer();
    request.client_ = nullptr;
}

void HttpClient::Deliver(const std::vector<std::shared_ptr<HttpRequest>>& finished) {
    for (const auto& request : finished) {
        // An earlier callback of this frame may have abandoned it.
        if (request->state_ != HttpRequestState::Done && request->state_ != HttpRequestState::Failed) continue;
        request->delivered_ = true;
        // Moved out so that it runs at most once, and so that a callback which captured its own
        // request does not keep that request alive for ever.
        HttpCallback callback = std::move(request->onComplete_);
        request->onComplete_ = nullptr;
        if (!callback) continue;
        // An exception is logged and stopped here; otherwise the remaining finished requests would
        // lose their callbacks.
        try {
            callback(*request);
        } catch (const std::exception& error) {
            Log::Error("HTTP {} {}: the completion callback threw: {}", ToString(request->method_),
                       LoggableUrl(request->url_), error.what());
        } catch (...) {
            Log::Error("HTTP {} {}: the completion callback threw", ToString(request->method_),
                       LoggableUrl(request->url_));
        }
    }
}

// Takes a request out of the client and returns the list's reference, so that the request cannot
// be destroyed while the caller still works on it. Null means that it was in neither list, for
// example because it had already finished.
std::shared_ptr<HttpRequest> HttpClient::Forget(HttpRequest& request) {
    std::shared_ptr<HttpRequest> kept;
    for (auto* list : {&pending_, &running_}) {
        const auto it =
            std::find_if(list->begin(), list->end(), [&](const auto& item) { return item.get() == &request; });
        if (it == list->end()) continue;
        kept = std::move(*it);
        list->erase(it);
    }
    if (request.easy_ && multi_ && request.state_ == HttpRequestState::Running) {
        Curl()->multi_remove_handle(Multi(multi_), Easy(request.easy_));
    }
    return kept;
}

std::size_t HttpClient::OnBody(char* data, std::size_t size, std::size_t count, void* userdata) {
    auto* request = static_cast<HttpRequest*>(userdata);
    const std::size_t bytes = size * count;
    // Returning fewer bytes than offered makes curl abort the transfer. The count is of decoded
    // bytes, so a small compressed answer that unpacks past 67,108,864 bytes is stopped too;
    // exactly that many still pass.
    if (request->responseBody_.size() + bytes > kMaxBodyBytes) return 0;  // curl ends with a write error
    request->responseBody_.append(data, bytes);
    return bytes;
}

// curl calls this once per complete header line, line ending included, and also for the answers of
// redirects it follows.
std::size_t HttpClient::OnHeader(char* data, std::size_t size, std::size_t count, void* userdata) {
    const std::size_t bytes = size * count;
    static_cast<HttpRequest*>(userdata)->OnHeaderLine(std::string_view(data, bytes));
    return bytes;
}

}  // namespace engine
