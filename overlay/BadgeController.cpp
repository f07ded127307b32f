/*
 * Takes an awarded badge through picture loading into a queue that the overlay reads from the
 * front. AddNewBadge starts a coroutine on the single instance, and the badge becomes visible to
 * the other methods only when that coroutine ends, with or without a picture. GetLatestBadge only
 * looks at the front badge, so the reader must call ConfirmedViewedBadge with the same pointer to
 * move on to the next one.
 */
#include "overlay/BadgeController.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SingleInstance.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/platform/http/TextureDecoder.h"

namespace Orvane::Kestrava {
namespace {

// A picture among the application's resources ("Badges/Gold" -> Resources/Badges/Gold.png);
// null when there is none. Paths that climb out of the resources are refused.
std::shared_ptr<engine::Texture2D> LoadResourceTexture(const std::string& path) {
    // An empty path means a badge without a picture and gives null quietly. Any ".." is refused,
    // even inside a name such as "gold..big".
    if (path.empty() || path.find("..") != std::string::npos) {
        if (!path.empty()) engine::Log::Warn("Badge picture path refused: {}", path);
        return nullptr;
    }
    const auto file = engine::Engine::Current().resources().FileFor(path, ".png|.jpg|.jpeg|.tga|.bmp");
    std::string error;
    const auto bytes = engine::ReadTextFile(file, &error);
    if (!bytes) {
        engine::Log::Warn("Badge picture '{}' not found among the resources", path);
        return nullptr;
    }
    auto texture = engine::DecodeTexture(*bytes, path, &error);
    if (!texture) {
        engine::Log::Warn("Badge picture '{}' not loaded: {}", path, error);
        return nullptr;
    }
    return std::make_shared<engine::Texture2D>(std::move(*texture));
}

}  // namespace

void BadgeController::Awake() {
    if (!engine::ClaimSingleInstance(instance, this)) return;
}

// The callers use instance right after this returns, so they rely on Awake having claimed it by
// the time AddComponent is done.
void BadgeController::CreateInstance() {
    if (instance) return;
    engine::GameObject* host = engine::GameObject::Create("BadgeControllerGhost");
    engine::DontDestroyOnLoad(host);
    host->AddComponent<BadgeController>();
}

void BadgeController::AddNewBadge(std::string _title, std::string _desc, std::string _title_sp, std::string _desc_sp,
                                  std::string imageURL) {
    auto badge =
        std::make_shared<Badge>(std::move(_title), std::move(_desc), std::move(_title_sp), std::move(_desc_sp));
    CreateInstance();
    // Until it is queued, the badge is held by the coroutine alone.
    instance->StartCoroutine(instance->LoadBadge(std::move(badge), std::move(imageURL)));
}

engine::Routine BadgeController::LoadBadge(std::shared_ptr<Badge> badge, std::string imageURL) {
    loadingBadges = true;
    // Any address containing "http", and so "https" too, is downloaded; everything else is taken
    // as a resource path.
    if (imageURL.find("http") != std::string::npos) {
        if (engine::HttpClient* client = engine::HttpClient::Get()) {
            // Shared with the callback, so the place it writes to stays alive however the
            // coroutine and the request end.
            auto outcome = std::make_shared<std::optional<engine::TextureDownload>>();
            const auto request = client->DownloadTexture(
                imageURL, [outcome](const engine::TextureDownload& download) { *outcome = download; },
                pictureTimeoutSeconds);
            // A named awaiter: g++ 12 destroys temporaries with captures in a co_await expression twice.
            auto finished = engine::WaitUntil([outcome, request] { return outcome->has_value() || request->isDone(); });
            co_await finished;
            if (!outcome->has_value()) {
                engine::Log::Error("Problem downloading badge image: the download was abandoned");
            } else if (!(*outcome)->ok()) {
                engine::Log::Error("Problem downloading badge image: {}", (*outcome)->error);
            } else {
                badge->image = (*outcome)->texture;
            }
        } else {
            engine::Log::Error("Problem downloading badge image: no HTTP client installed");
        }
    } else {
        badge->image = LoadResourceTexture(imageURL);
    }
    // Reached on every path above, so a failed picture never costs the player the badge. Badges
    // line up in the order their loads end: if the first one's download takes 5 seconds and the
    // second one's 1, the second is shown first.
    currentBadgesQueue.push_back(badge);
    engine::Log::Info("Loaded new badge: {}", badge->title);
    loadingBadges = false;
}

std::shared_ptr<Badge> BadgeController::GetLatestBadge() {
    CreateInstance();
    auto& queue = instance->currentBadgesQueue;
    if (queue.empty()) {
        engine::Log::Info("Found no badges: ");
        return nullptr;
    }
    engine::Log::Info("Found a badge: {}", queue.front()->title);
    return queue.front();
}

void BadgeController::ConfirmedViewedBadge(const std::shared_ptr<Badge>& viewedBadge) {
    if (!instance || !viewedBadge) return;
    auto& queue = instance->currentBadgesQueue;
    // Compares pointers, not texts, so two badges with the same title stay distinct. Confirming
    // one that is no longer queued does nothing.
    const auto it = std::find(queue.begin(), queue.end(), viewedBadge);
    if (it == queue.end()) return;
    engine::Log::Info("Confirmed: {}", viewedBadge->title);
    queue.erase(it);
}

bool BadgeController::CheckForQueuedBadges() {
    CreateInstance();
    return !instance->currentBadgesQueue.empty();
}

}  // namespace Orvane::Kestrava
