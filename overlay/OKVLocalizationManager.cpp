/*
 * Fills a table of English and Spanish texts from a JSON resource and writes the shown language's
 * texts into the labels found below a root object. Awake claims the single instance, collects the
 * labels and loads the table; Start then runs the first refresh. A later language change goes
 * through SetGameLanguage, which acts on the registered instance and refreshes the same collected
 * list. Each label pulls its own text back through GetLocalizedValue.
 */
#include "overlay/OKVLocalizationManager.h"
#include "engine/core/JsonText.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/TextAsset.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "overlay/OKVLocalizedText.h"

namespace Orvane::Kestrava {

using engine::Log::Error;

namespace {

// The engine's serializer reads members by name; a missing or non-text member reads as "".
std::string Member(const nlohmann::json& item, const char* name) {
    const auto it = item.find(name);
    return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Reports a wrong overall shape through `error` and returns no items; a valid but empty "items"
// array leaves `error` untouched. Entries that aren't objects are dropped silently.
LocalizationData ParseLocalizationData(const std::string& text, std::string& error) {
    LocalizationData data;
    const nlohmann::json root = engine::ParseJson(text);
    if (!root.is_object()) {
        error = "the file is not a JSON object";
        return data;
    }
    const auto items = root.find("items");
    if (items == root.end() || !items->is_array()) {
        error = "the file has no \"items\" array";
        return data;
    }
    for (const auto& item : *items) {
        if (!item.is_object()) continue;
        data.items.push_back({Member(item, "Key"), Member(item, "English"), Member(item, "Spanish")});
    }
    return data;
}

}  // namespace

void OKVLocalizationManager::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("canvas", canvas);
    v("missingTextString", missingTextString);
}

void OKVLocalizationManager::Awake() {
    // A copy that fails to claim the instance stops here, with no labels and no table of its own.
    if (!engine::ClaimSingleInstance(instance, this)) return;
    GetAllTextObjects();
    engine::PlayerPrefs::SetInt("Language", engine::Application::systemLanguage() == "Spanish" ? 1 : 0);
    _shownLanguage = Language::ENGLISH;
    LoadLocalizedText("OKVLocalizationFile");
}

void OKVLocalizationManager::Start() { SetAllTextObjects(); }

void OKVLocalizationManager::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

// Starts from an empty list, so a repeated call adds no duplicates. An inactive object cuts off
// its whole subtree, active children included. The lambda receives itself as `self` because it
// can't recurse by name.
void OKVLocalizationManager::GetAllTextObjects() {
    allTextObjects.clear();
    engine::GameObject* root = canvas ? canvas.Get() : gameObject();
    // Objects switched off in the tree are left out; at creation the tree's lifecycle may not
    // have reached them yet, so their own active flags decide.
    auto collect = [this](auto& self, engine::Transform* at) -> void {
        engine::GameObject* object = at->gameObject();
        if (!object->activeSelf()) return;
        for (OKVLocalizedText* text : object->GetComponents<OKVLocalizedText>()) allTextObjects.emplace_back(text);
        for (engine::Transform* child : at->children()) self(self, child);
    };
    collect(collect, root->transform());
}

void OKVLocalizationManager::LoadLocalizedText(const std::string& fileName) {
    // Cleared before the file check, so a failed load leaves an empty table, not the previous
    // texts.
    localizedText.clear();
    auto& resources = engine::Engine::Current().resources();
    std::error_code ec;
    if (!std::filesystem::exists(resources.FileFor(fileName, engine::TextAsset::kExtension), ec)) {
        Error("Cannot find file!");
        // Ready means the attempt is over, not that entries exist; after a failure each lookup
        // yields missingTextString.
        isReady = true;
        return;
    }
    const auto asset = resources.Load<engine::TextAsset>(fileName);
    std::string problem;
    const LocalizationData data = asset ? ParseLocalizationData(asset->text, problem) : LocalizationData{};
    if (!problem.empty()) Error("Localization file {}: {}", fileName, problem);
    for (const auto& item : data.items) {
        if (item.Key.empty() || localizedText.count(item.Key)) {
            Error("{}", item.Key);
            Error("{}", item.Key.empty() ? "An empty key cannot be a key; the entry is ignored"
                                         : "An item with the same key has already been added; the first one is kept");
            continue;
        }
        localizedText.emplace(item.Key, std::array<std::string, 2>{item.English, item.Spanish});
    }
    engine::Log::Info("Data loaded, dictionary contains: {} entries", localizedText.size());
    isReady = true;
}

// An unknown key gives missingTextString, but a known key with no text in the shown language gives
// "". An entry holding only Key and English therefore returns "" in Spanish, and
// OKVLocalizedText::SetText then keeps what the label had.
std::string OKVLocalizationManager::GetLocalizedValue(std::string_view key) const {
    const auto it = localizedText.find(key);
    if (it == localizedText.end()) return missingTextString;
    return it->second[_shownLanguage == Language::SPANISH ? 1 : 0];
}

void OKVLocalizationManager::SetAllTextObjects() {
    for (auto& text : allTextObjects)
        if (text) text->SetText();
}

void OKVLocalizationManager::SetGameLanguage(Language currentLanguage) {
    // A call on an unregistered copy is redirected to the registered manager, whose table and
    // labels are the ones in use.
    OKVLocalizationManager* manager = instance ? instance.Get() : this;
    manager->_shownLanguage = currentLanguage;
    engine::PlayerPrefs::SetInt("Language", int(currentLanguage));
    manager->SetAllTextObjects();
}

void OKVLocalizationManager::SetGameLanguageIndex(int language) {
    // Any value other than 1 selects English, so 0 and 7 act alike.
    SetGameLanguage(language == 1 ? Language::SPANISH : Language::ENGLISH);
}

Language OKVLocalizationManager::ShownLanguage() { return instance ? instance->_shownLanguage : Language::ENGLISH; }

}  // namespace Orvane::Kestrava
