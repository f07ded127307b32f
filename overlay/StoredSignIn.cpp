#include "overlay/StoredSignIn.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace Orvane::Kestrava::StoredSignIn {

namespace {

engine::CredentialStore& Store() { return engine::PlatformServices::Get().credentials(); }

// Moves a plain preference value of `key` into the credential store.
void MovePlainValue(std::string_view key) {
    auto& prefs = engine::PlatformServices::Get().prefs();
    if (!prefs.HasKey(key)) return;
    const std::string plain = prefs.GetString(key);
    if (!plain.empty() && !Store().Set(key, plain)) return;  // kept where it is rather than lost
    prefs.DeleteKey(key);
    prefs.Save();
    if (!plain.empty())
        engine::Log::Info("Moved the stored \"{}\" out of the preferences into {}", key, Store().Describe());
}

}  // namespace

std::string ReadToken(std::string_view key) {
    MovePlainValue(key);
    return Store().Get(key).value_or("");
}

void WriteToken(std::string_view key, std::string_view value) {
    MovePlainValue(key);
    if (value.empty())
        Store().Erase(key);
    else
        Store().Set(key, value);
}

}  // namespace Orvane::Kestrava::StoredSignIn
