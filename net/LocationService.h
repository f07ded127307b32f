#pragma once
// Takes one position fix from the device and hands it to GetZipCode: asks for the fine-location
// permission, switches the location service on, waits for a fix (at most 20 s), looks up the
// position and switches the service off again. When the user has location services off, the
// overlay's services-off window is shown and a watcher polls every 3 s until they are on.
// One per application: a second copy destroys its own object.

#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"

namespace Orvane::Net {

// The overlay's windows about location, implemented by the overlay controller. The backend
// client reaches them only through this interface, so it never includes overlay code.
class LocationPrompts {
public:
    virtual ~LocationPrompts() = default;
    virtual void ShowLocationPermissionWindow() = 0;
    virtual void ShowLocationServicesOffWindow() = 0;
};

class LocationService : public engine::Behaviour {
    TESSVALE_COMPONENT(LocationService)

public:
    static inline engine::Ref<LocationService> instance;
    // Set by the overlay controller while it lives; null means no window can be shown.
    static inline LocationPrompts* prompts = nullptr;

    void Awake() override;

    // Starts the flow: straight on when the permission is granted, else the permission window.
    void Initialize();
    bool CheckPermission();
    // Asks for the permission (or goes on at once when it is granted); the permission window's
    // "allow" button calls it too.
    void RequestPermission();
    void GetLocation() { RequestPermission(); }
    void OnIosAllow(std::string_view permissionWasGranted);
    void OnDeny() {}
    void VerifyLocationActive(std::string_view gameObjectName, std::string_view callbackName) {}
    bool CheckLocationServicesActive();

private:
    void OnAllow();
    engine::Routine StartLocationService();
    engine::Routine checkForLocationServicesOn();
};

}  // namespace Orvane::Net
