#pragma once
// What the game's scenes ask of the platform overlay and its sponsor ads. The overlay's
// components implement these next to their component base; the scenes find them with the
// engine's component look-up (GameObject::FindObjectOfType<OverlayMainButton>()), so game/
// never includes overlay code and a scene without the overlay still runs (the call is then
// skipped, logged at debug).

#include <string>

// The overlay's round main button (sign-in, profile, badges).
class OverlayMainButton {
public:
    virtual ~OverlayMainButton() = default;
    virtual void ShowMainButton() = 0;
    virtual void HideMainButton() = 0;
};

// The sponsor-ad manager of the scene.
class SponsorAds {
public:
    virtual ~SponsorAds() = default;
    // Ask the service for the ads of every slot in the scene (once the player is signed in).
    virtual void SearchForAds() = 0;
    // Show the named full-screen ad ("FullScreenAd_A"); nothing when it has no content.
    virtual void ShowFullScreenAd(const std::string& adName) = 0;
    // Whether a full-screen ad is on screen now (the intro waits while it is).
    virtual bool FullScreenAdIsActive() const = 0;
};

// The overlay's language switch (its localization manager): 0 English, 1 Spanish.
class GameLanguageSwitch {
public:
    virtual ~GameLanguageSwitch() = default;
    virtual int languageIndex() const = 0;
    virtual void SetLanguageIndex(int language) = 0;
    // The text under `key` in the shown language (the overlay's table holds the game's texts too).
    virtual std::string LocalizedText(const std::string& key) const = 0;
};
