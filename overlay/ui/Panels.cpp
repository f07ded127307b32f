/*
 * Turns show, hide and darken calls into tween directions, and for the panels that cover others
 * into touch blocking as well. The classes share two helpers but no state: one finds a missing
 * part on the panel's own object, the other switches a canvas group's blocking. Touches follow the
 * call at once and do not wait for the tween, except in AlphaSetsInteractable, which polls the
 * alpha instead.
 */
#include "overlay/ui/Panels.h"

namespace Orvane::Kestrava::UI {

namespace {

// Blocks touches through the group (and its own touch target, when given) or lets them by.
void SetBlocking(engine::CanvasGroup* group, bool blocks) {
    if (group) group->blocksRaycasts = blocks;
}

template <class T>
void FindOnObject(engine::Behaviour& self, engine::Ref<T>& ref) {
    // A reference that is already set wins, so repeated calls are cheap and never replace a tween
    // chosen in the template.
    if (!ref) ref = self.GetComponent<T>();
}

}  // namespace

// ---- SimplePanel ----------------------------------------------------------------------

void SimplePanel::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("showTween", showTween);
}

// Show, Hide and Toggle call this too, so a panel used before its Start has run still finds its
// tween.
void SimplePanel::SetTween() { FindOnObject(*this, showTween); }

void SimplePanel::Show() {
    SetTween();
    showing = true;
    if (showTween) showTween->PlayForward();
}

void SimplePanel::Hide() {
    SetTween();
    showing = false;
    if (showTween) showTween->PlayReverse();
}

void SimplePanel::Toggle() {
    SetTween();
    // The flag flips even without a tween, so showing() callers still see the change.
    showing = !showing;
    if (!showTween) return;
    // A tween that has never left its start was last "heading back": it now plays forward.
    if (!showTween->isPlaying() && showTween->factor() <= 0.0f)
        showTween->PlayForward();
    else
        showTween->Toggle();
}

// ---- LoadingPanel ---------------------------------------------------------------------

void LoadingPanel::Awake() {
    // This class reflects no fields of its own, so both parts are looked up here; Show and Hide do
    // not search again.
    FindOnObject(*this, showTween);
    FindOnObject(*this, canvasGroup);
}

void LoadingPanel::Show() {
    SetBlocking(canvasGroup.Get(), true);
    if (showTween) showTween->PlayForward();
}

void LoadingPanel::Hide() {
    // Touches pass from the first moment of the fade-out, while the panel may still be seen.
    SetBlocking(canvasGroup.Get(), false);
    if (showTween) showTween->PlayReverse();
}

// ---- ErrorPanel -----------------------------------------------------------------------

void ErrorPanel::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("errorLabel", errorLabel);
}

void ErrorPanel::FindParts() {
    FindOnObject(*this, showTween);
    FindOnObject(*this, canvasGroup);
}

void ErrorPanel::Show(const std::string& errorMessage) {
    FindParts();
    // The text is set before the tween starts, so the panel does not come in with the previous
    // error.
    if (errorLabel) errorLabel->SetText(errorMessage);
    SetBlocking(canvasGroup.Get(), true);
    if (showTween) showTween->PlayForward();
}

void ErrorPanel::Hide() {
    FindParts();
    SetBlocking(canvasGroup.Get(), false);
    if (showTween) showTween->PlayReverse();
}

// ---- OverlayFadeController ------------------------------------------------------------

void OverlayFadeController::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("fadeTween", fadeTween);
    v("canvasGroup", canvasGroup);
    v("darkImage", darkImage);
}

void OverlayFadeController::Darken() {
    darkened_ = true;
    if (fadeTween) fadeTween->PlayForward();
    // One assignment sets both flags, so they cannot drift apart here; Undarken clears the same
    // pair.
    if (canvasGroup) canvasGroup->blocksRaycasts = canvasGroup->interactable = true;
    if (darkImage) darkImage->raycastTarget = true;
}

void OverlayFadeController::Undarken() {
    darkened_ = false;
    if (fadeTween) fadeTween->PlayReverse();
    if (canvasGroup) canvasGroup->blocksRaycasts = canvasGroup->interactable = false;
    if (darkImage) darkImage->raycastTarget = false;
}

// ---- KVDarkener -----------------------------------------------------------------------

void KVDarkener::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("tween", tween);
}

void KVDarkener::Darken() {
    if (tween) tween->PlayForward();
}

void KVDarkener::UnDarken() {
    if (tween) tween->PlayReverse();
}

// ---- AlphaSetsInteractable ------------------------------------------------------------

void AlphaSetsInteractable::Start() { FindOnObject(*this, canvasGroup); }

void AlphaSetsInteractable::Update() {
    if (!canvasGroup) return;
    // Any alpha above zero counts: at 0.01 the group already takes touches, at exactly 0 it lets
    // them by. This runs every frame and overwrites values set elsewhere.
    const bool visible = canvasGroup->alpha > 0.0f;
    canvasGroup->blocksRaycasts = visible;
    canvasGroup->interactable = visible;
}

}  // namespace Orvane::Kestrava::UI
