/*
 * Builds the settings a game needs to reach this service and gives them out in two forms.
 * GameSettingsFor makes the list; WriteGameSettings merges it into a JSON file, and
 * GameSettingsLine turns it into environment assignments on one line.
 */
#include "platform/core/GameSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Settings.h"

namespace devplatform {

// Paths are joined on with their own slash, so publicUrl must come without one at its end.
std::vector<GameSetting> GameSettingsFor(const std::string& publicUrl, const std::string& apiKey) {
    return {
        {"rootUrl", "TESSVALE_PLATFORM_URL", publicUrl},
        {"apiKey", "TESSVALE_API_KEY", apiKey},
        {"signUpUrl", "TESSVALE_SIGNUP_URL", publicUrl + "/signup"},
        {"forgotPasswordUrl", "TESSVALE_FORGOT_PASSWORD_URL", publicUrl + "/forgot-password"},
        {"profileUrl", "TESSVALE_PROFILE_URL", publicUrl + "/profile/"},
        {"badgesUrl", "TESSVALE_BADGES_URL", publicUrl + "/badges/"},
        {"gamesUrl", "TESSVALE_GAMES_URL", publicUrl + "/games"},
    };
}

std::filesystem::path DefaultGameSettingsFile() {
    // An empty or relative XDG_CONFIG_HOME is ignored. HOME is next, and without it the path
    // starts at the current folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "tessvale" / "settings.json";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config/tessvale/settings.json";
}

bool WriteGameSettings(const std::filesystem::path& file, const std::vector<GameSetting>& settings,
                       std::string& error) {
    // The ordered type keeps the keys of an existing file in their order.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    if (std::filesystem::exists(file)) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        // Broken JSON gives a discarded value instead of an exception. An empty file counts as
        // broken too and is refused.
        object = nlohmann::ordered_json::parse(text.str(), nullptr, false);
        if (object.is_discarded() || !object.is_object()) {
            error = file.string() + " is not a JSON object; left as it is";
            return false;
        }
    }
    // Replaces these keys and leaves all others in the file as they were.
    for (const GameSetting& setting : settings) object[setting.key] = setting.value;
    std::error_code ec;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    return WritePrivateFile(file, object.dump(2) + "\n", error);
}

std::string GameSettingsLine(const std::vector<GameSetting>& settings) {
    std::string line;
    for (const GameSetting& setting : settings) {
        // The space goes before every entry but the first, so none trails.
        if (!line.empty()) line += ' ';
        line += std::string(setting.envVar) + "=" + setting.value;  // values are URLs and hex: no quoting needed
    }
    return line;
}

}  // namespace devplatform
