/*
 * Holds the process's one permission implementation: Current() creates the desktop one whenever
 * the holder is empty, at first use or after null was installed.
 */
#include "engine/platform/Permissions.h"

namespace engine {
namespace {

std::shared_ptr<Permissions>& Installed() {
    static std::shared_ptr<Permissions> permissions;
    return permissions;
}

}  // namespace

Permissions& Permissions::Current() {
    auto& permissions = Installed();
    if (!permissions) permissions = std::make_shared<DesktopPermissions>();
    return *permissions;
}

void Permissions::Install(std::shared_ptr<Permissions> permissions) { Installed() = std::move(permissions); }

}  // namespace engine
