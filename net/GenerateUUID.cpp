/*
 * Makes a random UUID once per preference store, with the "firstInstall" key as the guard, and
 * serves it from the store.
 */
#include "net/GenerateUUID.h"

#include <uuid/uuid.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace Orvane::Net {

using engine::PlayerPrefs;

void GenerateUUID::Init() {
    if (PlayerPrefs::HasKey("firstInstall")) {
        engine::Log::Info("No UUID generated as not firstInstall");
        return;
    }
    PlayerPrefs::SetInt("firstInstall", 1);
    uuid = MakeRandomUUID();
    PlayerPrefs::SetString("uuid", uuid);
    engine::Log::Info("Generated UUID: {}", uuid);
}

// Reads the store, not the static field, which stays empty in runs where Init makes nothing.
std::string GenerateUUID::GetUUID() { return PlayerPrefs::GetString("uuid", ""); }

std::string GenerateUUID::MakeRandomUUID() {
    uuid_t bytes;
    uuid_generate_random(bytes);
    // 36 characters of text plus the terminating null.
    char text[37];
    uuid_unparse_lower(bytes, text);
    return std::string(text);
}

}  // namespace Orvane::Net
