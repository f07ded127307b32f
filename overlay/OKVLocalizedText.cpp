/*
 * Writes a label's text, size and position for the language on show. SetText pulls the text from
 * the registered OKVLocalizationManager, then fills in the address, then applies the layout;
 * SetKey changes the key and runs the same path.
 */
#include "overlay/OKVLocalizedText.h"

#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "net/CurrentTrellan.h"
#include "overlay/OKVLocalizationManager.h"

namespace Orvane::Kestrava {

namespace {

// The search resumes after the inserted text, so a replacement that contains `what` isn't expanded
// again. With "{address}" at 3 and a five-character value, it goes on from 8.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

void OKVLocalizedText::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("key", key);
    v("englishSize", englishSize);
    v("spanishSize", spanishSize);
    v("isSized", isSized);
    v("isChangedPosition", isChangedPosition);
    v("englishPosition", englishPosition);
    v("spanishPosition", spanishPosition);
    v("suppress", suppress);
}

void OKVLocalizedText::SetText() {
    if (suppress) return;
    auto* label = GetComponent<engine::Text>();
    OKVLocalizationManager* manager = OKVLocalizationManager::instance.Get();
    if (label && manager) {
        const std::string value = manager->GetLocalizedValue(key);
        // An empty translation leaves the current text in place.
        if (!value.empty()) label->SetText(value);
    }
    // Must follow the table lookup, which puts the raw "{address}" text back at each refresh.
    if (label && (key == "Email1" || key == "Email2")) {
        std::string shown = label->GetText();
        ReplaceAll(shown, "{address}", Net::CurrentTrellan::emailAddr);
        label->SetText(std::move(shown));
    }
    const bool english = OKVLocalizationManager::ShownLanguage() == Language::ENGLISH;
    if (isSized && label) label->fontSize = english ? englishSize : spanishSize;
    if (isChangedPosition) {
        const engine::Vector2 p = english ? englishPosition : spanishPosition;
        transform()->SetLocalPosition({p.x, p.y, 0.0f});
    }
}

void OKVLocalizedText::SetKey(std::string newKey) {
    // The key is stored even when `suppress` makes SetText return without touching the label.
    key = std::move(newKey);
    SetText();
}

}  // namespace Orvane::Kestrava
