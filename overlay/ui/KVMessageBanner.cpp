/*
 * Puts up a banner of two text lines and can take it down again by itself. ShowMessage fills both
 * lines, then shows the panel; with autoHide it also starts a coroutine that waits showTime
 * seconds and ends in the same Hide that callers use.
 */
#include "overlay/ui/KVMessageBanner.h"

namespace Orvane::Kestrava::UI {

void KVMessageBanner::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("thisPanel", thisPanel);
    v("mainTextLabel", mainTextLabel);
    v("subTextLabel", subTextLabel);
    v("main", main);
    v("sub", sub);
    v("showTime", showTime);
}

void KVMessageBanner::ShowMessage(const std::string& mainTextKey, const std::string& subTextKey, bool autoHide,
                                  bool useKeyForSub) {
    if (main) main->SetKey(mainTextKey);
    if (useKeyForSub) {
        if (sub) {
            sub->suppress = false;
            sub->SetKey(subTextKey);
        }
    } else {
        // The flag goes up before the plain text is written, so a language change does not put a
        // translation over it; the key branch lowers it again.
        if (sub) sub->suppress = true;
        if (subTextLabel) subTextLabel->SetText(subTextKey);
    }
    if (thisPanel) thisPanel->Show();
    // Earlier timers keep running: the first one to end hides the banner.
    if (autoHide) StartCoroutine(HideAfterShowTime());
}

void KVMessageBanner::Hide() {
    if (thisPanel) thisPanel->Hide();
}

engine::Routine KVMessageBanner::HideAfterShowTime() {
    co_await engine::WaitForSeconds(showTime);
    Hide();
}

}  // namespace Orvane::Kestrava::UI
