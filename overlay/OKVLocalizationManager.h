#pragma once
// The overlay's table of texts in English and Spanish, loaded from the JSON resource
// "OKVLocalizationFile" ({"items": [{"Key": ..., "English": ..., "Spanish": ...}, ...]}), and
// the language shown. The overlay starts in English whatever the device says (the device's
// language is only stored under "Language"); SetGameLanguage switches and refreshes the texts
// collected under `canvas` at creation.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/OverlayHooks.h"
#include "overlay/Language.h"

namespace Orvane::Kestrava {

class OKVLocalizedText;

struct LocalizationItem {
    std::string Key;
    std::string English;
    std::string Spanish;
};

struct LocalizationData {
    std::vector<LocalizationItem> items;
};

class OKVLocalizationManager : public engine::Behaviour, public GameLanguageSwitch {
    TESSVALE_COMPONENT(OKVLocalizationManager)

public:
    static inline engine::Ref<OKVLocalizationManager> instance;

    // Scene settings.
    engine::Ref<engine::GameObject> canvas;  // root of the overlay's interface

    std::vector<engine::Ref<OKVLocalizedText>> allTextObjects;
    std::map<std::string, std::array<std::string, 2>, std::less<>> localizedText;
    bool isReady = false;
    std::string missingTextString = "Localized text not found";

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LoadLocalizedText(const std::string& fileName);
    std::string GetLocalizedValue(std::string_view key) const;
    void SetAllTextObjects();
    void SetGameLanguage(Language currentLanguage);
    // For a language button: 0 English, 1 Spanish.
    void SetGameLanguageIndex(int language);
    bool GetIsReady() const { return isReady; }
    Language GameLanguage() const { return _shownLanguage; }
    // The game's settings screen switches the language through these.
    int languageIndex() const override { return int(ShownLanguage()); }
    void SetLanguageIndex(int language) override { SetGameLanguageIndex(language); }
    std::string LocalizedText(const std::string& key) const override {
        return (instance ? instance.Get() : this)->GetLocalizedValue(key);
    }
    void SetGameLanguageSilently(Language language) { _shownLanguage = language; }  // no refresh
    void GetAllTextObjects();

    // The shown language of the registered manager (English without one).
    static Language ShownLanguage();

private:
    Language _shownLanguage = Language::ENGLISH;
};

}  // namespace Orvane::Kestrava
