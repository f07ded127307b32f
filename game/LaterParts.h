#pragma once
// Calls into parts of the game that arrive with later work (the overlay, the tutorial).
// Each looks its receiver up through the engine and does nothing while it is absent.

void HideOverlayMainButton();
void TutorialEndPointHit();
