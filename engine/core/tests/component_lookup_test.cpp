// What a component's type tells about itself: an object's summary of the keys it holds only
// ever skips objects that hold no such component, however many types share its bits; and
// contacts go only to types that override a contact callback, or that cannot tell.
#include <gtest/gtest.h>

#include <utility>

#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

template <int N>
class Tagged final : public Component {
    TESSVALE_COMPONENT(Tagged)
};

constexpr int kTypes = 100;  // more types than the summary has bits

template <int... N>
void AddEach(GameObject* object, std::integer_sequence<int, N...>) {
    (object->AddComponent<Tagged<2 * N>>(), ...);  // the even ones
}

template <int N>
void Expect(const GameObject* object) {
    EXPECT_EQ(object->GetComponent<Tagged<N>>() != nullptr, N % 2 == 0) << "type " << N;
    EXPECT_EQ(object->GetComponents<Tagged<N>>().size(), N % 2 == 0 ? 1u : 0u) << "type " << N;
}

template <int... N>
void ExpectEach(const GameObject* object, std::integer_sequence<int, N...>) {
    (Expect<N>(object), ...);
}

using LookupTest = engine::testing::EngineTest;

TEST_F(LookupTest, EveryHeldTypeIsFoundAndNoOtherWhateverBitsTheyShare) {
    GameObject* object = GameObject::Create("holder");
    AddEach(object, std::make_integer_sequence<int, kTypes / 2>());
    ExpectEach(object, std::make_integer_sequence<int, kTypes>());
}

TEST_F(LookupTest, ARemovedComponentIsGoneAndOneAddedAgainIsFound) {
    GameObject* object = GameObject::Create("holder");
    auto* first = object->AddComponent<Tagged<1>>();
    object->AddComponent<Tagged<2>>();
    DestroyImmediate(first);
    EXPECT_EQ(object->GetComponent<Tagged<1>>(), nullptr);
    EXPECT_NE(object->GetComponent<Tagged<2>>(), nullptr);
    auto* again = object->AddComponent<Tagged<1>>();
    EXPECT_EQ(object->GetComponent<Tagged<1>>(), again);
    EXPECT_EQ(GameObject::Create("empty")->GetComponent<Tagged<2>>(), nullptr);
}

class Deaf final : public Component {
    TESSVALE_COMPONENT(Deaf)
};

class Listener : public Component {
    TESSVALE_COMPONENT(Listener)
public:
    void OnTriggerStay(Collider*) override {}
};

class DeclaredListener final : public Listener {
    TESSVALE_COMPONENT(DeclaredListener)
};

class BumpListener final : public Component {
    TESSVALE_COMPONENT(BumpListener)
public:
    void OnCollisionEnter(const Collision&) override {}
};

class Undeclared final : public Listener {};

TEST_F(LookupTest, OnlyTypesThatOverrideAContactCallbackOrCannotTellHearContacts) {
    GameObject* object = GameObject::Create("holder");
    EXPECT_FALSE(object->AddComponent<Deaf>()->HearsContacts());
    EXPECT_TRUE(object->AddComponent<Listener>()->HearsContacts());
    EXPECT_TRUE(object->AddComponent<DeclaredListener>()->HearsContacts()) << "overridden in a base";
    EXPECT_TRUE(object->AddComponent<BumpListener>()->HearsContacts());
    EXPECT_TRUE(object->AddComponent<Undeclared>()->HearsContacts()) << "a subclass that did not declare itself";
    EXPECT_FALSE(object->transform()->HearsContacts());
}

}  // namespace
