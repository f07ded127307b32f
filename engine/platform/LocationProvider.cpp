/*
 * Holds the process's one location provider and implements the desktop one. The holder starts
 * empty, and Current() fills it with the desktop provider on first need, which is also how
 * installing null brings that provider back. The desktop provider takes its position only in
 * Start(), so a changed setting shows after the next Start().
 */
#include "engine/platform/LocationProvider.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

std::shared_ptr<LocationProvider>& Installed() {
    static std::shared_ptr<LocationProvider> provider;
    return provider;
}

}  // namespace

const char* ToString(LocationServiceStatus status) {
    switch (status) {
        case LocationServiceStatus::Stopped:
            return "Stopped";
        case LocationServiceStatus::Initializing:
            return "Initializing";
        case LocationServiceStatus::Running:
            return "Running";
        case LocationServiceStatus::Failed:
            return "Failed";
    }
    return "Unknown";
}

LocationProvider& LocationProvider::Current() {
    auto& provider = Installed();
    if (!provider) provider = std::make_shared<SettingsLocationProvider>();
    return *provider;
}

void LocationProvider::Install(std::shared_ptr<LocationProvider> provider) { Installed() = std::move(provider); }

void SettingsLocationProvider::Start() {
    // ServiceSettings::Current() asserts that PlatformServices is there, so it is asked only after
    // both checks; without an engine or its services, Start ends in Failed.
    const bool haveSettings = Engine::HasCurrent() && Engine::Current().GetSubsystem<PlatformServices>();
    const std::optional<GeoPoint> fixed = haveSettings ? ServiceSettings::Current().fixedLocation() : std::nullopt;
    if (fixed) {
        position_ = *fixed;
        status_ = LocationServiceStatus::Running;
    } else {
        status_ = LocationServiceStatus::Failed;
    }
}

void SettingsLocationProvider::Stop() { status_ = LocationServiceStatus::Stopped; }

}  // namespace engine
