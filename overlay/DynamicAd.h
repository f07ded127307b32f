#pragma once
// A sponsor-ad slot: an ad id and default content (two pictures, a text, a sponsor link) from
// the scene, and the content in use, which an ad answer of the platform's service replaces and
// sign-out restores. Pictures named by an answer are downloaded; one that cannot be had keeps
// the default. The kinds of slot derive from this and show the pictures where they belong.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace Orvane::Kestrava {

class DynamicAd : public engine::Behaviour {
public:
    engine::AssetRef<engine::Texture> defaultMainImage;
    engine::AssetRef<engine::Texture> defaultSecondaryImage;
    std::string defaultText;
    std::string defaultSponsorURL;
    std::shared_ptr<engine::Texture> loadedMainImage;
    std::shared_ptr<engine::Texture> loadedSecondaryImage;
    std::string loadedText;
    std::string loadedSponsorURL;
    std::string AdID;
    // Shows the text in use, when the slot has one.
    engine::Ref<engine::Text> label;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override { SetToDefaults(); }

    virtual void LogIn() {}
    virtual void LogOut() { SetToDefaults(); }
    virtual void SetToDefaults();
    // `data`: the "data" member of an ad answer ("Text", "SponsorURL", "URL", "URL2").
    virtual void ProcessReturnData(const nlohmann::json& data);
    virtual void SetMainTexture(std::shared_ptr<engine::Texture> texture) { loadedMainImage = std::move(texture); }
    virtual void SetSecondaryTexture(std::shared_ptr<engine::Texture> texture) {
        loadedSecondaryImage = std::move(texture);
    }
    // Opens the ad popup with this slot's content.
    void OnInteract();

    // A member of an answer as text, or `fallback` when it is missing, empty or a single " ".
    static std::string AnswerText(const nlohmann::json& data, const char* member, const std::string& fallback);

private:
    // Counts content changes, so a download that finishes after a newer answer or a sign-out
    // is dropped instead of overwriting what the slot shows now.
    int contentVersion_ = 0;
};

}  // namespace Orvane::Kestrava
