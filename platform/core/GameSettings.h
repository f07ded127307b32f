#pragma once
// What the game needs to find this service: its host, API key and page addresses, as the
// game's settings keys and environment variables. Written into the game's settings file
// (other keys there are kept) or printed as one line of environment variables.

#include <filesystem>
#include <string>
#include <vector>

namespace devplatform {

struct GameSetting {
    const char* key;     // in the game's settings.json
    const char* envVar;  // the same as an environment variable
    std::string value;
};

std::vector<GameSetting> GameSettingsFor(const std::string& publicUrl, const std::string& apiKey);

// $XDG_CONFIG_HOME/tessvale/settings.json, else $HOME/.config/tessvale/settings.json.
std::filesystem::path DefaultGameSettingsFile();

// Sets the keys in the file (a JSON object; created when absent, 0600), keeping every other
// key. A file that is not a JSON object is left alone and reported.
bool WriteGameSettings(const std::filesystem::path& file, const std::vector<GameSetting>& settings, std::string& error);

// "TESSVALE_PLATFORM_URL=http://... TESSVALE_API_KEY=... ..." for a shell.
std::string GameSettingsLine(const std::vector<GameSetting>& settings);

}  // namespace devplatform
