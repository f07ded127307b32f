#pragma once
// The pictures the service serves: badge medals and sponsor banners, drawn in code at start
// (so they are licence-clean and the same bytes every run) and kept in memory as PNG files.
// Names are fixed; nothing from a request ever reaches the file system.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devplatform {

class PictureLibrary {
public:
    PictureLibrary();  // draws every picture
    // The PNG bytes of "badges/goldBadge.png", "ads/harbor-1.png", ...; nullopt for other names.
    std::optional<std::string_view> Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::string, std::less<>> pictures_;
};

}  // namespace devplatform
