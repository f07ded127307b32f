#include "game/OverlayAccess.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

OverlayMainButton* FindOverlayMainButton() { return GameObject::FindObjectOfType<OverlayMainButton>(); }

namespace {

// The language switch found last, with its component, which tells whether it still lives.
// Looking it up among every object of the scene costs a cast per component, thousands on a
// voxel level, and the blade gauge asks for its caption each frame.
struct KnownSwitch {
    Ref<Component> component;
    const GameLanguageSwitch* texts = nullptr;
};
KnownSwitch knownSwitch;

const GameLanguageSwitch* FindLanguageSwitch() {
    if (const Component* c = knownSwitch.component.Get();
        c && !c->IsDestroyed() && !c->gameObject()->IsDestroyed() && c->gameObject()->activeInHierarchy())
        return knownSwitch.texts;
    auto* found = GameObject::FindObjectOfType<GameLanguageSwitch>();
    knownSwitch = {dynamic_cast<Component*>(found), found};
    return found;
}

}  // namespace

std::string LocalizedOr(const std::string& key, const char* english) {
    const GameLanguageSwitch* texts = FindLanguageSwitch();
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
