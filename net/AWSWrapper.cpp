/*
 * Sends REST requests one at a time from a queue, reports each outcome through onApiCallFinished,
 * and keeps failed requests marked isCached in a file for later resending. ApiCall queues a
 * request on a host component, where ApiCallRoutine prepares it, awaits Transfer, raises the event
 * and starts the next one. A second coroutine, CacheCallRoutine, takes requests out of the cache
 * file and sends them through the same Transfer, waiting longer after each failure. While a
 * request is being resent it is also held in a separate sending file, which RestoreSending merges
 * back at the next start. Resends are only logged; they do not raise the event.
 */
#include "net/AWSWrapper.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/platform/http/HttpHeaders.h"

namespace Orvane::Net {

using engine::Routine;

engine::Ref<AWSWrapper> AWSWrapper::instance;
AWSWrapper::ApiCallFinishedEvent AWSWrapper::onApiCallFinished;

namespace {

constexpr std::string_view kHashAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Null when no engine is running or the subsystem is absent, so callers test the result.
engine::PlatformServices* Services() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().GetSubsystem<engine::PlatformServices>() : nullptr;
}

// Returns the first header whose name matches without regard to case, or dict.end().
template <class Map>
auto FindHeader(Map& dict, std::string_view name) {
    for (auto it = dict.begin(); it != dict.end(); ++it)
        if (engine::HeaderNameEquals(it->first, name)) return it;
    return dict.end();
}

// The file's lines (a final line feed ends the last line; it does not start an empty one).
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a", and empty text gives no lines.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// An empty line counts as blank, and so does a lone carriage return left by a CRLF line end.
bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// Appends lines to a file by rewriting it atomically. A missing file counts as empty; an
// unreadable one is left alone and reported.
bool AppendLines(const std::filesystem::path& path, const std::vector<std::string>& lines, std::string* error) {
    std::string contents;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        auto existing = engine::ReadTextFile(path, error);
        if (!existing) return false;
        contents = std::move(*existing);
        // Without this line feed, the first new line would be glued to an unfinished last line and
        // neither would read back.
        if (!contents.empty() && contents.back() != '\n') contents += '\n';
    }
    for (const auto& line : lines) contents += line + "\n";
    return engine::WriteFileAtomically(path, contents, error);
}

}  // namespace

// Wraps the handler so that an exception ends in the log. ApiCallRoutine starts the next call and
// caches a failed request after raising the event, and an escaping exception would skip both.
AWSWrapper::ApiCallFinishedEvent::Token AWSWrapper::ApiCallFinishedEvent::Add(OnApiCallFinished handler) {
    return event_.Add([handler = std::move(handler)](const AWSResponseModel& response) {
        try {
            handler(response);
        } catch (const std::exception& e) {
            engine::Log::Error("AWSWrapper: a handler of onApiCallFinished failed for hash {}: {}", response.apiHash,
                               e.what());
        } catch (...) {
            engine::Log::Error("AWSWrapper: a handler of onApiCallFinished failed for hash {}", response.apiHash);
        }
    });
}

// ---- static operations ----------------------------------------------------------------

std::string AWSWrapper::ApiCall(AWSRequestModel request) {
    CreateInstance();
    AWSWrapper* host = instance.Get();
    // The hash is the caller's only link to the result: it comes back as apiHash in the response.
    // It is returned even when the request could not be queued.
    std::string hash = GenerateApiCallHashString();
    if (!host) {  // no scene to live in: cannot happen with a running engine
        engine::Log::Error("AWSWrapper: no host for the API call with hash {}; it is not sent", hash);
        return hash;
    }
    host->apiQueue.emplace_back(hash, std::move(request));
    // Starts the queue only when it is idle. During a call, ApiCallRoutine itself moves on to the
    // next entry, which keeps the calls in order and one at a time.
    if (!host->apiRoutine) host->StartNextQueuedCall();
    return hash;
}

// Makes sure a live host exists. A reference to a destroyed host does not count, so the next
// ApiCall after a destruction builds a new one.
void AWSWrapper::CreateInstance() {
    if (instance && !instance->IsDestroyed()) return;
    if (!engine::Engine::HasCurrent()) return;
    engine::GameObject* object = engine::GameObject::Create("AWSWrapperGhost");
    AWSWrapper* host = object->AddComponent<AWSWrapper>();
    instance = host;
    host->apiQueue.clear();
    if (isCache) {
        // CachePath has to run before RestoreSending, because the sending file's path is derived
        // from cacheFilePath and stays empty until that is set.
        const std::string& path = host->CachePath();
        std::error_code ec;
        // RestoreSending gives up when the cache file cannot be read, so an empty one is created
        // first.
        if (!path.empty() && !std::filesystem::exists(path, ec)) engine::WriteFileAtomically(path, "");
        host->RestoreSending();
    }
    host->currentRetryTime = minRetryTime;
}

std::string AWSWrapper::GenerateApiCallHashString() {
    std::string hash;
    // The max keeps a negative length from turning into a huge reserve size; zero or less gives an
    // empty hash.
    hash.reserve(std::size_t(std::max(apiCallHashLength, 0)));
    for (int i = 0; i < apiCallHashLength; ++i)
        hash += kHashAlphabet[std::size_t(engine::Random::Range(0, int(kHashAlphabet.size())))];
    return hash;
}

void AWSWrapper::Log(std::string_view message) {
    if (isLog) engine::Log::Info("{}", message);
}

// A root URL set on the class wins over the one in the settings. An empty result means there is no
// service host, and the request is then treated as not gone through.
std::string AWSWrapper::EffectiveRootUrl() {
    if (!rootUrl.empty()) return rootUrl;
    auto* services = Services();
    return services ? services->settings().rootUrl : std::string();
}

std::string AWSWrapper::EffectiveApiKey() {
    if (!apiKey.empty()) return apiKey;
    auto* services = Services();
    return services ? services->settings().apiKey : std::string();
}

// Completes a request just before sending, for first sends and resends alike. The content type is
// overwritten whatever the caller set, while an API key header already present is kept.
void AWSWrapper::PrepareRequest(AWSRequestModel& request) {
    auto& dict = request.apiHeader.dict;
    if (auto it = FindHeader(dict, contentTypeAlias); it != dict.end())
        it->second = contentType;
    else
        dict.emplace(contentTypeAlias, contentType);
    if (isUseApiKey && FindHeader(dict, apiKeyAlias) == dict.end()) dict.emplace(apiKeyAlias, EffectiveApiKey());
    if (request.apiPayload.empty()) request.apiPayload = "{}";
}

// ---- the queue ------------------------------------------------------------------------

void AWSWrapper::StartNextQueuedCall() {
    if (apiQueue.empty()) {
        // An empty handle marks the queue as idle, which is what ApiCall tests before starting it.
        apiRoutine = {};
        return;
    }
    // The entry is moved into locals before the pop, since pop_front destroys the element that
    // front refers to.
    auto [hash, request] = std::move(apiQueue.front());
    apiQueue.pop_front();
    apiRoutine = StartCoroutine(ApiCallRoutine(std::move(hash), std::move(request)));
}

void AWSWrapper::StartCacheRoutine() {
    const engine::RoutineId id = StartCoroutine(CacheCallRoutine());
    // The sequence may have ended at once (nothing cached) and cleared cacheRoutine itself.
    if (engine::Engine::Current().routines().IsRunning(id)) cacheRoutine = id;
}

// Performs one HTTP exchange and leaves in outcome either timedOut, notThrough, or the answer's
// headers and body. Request and outcome are held by reference across frames, so the awaiting
// coroutine must keep both alive until this one ends.
Routine AWSWrapper::Transfer(std::string url, const AWSRequestModel& request, bool logBasicGet,
                             TransferOutcome& outcome) {
    engine::HttpClient* client = engine::HttpClient::Get();
    if (url.empty() || !client) {
        if (!client && !url.empty() && !reportedNoHttpClient_) {
            reportedNoHttpClient_ = true;
            engine::Log::Error("AWSWrapper: no HTTP client is installed; platform calls are not sent");
        }
        co_await engine::NextFrame();  // outcomes are never reported from inside ApiCall
        outcome.notThrough = true;
        co_return;
    }

    engine::HttpMethod method = engine::HttpMethod::Post;
    engine::HttpHeaders requestHeaders;
    std::string body;
    // A GET goes out without the request's headers and payload; any other method text is sent as a
    // POST with both.
    if (request.apiMethod == "GET") {
        // The query may hold a position or a key: the line shows the URL without it.
        if (logBasicGet) engine::Log::Info("Basic Get at: {}", engine::LoggableUrl(url));
        method = engine::HttpMethod::Get;
    } else {
        body = request.apiPayload;
        for (const auto& [name, value] : request.apiHeader.dict) requestHeaders.Add(name, value);
    }
    // Abandons the transfer if this sequence ends early (time-out, or its host is destroyed).
    struct AbandonGuard {
        std::shared_ptr<engine::HttpRequest> transfer;
        ~AbandonGuard() {
            if (transfer && !transfer->isDone()) transfer->Abandon();
        }
    } guard{client->Send({.method = method,
                          .url = url,
                          .headers = std::move(requestHeaders),
                          .body = std::move(body),
                          .timeoutSeconds = 0.0,
                          .onComplete = {},
                          // The body may hold a password and the headers the API key: a redirect
                          // answer comes back as it is and is never followed.
                          .redirects = engine::RedirectPolicy::None})};

    double elapsed = 0.0;
    while (!guard.transfer->isDone()) {
        co_await engine::NextFrame();
        // Checked again after the wait and before the time is added, so an answer that arrived
        // during this frame is used rather than counted as a time-out.
        if (guard.transfer->isDone()) break;
        elapsed += engine::Time::deltaTime();
        // The limit itself is still allowed: with timeOut 10 and frames of 0.5 s, the 20th frame
        // reaches 10.0 and the 21st gives up.
        if (elapsed > double(timeOut)) {
            guard.transfer->Abandon();
            outcome.timedOut = true;
            co_return;
        }
    }
    const engine::HttpRequest& answer = *guard.transfer;
    ResponseHeaders headers;
    // If a header name repeats, emplace keeps the first value.
    for (const auto& [name, value] : answer.responseHeaders()) headers.emplace(name, value);
    // A transfer that did not end as Done still counts as answered if a status code came with it.
    // StatusCodeOf gives -1 when there is none, which is below 1.
    if (answer.state() != engine::HttpRequestState::Done && StatusCodeOf(headers) < 1) {
        outcome.notThrough = true;
        co_return;
    }
    outcome.headers = std::move(headers);
    outcome.body = answer.body();
}

// Handles one queued call from preparation to report. Hash and request are taken by value because
// the coroutine outlives the code that started it.
Routine AWSWrapper::ApiCallRoutine(std::string hash, AWSRequestModel request) {
    PrepareRequest(request);
    // The hash goes into the request so that its cached line can be recognised later, as
    // RestoreSending does.
    request.shadowHash = hash;
    const std::string root = EffectiveRootUrl();
    std::string url = request.basicGETOverrideURL.empty() ? root + request.apiUrl + request.apiParameters
                                                          : request.basicGETOverrideURL;
    if (request.basicGETOverrideURL.empty() && root.empty()) {
        // No service host: the call is reported as not gone through. The notice is logged once.
        if (auto* services = Services())
            services->settings().CheckPlatformService();
        else
            engine::Log::Warn("AWSWrapper: no platform services are installed; platform calls are not sent");
        // An empty URL makes Transfer report notThrough after one frame, so this case takes the
        // same path as any other failure.
        url.clear();
    } else {
        Log("AWSWrapper: API call started with hash " + hash + " to " + engine::LoggableUrl(url));
    }

    // A copy for OnDestroy, which can then cache the request if the host goes away during the
    // transfer. It is cleared straight afterwards so the request is not cached twice.
    inFlight_ = request;
    TransferOutcome outcome;
    co_await Transfer(url, request, true, outcome);
    inFlight_.reset();

    if (outcome.timedOut) Log("AWSWrapper: API call with hash " + hash + " timed out");
    if (outcome.notThrough) Log("AWSWrapper: API call with hash " + hash + " is not through");
    const bool success = outcome.success();
    UpdateRetryTime(success);

    // Time-outs and calls that never went through both reach the handlers as isTimeout, without
    // headers or body.
    const AWSResponseModel response =
        success ? AWSResponseModel(false, hash, std::move(outcome.headers), std::move(outcome.body), request.isCached)
                : AWSResponseModel(true, hash, std::nullopt, "", request.isCached);
    onApiCallFinished.Invoke(response);
    if (success) Log("AWSWrapper: API call made with hash " + hash + " successful");

    // A handler may have destroyed this host or caused a new one to be made, so only the current,
    // live instance continues its queue.
    if (instance.Get() == this && !IsDestroyed()) StartNextQueuedCall();
    // Runs even if a handler destroyed the host: inFlight_ was already empty by then, so OnDestroy
    // did not save this request.
    if (!success && request.isCached) CacheRequest(request);
    // CacheCallRoutine ends when it finds nothing to send, so each finished call starts it again
    // if needed, beginning with the shortest wait. One that is already running keeps its own pace.
    if (!cacheRoutine && !IsDestroyed()) {
        UpdateRetryTime(true);
        StartCacheRoutine();
    }
}

// ---- the cache ------------------------------------------------------------------------

void AWSWrapper::UpdateRetryTime(bool success) {
    // With a minimum of 2 and a maximum of 10, failures in a row give waits of 4, 8, 10 and 10;
    // one success returns to 2.
    currentRetryTime = success ? minRetryTime : std::min(maxRetryTime, currentRetryTime * 2.0f);
}

const std::string& AWSWrapper::CachePath() {
    // Built on first use and then kept. Without platform services it stays empty, and the next
    // call tries again.
    if (cacheFilePath.empty() && Services())
        cacheFilePath = engine::Application::persistentDataPath() + "/" + cacheFileName + ".json";
    return cacheFilePath;
}

std::string AWSWrapper::RejectedCacheFilePath() const {
    if (cacheFilePath.empty()) return {};
    // The helper files sit beside the cache: a cacheFileName of "calls" gives calls.json,
    // calls.rejected and calls.sending in one folder.
    return (std::filesystem::path(cacheFilePath).parent_path() / (cacheFileName + ".rejected")).string();
}

std::string AWSWrapper::SendingCacheFilePath() const {
    if (cacheFilePath.empty()) return {};
    return (std::filesystem::path(cacheFilePath).parent_path() / (cacheFileName + ".sending")).string();
}

void AWSWrapper::ClearSending() {
    const std::string path = SendingCacheFilePath();
    // The error code overload keeps a failed removal from throwing. A file left behind is dealt
    // with by RestoreSending at the next start.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
}

// Puts a request whose resend was cut short back into the cache. It needs cacheFilePath to be set
// and the cache file to exist, both of which CreateInstance sees to.
void AWSWrapper::RestoreSending() {
    const std::string sendingPath = SendingCacheFilePath();
    std::error_code ec;
    if (sendingPath.empty() || !std::filesystem::exists(sendingPath, ec)) return;
    std::string error;
    const auto sending = engine::ReadTextFile(sendingPath, &error);
    const auto cached = engine::ReadTextFile(cacheFilePath, &error);
    if (!sending || !cached) {
        engine::Log::Error("AWSWrapper: could not put the interrupted resend back into the request cache: {}", error);
        return;  // both files stay for the next start
    }
    // The line may already be back in the cache (the process was killed after putting it
    // there, or before taking it off): then it is not added twice.
    auto hashOf = [](const std::string& line) {
        const auto request = AWSRequestModel::FromJsonLine(line);
        return request ? request->shadowHash : std::string();
    };
    const std::vector<std::string> cachedLines = SplitLines(*cached);
    std::vector<std::string> present;
    present.reserve(cachedLines.size());
    for (const std::string& line : cachedLines) present.push_back(hashOf(line));
    std::string restored;
    for (const std::string& line : SplitLines(*sending)) {
        if (IsBlank(line)) continue;
        const std::string hash = hashOf(line);
        // A line that does not parse, or has no hash, cannot be compared and is therefore always
        // put back.
        if (!hash.empty() && std::find(present.begin(), present.end(), hash) != present.end()) continue;
        restored += line + "\n";
    }
    if (!restored.empty()) {
        // Restored lines go to the front, where DecacheRequest looks first, so the interrupted
        // request is the next one sent.
        std::string contents = restored + *cached;
        if (!engine::WriteFileAtomically(cacheFilePath, contents, &error)) return;  // logged; retried next start
        engine::Log::Warn("AWSWrapper: a request whose resend was interrupted is back in the request cache");
    }
    // Cleared only after the cache has been written; the other way round, a kill between the two
    // steps would lose the request.
    ClearSending();
}

// Takes its own copy, because the key is erased below and the caller's request must keep its
// headers. The line is appended, so a request that keeps failing goes behind the others.
void AWSWrapper::CacheRequest(AWSRequestModel request) {
    if (!isCache) return;
    const std::string& path = CachePath();
    if (path.empty()) {
        engine::Log::Error("AWSWrapper: no persistent data folder; request with hash {} not cached",
                           request.shadowHash);
        return;
    }
    // The key is added again when the request is resent; it is never written to disk.
    auto& dict = request.apiHeader.dict;
    // The search starts over after each erase, which invalidates the iterator, and so removes
    // spellings that differ only in case.
    for (auto it = FindHeader(dict, apiKeyAlias); it != dict.end(); it = FindHeader(dict, apiKeyAlias)) dict.erase(it);
    std::string error;
    if (!AppendLines(path, {request.ToJsonLine()}, &error))
        engine::Log::Error("AWSWrapper: could not cache the request with hash {} in {}: {}", request.shadowHash, path,
                           error);
}

// Takes the first readable request out of the cache file. Any file failure on the way gives
// nullopt, just as an empty cache does, and CacheCallRoutine then ends until a later call starts
// it again.
std::optional<AWSRequestModel> AWSWrapper::DecacheRequest() {
    if (!isCache) return std::nullopt;
    const std::string& path = CachePath();
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    std::string error;
    const auto text = engine::ReadTextFile(path, &error);
    if (!text) {
        engine::Log::Error("AWSWrapper: could not read the request cache {}: {}", path, error);
        return std::nullopt;
    }

    // The first line that reads back leaves the file; unreadable lines before it are set aside;
    // blank lines carry nothing and are dropped.
    const std::vector<std::string> lines = SplitLines(*text);
    std::optional<AWSRequestModel> found;
    std::size_t foundIndex = lines.size();
    std::vector<std::size_t> rejectedIndices;
    for (std::size_t i = 0; i < lines.size() && !found; ++i) {
        if (IsBlank(lines[i])) continue;
        std::string reason;
        if (auto request = AWSRequestModel::FromJsonLine(lines[i], &reason)) {
            found = std::move(request);
            foundIndex = i;
        } else {
            engine::Log::Warn("AWSWrapper: line {} of the request cache does not read back ({}); kept aside in {}",
                              i + 1, reason, RejectedCacheFilePath());
            rejectedIndices.push_back(i);
        }
    }
    if (!rejectedIndices.empty()) {
        std::vector<std::string> rejected;
        rejected.reserve(rejectedIndices.size());
        for (std::size_t i : rejectedIndices) rejected.push_back(lines[i]);
        if (!AppendLines(RejectedCacheFilePath(), rejected, &error)) {
            // Better kept in the cache than lost.
            engine::Log::Error("AWSWrapper: could not set unreadable cache lines aside: {}", error);
            // With the list emptied, the loop below copies these lines back into the cache text.
            rejectedIndices.clear();
        }
    }

    // The request leaves the file only once it is safe in the sending file: a process killed
    // during its resend finds it there at the next start.
    if (found && !engine::WriteFileAtomically(SendingCacheFilePath(), lines[foundIndex] + "\n", &error)) {
        engine::Log::Error("AWSWrapper: could not keep the request being resent: {}; it stays in the cache", error);
        return std::nullopt;
    }
    std::string rest;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == foundIndex || IsBlank(lines[i])) continue;
        if (std::find(rejectedIndices.begin(), rejectedIndices.end(), i) != rejectedIndices.end()) continue;
        rest += lines[i] + "\n";
    }
    // The comparison saves a write when nothing changed, for instance when no line was readable
    // and none could be set aside.
    if (rest != *text && !engine::WriteFileAtomically(path, rest, &error)) {
        // Sending it now would send it twice later: it stays in the file for the next round.
        engine::Log::Error("AWSWrapper: could not rewrite the request cache {}: {}", path, error);
        // The sending file stays behind, but its line is still in the cache under the same hash,
        // so RestoreSending does not add it again.
        return std::nullopt;
    }
    return found;
}

// Resends cached requests one after another until DecacheRequest has none to give. A failed one
// returns to the end of the file and comes round again after a longer wait.
Routine AWSWrapper::CacheCallRoutine() {
    for (;;) {
        std::optional<AWSRequestModel> request = DecacheRequest();
        if (!request) {
            cacheRoutine = {};
            co_return;
        }
        // Held during the wait and the transfer, so that OnDestroy can put the request back if the
        // host goes away in between.
        resending_ = request;
        co_await engine::WaitForSeconds(currentRetryTime);

        // Adds the API key again, which CacheRequest removed before writing.
        PrepareRequest(*request);
        const std::string root = EffectiveRootUrl();
        // A resend is always built from root, path and parameters; basicGETOverrideURL applies to
        // the first send only.
        const std::string url = root.empty() ? std::string() : root + request->apiUrl + request->apiParameters;
        TransferOutcome outcome;
        co_await Transfer(url, *request, false, outcome);

        const std::string& hash = request->shadowHash;
        if (outcome.timedOut) Log("AWSWrapper: cached API call with hash " + hash + " timed out");
        if (outcome.notThrough) Log("AWSWrapper: cached API call with hash " + hash + " is not through");
        UpdateRetryTime(outcome.success());
        resending_.reset();
        if (outcome.success())
            Log("AWSWrapper: cached API call with hash " + hash + " made successful");
        else
            CacheRequest(*request);
        // Comes after CacheRequest, so that a failed request is back in the cache before its copy
        // in the sending file goes.
        ClearSending();
    }
}

// Saves unfinished work to the cache file: the request being resent, then the call in flight, then
// the queue in its order. Those from the last two groups are kept only if marked isCached.
void AWSWrapper::OnDestroy() {
    // A newer host may already be registered, and its reference must not be cleared by an old one.
    if (instance.Get() == this) instance.Reset();
    if (!isCache || cacheFilePath.empty()) return;
    if (resending_) {
        // The exchange empties the member as it hands the request over, so it cannot be cached a
        // second time.
        CacheRequest(*std::exchange(resending_, std::nullopt));
        ClearSending();
    }
    if (inFlight_ && inFlight_->isCached) CacheRequest(*std::exchange(inFlight_, std::nullopt));
    for (auto& [hash, request] : apiQueue) {
        if (!request.isCached) continue;
        // Queued requests have not reached ApiCallRoutine, which normally sets the hash, so it is
        // filled in here before writing.
        request.shadowHash = hash;
        CacheRequest(request);
    }
    apiQueue.clear();
}

}  // namespace Orvane::Net
