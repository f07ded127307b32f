/*
 * Runs the chain from location permission to postal code lookup. Initialize either goes on to
 * RequestPermission or has the overlay show its window; a granted permission leads through OnAllow
 * to the StartLocationService coroutine. That one waits for the device and passes the position to
 * GetZipCode. If the user has location services off, it starts a polling coroutine and ends, and
 * the poller enters the chain again once they are on.
 */
#include "net/LocationService.h"

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/platform/LocationProvider.h"
#include "engine/platform/Permissions.h"
#include "net/GetZipCode.h"

namespace Orvane::Net {
namespace {

using engine::Log::Info;

// Counted in rounds of one second by the loop in StartLocationService.
constexpr int kFixWaitSeconds = 20;
constexpr double kServicesPollSeconds = 3.0;

}  // namespace

void LocationService::Awake() {
    if (!engine::ClaimSingleInstance(instance, this)) return;
}

void LocationService::Initialize() {
    // With the permission granted, RequestPermission shows no prompt and goes straight to OnAllow.
    if (CheckPermission()) {
        RequestPermission();
    } else if (prompts) {
        prompts->ShowLocationPermissionWindow();
    } else {
        engine::Log::Warn("LocationService: no overlay to ask for the location permission");
    }
}

bool LocationService::CheckPermission() {
    const bool granted = engine::Permissions::Current().IsGranted(engine::Permission::FineLocation);
    Info("Checking Android permission: {}", granted);
    return granted;
}

void LocationService::RequestPermission() {
    auto& permissions = engine::Permissions::Current();
    // Checked here as well, because this method is also called without Initialize, for example by
    // GetLocation.
    if (permissions.IsGranted(engine::Permission::FineLocation)) {
        Info("ACCESS_FINE_LOCATION is already permitted!!");
        OnAllow();
        return;
    }
    // The answer may come after this object is gone: reach it through a handle.
    engine::Ref<LocationService> self(this);
    permissions.Request(
        engine::Permission::FineLocation,
        [self] {
            Info("ACCESS_FINE_LOCATION is permitted NOW!!");
            if (self) self->OnAllow();
        },
        [] { Info("ACCESS_FINE_LOCATION id NOT permitted..."); });
}

void LocationService::OnAllow() {
    Info("OnAllow()");
    StartCoroutine(StartLocationService());
}

void LocationService::OnIosAllow(std::string_view permissionWasGranted) {
    Info("OnIosAllow()");
    // The answer arrives as text, and only exactly "true" starts the service; anything else,
    // "True" included, does nothing.
    if (permissionWasGranted == "true") StartCoroutine(StartLocationService());
}

bool LocationService::CheckLocationServicesActive() { return engine::LocationProvider::Current().isEnabledByUser(); }

engine::Routine LocationService::StartLocationService() {
    Info("StartLocationServices()");
    engine::LocationProvider& device = engine::LocationProvider::Current();
    if (!device.isEnabledByUser()) {
        Info("Location Services OFF");
        if (prompts) prompts->ShowLocationServicesOffWindow();
        // The poller takes over from here; this coroutine ends without having started the device.
        StartCoroutine(checkForLocationServicesOn());
        co_return;
    }
    device.Start();
    // A device wait: counted in real time so that the game's slow motion or pause does not
    // stretch it.
    int wait = kFixWaitSeconds;
    // Ends as soon as the status leaves Initializing, or after 20 rounds. A status that changes
    // within a round is noticed at the end of that second.
    while (device.status() == engine::LocationServiceStatus::Initializing && wait > 0) {
        co_await engine::WaitForSecondsRealtime(1.0);
        --wait;
    }
    if (wait <= 0) Info("Timed out");
    if (device.status() == engine::LocationServiceStatus::Failed) {
        Info("Unable to determine device location");
        co_return;
    }
    Info("Location Status: {}", engine::ToString(device.status()));
    // Copied before the service is switched off below.
    const engine::GeoPoint position = device.lastPosition();
    if (GetZipCode* lookup = GetZipCode::instance.Get()) {
        // Narrowing to float leaves about seven significant digits, the same precision
        // FormatCoordinate writes.
        lookup->GetAddress(float(position.latitude), float(position.longitude));
    } else {
        engine::Log::Warn("LocationService: no GetZipCode object; position not looked up");
    }
    // GetAddress only starts a coroutine and does not wait for the answer, so the device is not
    // kept on for the length of the HTTP request.
    device.Stop();
}

engine::Routine LocationService::checkForLocationServicesOn() {
    while (true) {
        // Waits before the first check, so the user has at least 3 s with the window. There is no
        // limit on the number of rounds.
        co_await engine::WaitForSecondsRealtime(kServicesPollSeconds);
        if (CheckLocationServicesActive()) {
            Info("Location services enabled by user.");
            RequestPermission();
            Initialize();
            co_return;
        }
    }
}

}  // namespace Orvane::Net
