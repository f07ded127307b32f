#pragma once
// The only road to the platform's REST service. ApiCall queues a request and returns a
// short random hash at once; the host sends queued requests one at a time, adds the
// content-type and API-key headers, abandons a transfer that runs past the time-out (in
// scaled frame time), and reports every outcome through onApiCallFinished, carrying the hash.
//
// Optional request cache: with isCache on, a request marked isCached that was not delivered
// is appended to <persistent data>/<cacheFileName>.json (one JSON line each), and a
// background sequence resends cached requests one by one with an exponential back-off.
// The file is always rewritten atomically; a line that does not read back is moved to
// <cacheFileName>.rejected beside it. The request being resent is kept in
// <cacheFileName>.sending until its resend has ended (gone through, or back in the cache), so
// a process killed in the middle loses nothing: the next host puts it back at the front of the
// cache (unless the cache already holds it) and it is resent.
//
// The host lives on a scene object "AWSWrapperGhost" created on first use; it dies with its
// scene, and the next call creates a new one.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "net/AWSRequestModel.h"
#include "net/AWSResponseModel.h"

namespace Orvane::Net {

class AWSWrapper : public engine::Behaviour {
    TESSVALE_COMPONENT(AWSWrapper)

public:
    using OnApiCallFinished = std::function<void(const AWSResponseModel&)>;

    // Every subscriber receives every response. A handler that throws is logged and the
    // others (and the queue) carry on.
    class ApiCallFinishedEvent {
    public:
        using Token = engine::Event<const AWSResponseModel&>::Token;
        Token Add(OnApiCallFinished handler);
        void Remove(Token token) { event_.Remove(token); }
        void Clear() { event_.Clear(); }
        bool HasSubscribers() const { return event_.HasSubscribers(); }
        std::size_t SubscriberCount() const { return event_.SubscriberCount(); }
        void Invoke(const AWSResponseModel& response) const { event_.Invoke(response); }

    private:
        engine::Event<const AWSResponseModel&> event_;
    };

    // Settings, read at the moment of use. rootUrl and apiKey empty mean: take them from the
    // service settings (ServiceSettings::rootUrl / apiKey).
    static inline std::string rootUrl;
    static inline bool isUseApiKey = true;
    static inline std::string apiKey;
    static inline float timeOut = 30.0f;
    static inline bool isCache = false;
    static inline std::string cacheFileName = "request-cache";
    static inline float minRetryTime = 1.0f;
    static inline float maxRetryTime = 64.0f;
    static inline bool isLog = false;
    static inline int apiCallHashLength = 10;
    static inline std::string apiKeyAlias = "x-api-key";
    static inline std::string contentTypeAlias = "Content-Type";
    static inline std::string contentType = "application/json";

    static engine::Ref<AWSWrapper> instance;
    static ApiCallFinishedEvent onApiCallFinished;

    // Host state.
    std::deque<std::pair<std::string, AWSRequestModel>> apiQueue;
    engine::RoutineId apiRoutine;    // the queued call in flight; none when idle
    std::string cacheFilePath;
    float currentRetryTime = 1.0f;
    engine::RoutineId cacheRoutine;  // the resend sequence; none when not running

    // Queues the request and returns its hash; the outcome arrives later through onApiCallFinished.
    static std::string ApiCall(AWSRequestModel request);
    static void CreateInstance();
    static std::string GenerateApiCallHashString();
    // Writes to the log when isLog is on.
    static void Log(std::string_view message);
    static int GetStatusCode(const std::optional<ResponseHeaders>& headers) { return StatusCodeOf(headers); }

    // The root URL and API key in effect (the settings above, or the service settings).
    static std::string EffectiveRootUrl();
    static std::string EffectiveApiKey();

    engine::Routine ApiCallRoutine(std::string hash, AWSRequestModel request);
    engine::Routine CacheCallRoutine();
    void CacheRequest(AWSRequestModel request);
    std::optional<AWSRequestModel> DecacheRequest();
    void UpdateRetryTime(bool success);

    // Where unreadable cache lines are kept, and where the request being resent is.
    std::string RejectedCacheFilePath() const;
    std::string SendingCacheFilePath() const;

    // Marked requests still waiting or in flight go to the cache rather than being lost.
    void OnDestroy() override;

private:
    struct TransferOutcome {
        bool timedOut = false;
        bool notThrough = false;
        std::optional<ResponseHeaders> headers;
        std::string body;
        bool success() const { return !timedOut && !notThrough; }
    };

    // Content-type and API-key headers, "{}" for an empty payload.
    static void PrepareRequest(AWSRequestModel& request);
    // Sends and waits for the answer or the time-out; an empty URL counts as not gone through.
    engine::Routine Transfer(std::string url, const AWSRequestModel& request, bool logBasicGet,
                             TransferOutcome& outcome);
    void StartNextQueuedCall();
    void StartCacheRoutine();
    const std::string& CachePath();
    // Puts a request left in the sending file by a killed process back into the cache.
    void RestoreSending();
    void ClearSending();

    std::optional<AWSRequestModel> inFlight_;   // the queued call being sent
    std::optional<AWSRequestModel> resending_;  // the cached request being resent
    bool reportedNoHttpClient_ = false;
};

}  // namespace Orvane::Net
