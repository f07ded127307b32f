#pragma once
// Runtime permissions that the user grants or denies. A phone build installs its own
// implementation; the desktop grants everything.

#include <functional>
#include <memory>
#include <string_view>

namespace engine {

// Permission names as the phone system spells them.
namespace Permission {
inline constexpr std::string_view FineLocation = "android.permission.ACCESS_FINE_LOCATION";
}

class Permissions {
public:
    virtual ~Permissions() = default;

    virtual bool IsGranted(std::string_view permission) const = 0;
    // Asks the user. Exactly one of the callbacks runs, now or later on the main thread.
    virtual void Request(std::string_view permission, std::function<void()> onGranted,
                         std::function<void()> onDenied) = 0;

    // The permissions of this process: the installed implementation, else the desktop one.
    static Permissions& Current();
    // Installs an implementation; null puts the desktop one back.
    static void Install(std::shared_ptr<Permissions> permissions);
};

// The desktop has no permission prompts: everything is granted.
class DesktopPermissions final : public Permissions {
public:
    bool IsGranted(std::string_view) const override { return true; }
    void Request(std::string_view, std::function<void()> onGranted, std::function<void()>) override {
        if (onGranted) onGranted();
    }
};

}  // namespace engine
