/*
 * Finds the web view program and connects the platform services to the desktop, then starts the
 * network client and the badge controller. The credential store is set before those start, and the
 * browser and web view are installed only for a run with a window.
 */
#include "app/PlatformWiring.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WebView.h"
#include "net/GenerateUUID.h"
#include "net/WebComms.h"
#include "overlay/BadgeController.h"

namespace {

namespace fs = std::filesystem;

// tessvale-webview: TESSVALE_WEBVIEW, else beside the game (an install), else in the build
// tree's tools/webview.
fs::path FindWebViewProgram(const char* argv0) {
    // An empty variable counts as unset. A set one is returned without looking whether the file
    // exists.
    if (const char* env = std::getenv("TESSVALE_WEBVIEW"); env && *env) return env;
    std::error_code ec;
    // /proc/self/exe is Linux's link to the running program. If it cannot be read the path comes
    // out empty, which the next line tests for before falling back to argv0.
    const fs::path exe = fs::weakly_canonical(fs::read_symlink("/proc/self/exe", ec), ec);
    const fs::path dir = (ec || exe.empty() ? fs::weakly_canonical(fs::path(argv0), ec) : exe).parent_path();
    for (const fs::path& candidate :
         {dir / "tessvale-webview", dir.parent_path() / "tools" / "webview" / "tessvale-webview"})
        if (fs::exists(candidate, ec)) return candidate;
    // An empty path means no program was found; it is still passed on to the web view factory.
    return {};
}

}  // namespace

void WirePlatform(engine::Engine& engine, bool headless, const char* argv0) {
    auto& platform = *engine.GetSubsystem<engine::PlatformServices>();
    platform.SetCredentialStore(engine::CreateDesktopCredentialStore(platform.folders().PersistentDataPath()));
    if (!headless) {
        // A headless run (tests, bots) opens no window of any kind.
        engine::InstallBrowserOpener(&engine::OpenWithXdgOpen);
        const fs::path program = FindWebViewProgram(argv0);
        // The path is captured by value because the factory is kept after this function has
        // returned.
        engine::InstallWebViewFactory([program] { return engine::CreateDesktopWebView(program); });
    }
    platform.settings().CheckPlatformService();
    Orvane::Net::WebComms::Init();
    Orvane::Net::GenerateUUID::Init();
    Orvane::Kestrava::BadgeController::CreateInstance();
}
