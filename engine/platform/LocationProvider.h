#pragma once
// The device's position service, as the game sees it: switched on by the user or not, started,
// reporting a status and the last position, stopped. A phone build installs its own provider;
// the desktop one reports the fixed position of the `location` service setting
// ("latitude,longitude"), or fails when there is none.

#include <memory>

#include "engine/platform/ServiceSettings.h"

namespace engine {

enum class LocationServiceStatus { Stopped, Initializing, Running, Failed };
const char* ToString(LocationServiceStatus status);

class LocationProvider {
public:
    virtual ~LocationProvider() = default;

    // Whether the user has the device's location services switched on.
    virtual bool isEnabledByUser() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual LocationServiceStatus status() const = 0;
    // The last position taken (meaningful while Running).
    virtual GeoPoint lastPosition() const = 0;

    // The provider of this process: the installed one, else the desktop provider.
    static LocationProvider& Current();
    // Installs a provider; null puts the desktop provider back.
    static void Install(std::shared_ptr<LocationProvider> provider);
};

// The desktop's provider: always "on"; Start reads the `location` setting of the running
// engine and is Running with that position, or Failed when none is set.
class SettingsLocationProvider final : public LocationProvider {
public:
    bool isEnabledByUser() const override { return true; }
    void Start() override;
    void Stop() override;
    LocationServiceStatus status() const override { return status_; }
    GeoPoint lastPosition() const override { return position_; }

private:
    LocationServiceStatus status_ = LocationServiceStatus::Stopped;
    GeoPoint position_;
};

}  // namespace engine
