#pragma once
// The device's web browser. Only web addresses (http and https) are opened: a link from a
// server answer can never make the game open a file, a custom scheme or run a command. A phone
// build installs its own; the desktop hands the address to xdg-open (no shell involved).

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Whether `url` starts with "http://" or "https://" (case-insensitive) and has a host.
bool IsWebAddress(std::string_view url);

class Browser {
public:
    virtual ~Browser() = default;
    // Opens `url`; false (logged) when it is not a web address or cannot be handed on.
    virtual bool Open(const std::string& url) = 0;

    // The browser of this process: the installed implementation, else the desktop one.
    static Browser& Current();
    // Installs an implementation; null puts the desktop one back.
    static void Install(std::shared_ptr<Browser> browser);
};

class DesktopBrowser final : public Browser {
public:
    bool Open(const std::string& url) override;
};

}  // namespace engine
