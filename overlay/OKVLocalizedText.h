#pragma once
// An overlay text bound to a key of the localization table: shows the entry of the language on
// show and, when asked, that language's font size and position. The texts keyed "Email1" and
// "Email2" have "{address}" replaced by the player's e-mail address.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/math/Vector2.h"

namespace engine {
class Text;
}

namespace Orvane::Kestrava {

class OKVLocalizedText : public engine::Behaviour {
    TESSVALE_COMPONENT(OKVLocalizedText)

public:
    std::string key;
    int englishSize = 0;
    int spanishSize = 0;
    bool isSized = false;
    bool isChangedPosition = false;
    engine::Vector2 englishPosition;
    engine::Vector2 spanishPosition;
    bool suppress = false;  // the owner writes the text; refreshes leave it alone

    void Reflect(engine::FieldVisitor& v) override;

    void SetText();
    void SetKey(std::string newKey);
};

}  // namespace Orvane::Kestrava
