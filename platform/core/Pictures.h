#pragma once
// The pictures the service serves: badge medals and sponsor banners, drawn in code (so they
// are licence-clean and the same bytes every run) when first asked for, then kept in memory
// as PNG files. Names are fixed; nothing from a request ever reaches the file system.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devplatform {

class PictureLibrary {
public:
    PictureLibrary();
    // The PNG bytes of "badges/goldBadge.png", "ads/harbor-1.png", ...; nullopt for other
    // names. Safe to call from several threads.
    std::optional<std::string_view> Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    struct Picture {
        std::function<std::string()> draw;
        mutable std::once_flag drawn;
        mutable std::string png;
    };
    std::map<std::string, Picture, std::less<>> pictures_;
};

}  // namespace devplatform
