/*
 * Checks the way from a permission question to a postal code lookup: permission, then location
 * services, then a position fix, then GetZipCode. Test doubles stand in for the phone's location
 * device, its permission prompt and the game's windows, and count how often they are used. Without
 * UsePhone the tests run on the desktop provider, which takes its position from the settings. Most
 * of the work runs over several frames, so tests step time before checking counts, log lines and
 * queries.
 */
#include "net/LocationService.h"

#include <memory>

#include "engine/platform/LocationProvider.h"
#include "engine/platform/Permissions.h"
#include "net/tests/GeocodeFixture.h"

namespace Orvane::Net {
namespace {

using engine::LocationServiceStatus;

// A phone-like device: location services that the user switches on or off, and a fix that
// comes (Running), never comes (Initializing) or fails.
class TestDevice final : public engine::LocationProvider {
public:
    bool isEnabledByUser() const override { return enabled; }
    // Moves straight to the status chosen in onStart, so a test decides beforehand whether a fix
    // comes, never comes or fails.
    void Start() override {
        ++starts;
        status_ = onStart;
    }
    void Stop() override {
        ++stops;
        status_ = LocationServiceStatus::Stopped;
    }
    LocationServiceStatus status() const override { return status_; }
    engine::GeoPoint lastPosition() const override { return position; }

    bool enabled = true;
    LocationServiceStatus onStart = LocationServiceStatus::Running;
    engine::GeoPoint position{48.25, 16.5};
    int starts = 0;
    int stops = 0;

private:
    // Changed only by Start and Stop, so a test cannot alter the status of a running device by
    // setting onStart later.
    LocationServiceStatus status_ = LocationServiceStatus::Stopped;
};

class TestPermissions final : public engine::Permissions {
public:
    // Any permission other than fine location reads as refused, so asking for the wrong one fails
    // the tests.
    bool IsGranted(std::string_view permission) const override {
        return granted && permission == engine::Permission::FineLocation;
    }
    // Answers at once, inside the call. The new state is stored before the callback runs, so a
    // callback that asks IsGranted already sees the user's answer.
    void Request(std::string_view, std::function<void()> onGranted, std::function<void()> onDenied) override {
        ++requests;
        granted = userAllows;
        (userAllows ? onGranted : onDenied)();
    }
    bool granted = false;
    bool userAllows = true;
    int requests = 0;
};

class TestPrompts final : public LocationPrompts {
public:
    void ShowLocationPermissionWindow() override { ++permissionWindows; }
    void ShowLocationServicesOffWindow() override { ++servicesOffWindows; }
    int permissionWindows = 0;
    int servicesOffWindows = 0;
};

class LocationServiceTest : public testing::GeocodeFixture {
public:
    // The lookup and the service share one host object, and the lookup is added first.
    LocationServiceTest() {
        engine::GameObject* host = engine::GameObject::Create("KestravaContainer");
        lookup = host->AddComponent<GetZipCode>();
        service = host->AddComponent<LocationService>();
        LocationService::prompts = &prompts;
    }
    ~LocationServiceTest() override {
        // prompts is a static pointer to a member of this fixture and would dangle once the
        // fixture is gone. The installed device and permissions are global too and are removed so
        // the next test starts on the desktop defaults.
        LocationService::prompts = nullptr;
        engine::LocationProvider::Install(nullptr);
        engine::Permissions::Install(nullptr);
    }
    // Call this before the service is used, since Initialize already asks for the permission
    // state.
    void UsePhone() {
        engine::LocationProvider::Install(device);
        engine::Permissions::Install(permissions);
    }

    GetZipCode* lookup = nullptr;
    LocationService* service = nullptr;
    TestPrompts prompts;
    std::shared_ptr<TestDevice> device = std::make_shared<TestDevice>();
    std::shared_ptr<TestPermissions> permissions = std::make_shared<TestPermissions>();
};

TEST_F(LocationServiceTest, DesktopLooksUpTheConfiguredPosition) {
    engine::PlatformServices::Get().settings().location = "40.7128,-74.0060";
    service->Initialize();
    ASSERT_TRUE(StepUntilIdle());
    for (const char* line : {"Checking Android permission: true", "ACCESS_FINE_LOCATION is already permitted!!",
                             "OnAllow()", "StartLocationServices()", "Location Status: Running"}) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
    ASSERT_EQ(Queries().size(), 1u);
    // The configured text is read as numbers and written again, so "-74.0060" arrives as
    // "-74.006".
    EXPECT_EQ(Queries()[0].latlng, "40.7128,-74.006");
    EXPECT_EQ(lookup->zipCodeFromLocationServices, "94103");
    EXPECT_EQ(prompts.permissionWindows, 0);
}

TEST_F(LocationServiceTest, DesktopWithoutPositionLooksUpNothing) {
    engine::PlatformServices::Get().settings().location.clear();
    service->Initialize();
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_TRUE(log.Contains("Unable to determine device location"));
    EXPECT_TRUE(Queries().empty());
    EXPECT_EQ(lookup->zipCodeFromLocationServices, "-1");
}

TEST_F(LocationServiceTest, PermissionWindowFirstThenTheUsersAnswerDecides) {
    UsePhone();
    service->Initialize();
    EXPECT_TRUE(log.Contains("Checking Android permission: false"));
    EXPECT_EQ(prompts.permissionWindows, 1);
    // Initialize shows only the game's own window; the system prompt waits until the user agrees
    // there.
    EXPECT_EQ(permissions->requests, 0);

    permissions->userAllows = false;
    service->RequestPermission();  // the window's "allow", then the system prompt says no
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_TRUE(log.Contains("ACCESS_FINE_LOCATION id NOT permitted..."));
    // A refusal must end the sequence before the device is started.
    EXPECT_EQ(device->starts, 0);
    EXPECT_TRUE(Queries().empty());

    permissions->userAllows = true;
    // A refusal is not final: asking again brings a new request, which the user now allows.
    service->GetLocation();
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_TRUE(log.Contains("ACCESS_FINE_LOCATION is permitted NOW!!"));
    EXPECT_EQ(device->starts, 1);
    // Once the position is known the device is stopped again, so it does not keep running after
    // the lookup.
    EXPECT_EQ(device->stops, 1);
    ASSERT_EQ(Queries().size(), 1u);
    EXPECT_EQ(Queries()[0].latlng, "48.25,16.5");
}

TEST_F(LocationServiceTest, ServicesOffShowsTheWindowAndWatchesUntilTheUserSwitchesThemOn) {
    UsePhone();
    permissions->granted = true;
    device->enabled = false;
    service->Initialize();
    EXPECT_TRUE(log.Contains("Location Services OFF"));
    EXPECT_EQ(prompts.servicesOffWindows, 1);
    // The watcher keeps checking during these seconds, but nothing may start while the services
    // are off.
    StepSeconds(7.0);
    EXPECT_FALSE(log.Contains("Location services enabled by user."));
    EXPECT_EQ(device->starts, 0);

    device->enabled = true;
    // Long enough for the watcher's next check to notice the change.
    StepSeconds(3.1);
    EXPECT_EQ(log.Count("Location services enabled by user."), 1u);
    // The watcher both requests the permission and initializes: two location sequences.
    ASSERT_TRUE(StepUntil([&] { return Queries().size() == 2; }));
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(device->starts, 2);
    EXPECT_EQ(lookup->zipCodeFromLocationServices, "94103");
    // Longer than the 3.1 seconds that were enough before, so a watcher still running would have
    // logged the line a second time.
    StepSeconds(4.0);
    EXPECT_EQ(log.Count("Location services enabled by user."), 1u);  // the watcher has ended
}

TEST_F(LocationServiceTest, NoFixWithinTwentySecondsStillLooksUpTheLastPosition) {
    UsePhone();
    permissions->granted = true;
    device->onStart = LocationServiceStatus::Initializing;
    service->Initialize();
    // Just short of the limit; the following 1.5 seconds bring the total to 20.5 and pass it.
    StepSeconds(19.0);
    EXPECT_FALSE(log.Contains("Timed out"));
    EXPECT_TRUE(Queries().empty());
    StepSeconds(1.5);
    EXPECT_TRUE(log.Contains("Timed out"));
    EXPECT_TRUE(log.Contains("Location Status: Initializing"));
    // A time-out is not treated as a failure: the device's last position is still looked up, and
    // the device is stopped as after a normal fix.
    ASSERT_TRUE(StepUntil([&] { return Queries().size() == 1; }));
    EXPECT_EQ(device->stops, 1);
}

TEST_F(LocationServiceTest, FailedServiceIsLoggedAndNotStopped) {
    UsePhone();
    permissions->granted = true;
    device->onStart = LocationServiceStatus::Failed;
    service->RequestPermission();
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_TRUE(log.Contains("Unable to determine device location"));
    // Stop belongs to the paths that go on to a lookup; a failed start ends before it, and no
    // query is sent.
    EXPECT_EQ(device->stops, 0);
    EXPECT_TRUE(Queries().empty());
}

TEST_F(LocationServiceTest, IosCallbackStartsOnlyWhenGranted) {
    UsePhone();
    // The callback receives the answer as text, so "false" must be compared as a word; a check for
    // non-empty text would take it for consent.
    service->OnIosAllow("false");
    Step();
    EXPECT_EQ(device->starts, 0);
    service->OnIosAllow("true");
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(device->starts, 1);
    EXPECT_EQ(Queries().size(), 1u);
}

}  // namespace
}  // namespace Orvane::Net
