#include "game/OverlayAccess.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

OverlayMainButton* FindOverlayMainButton() { return GameObject::FindObjectOfType<OverlayMainButton>(); }

std::string LocalizedOr(const std::string& key, const char* english) {
    const auto* texts = GameObject::FindObjectOfType<GameLanguageSwitch>();
    return texts ? texts->LocalizedText(key) : english;
}

SponsorAds* FindSponsorAds() { return GameObject::FindObjectOfType<SponsorAds>(); }

void ShowOverlayMainButton() {
    if (OverlayMainButton* overlay = FindOverlayMainButton())
        overlay->ShowMainButton();
    else
        Log::Debug("No overlay in this scene; no main button to show");
}

void HideOverlayMainButton() {
    if (OverlayMainButton* overlay = FindOverlayMainButton())
        overlay->HideMainButton();
    else
        Log::Debug("No overlay in this scene; no main button to hide");
}
