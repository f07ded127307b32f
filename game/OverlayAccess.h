#pragma once
// The scene's overlay main button and sponsor ads, found by their interfaces
// (game/OverlayHooks.h). A scene without them runs on: the calls below then do nothing.

#include <string>

#include "game/OverlayHooks.h"

OverlayMainButton* FindOverlayMainButton();
SponsorAds* FindSponsorAds();

// The text under `key` in the overlay's language; `english` in a scene without an overlay.
std::string LocalizedOr(const std::string& key, const char* english);

void ShowOverlayMainButton();
void HideOverlayMainButton();
