// The game's texts come from the scene's language switch while one lives and is active, and
// in English otherwise, however often they are asked for.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/OverlayAccess.h"
#include "game/tests/GameTestSupport.h"

namespace {

using namespace engine;

// Answers every key with its own tag and the key, so the test can tell switches apart.
class TaggedTexts final : public Behaviour, public GameLanguageSwitch {
    TESSVALE_COMPONENT(TaggedTexts)
public:
    std::string tag;
    int language = 0;
    int languageIndex() const override { return language; }
    void SetLanguageIndex(int index) override { language = index; }
    std::string LocalizedText(const std::string& key) const override {
        return tag + (language == 1 ? ":es:" : ":en:") + key;
    }
};

class OverlayAccessTest : public GameTest {
protected:
    TaggedTexts* AddSwitch(const std::string& tag) {
        auto* texts = engine().CreateGameObject("Texts " + tag)->AddComponent<TaggedTexts>();
        texts->tag = tag;
        return texts;
    }
};

TEST_F(OverlayAccessTest, TextsFollowTheLiveActiveSwitch) {
    EXPECT_EQ(LocalizedOr("GaugeBladeUp", "Blade up"), "Blade up") << "no switch in the scene";

    TaggedTexts* first = AddSwitch("first");
    EXPECT_EQ(LocalizedOr("GaugeBladeUp", "Blade up"), "first:en:GaugeBladeUp") << "a switch made after a miss";
    first->SetLanguageIndex(1);
    EXPECT_EQ(LocalizedOr("GaugeBladeUp", "Blade up"), "first:es:GaugeBladeUp") << "the shown language, each time";

    first->gameObject()->SetActive(false);
    EXPECT_EQ(LocalizedOr("GaugeBladeUp", "Blade up"), "Blade up") << "an inactive switch is not asked";
    first->gameObject()->SetActive(true);
    EXPECT_EQ(LocalizedOr("GaugeBladeUp", "Blade up"), "first:es:GaugeBladeUp");

    TaggedTexts* second = AddSwitch("second");
    Destroy(first->gameObject());
    EXPECT_EQ(LocalizedOr("GaugeBladeUp", "Blade up"), "second:en:GaugeBladeUp") << "a switch on its way out";
    Step();
    EXPECT_EQ(LocalizedOr("GaugeBladeUp", "Blade up"), "second:en:GaugeBladeUp") << "after it is gone";
    Destroy(second);
    Step();
    EXPECT_EQ(LocalizedOr("GaugeBladeUp", "Blade up"), "Blade up") << "its component removed";
}

}  // namespace
