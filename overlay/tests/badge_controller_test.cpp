/*
 * Checks how awarded badges reach the popup queue: from an event answer or a direct AddNewBadge
 * call, through the loading of the picture, to being viewed and confirmed. Loading can take
 * several frames, so the tests step the engine until the queue has the expected size instead of
 * checking right after the call. They share the static badge state, which has to be reset around
 * each test. The last test runs without the fixture, on an engine with its own asset folder, and
 * does that reset itself.
 */
#include "overlay/BadgeController.h"

#include <filesystem>
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "overlay/OverlayRegistration.h"
#include "overlay/tests/OverlayFixture.h"

namespace Orvane::Kestrava {
namespace {

class BadgeControllerTest : public testing::OverlayFixture {
protected:
    // The server has to run before a test body calls Picture, which builds its addresses from the
    // server's own.
    BadgeControllerTest() { StartServer(); }
    std::string Picture(const std::string& name) { return server.Url("/pictures/" + name); }
};

TEST_F(BadgeControllerTest, AwardsAreQueuedWithTheirPicturesAndShownOneAfterTheOther) {
    const std::string answer = R"({"code":10800,"data":[)" + BadgeEntry("Bronze", Picture("4x2.png")) + "," +
                               BadgeEntry("Silver", Picture("3x5.png")) + "]}";
    EventManagerBase::ParseEventReturnData(answer);
    EXPECT_TRUE(log.Contains("Badge Data:" + answer));
    // The flag is raised as soon as the answer is parsed and drops once both badges are queued.
    EXPECT_TRUE(BadgeController::loadingBadges);
    EXPECT_EQ(QueueSize(), 0u);  // not before the pictures are in
    ASSERT_TRUE(StepUntil([&] { return QueueSize() == 2; }));
    EXPECT_FALSE(BadgeController::loadingBadges);
    // Reading the signal also clears it: the first call gives true, the second false, so one batch
    // of awards is announced once.
    EXPECT_TRUE(EventManagerBase::GetShouldShowBadges());
    EXPECT_FALSE(EventManagerBase::GetShouldShowBadges());

    const auto& queue = BadgeController::instance->currentBadgesQueue;
    // Looked up by title because the two pictures are fetched over HTTP and the test does not rely
    // on which arrives first.
    auto bronze = std::find_if(queue.begin(), queue.end(), [](const auto& b) { return b->title == "Bronze"; });
    ASSERT_NE(bronze, queue.end());
    EXPECT_EQ((*bronze)->desc, "Bronze desc");
    EXPECT_EQ((*bronze)->title_sp, "Bronze es");
    EXPECT_EQ((*bronze)->desc_sp, "Bronze desc es");
    ASSERT_TRUE((*bronze)->image);
    // The two pictures differ in size, and neither is square, so a mix-up of the badges or of
    // width and height would show here.
    EXPECT_EQ((*bronze)->image->width(), 4);
    EXPECT_EQ((*bronze)->image->height(), 2);
    EXPECT_TRUE(log.Contains("Loaded new badge: Bronze"));
    EXPECT_TRUE(log.Contains("Loaded new badge: Silver"));

    // The popup shows the oldest, confirms it, then the next one.
    const auto first = BadgeController::GetLatestBadge();
    ASSERT_TRUE(first);
    EXPECT_EQ(BadgeController::GetLatestBadge(), first);  // stays queued until confirmed
    EXPECT_TRUE(log.Contains("Found a badge: " + first->title));

    // A badge with the same texts that is not the queued object changes nothing.
    BadgeController::ConfirmedViewedBadge(
        std::make_shared<Badge>(first->title, first->desc, first->title_sp, first->desc_sp));
    // Confirming goes by object identity, not by equal texts, so two awards with the same wording
    // stay separate entries.
    EXPECT_EQ(QueueSize(), 2u);

    BadgeController::ConfirmedViewedBadge(first);
    EXPECT_TRUE(log.Contains("Confirmed: " + first->title));
    const auto second = BadgeController::GetLatestBadge();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    BadgeController::ConfirmedViewedBadge(second);
    EXPECT_FALSE(BadgeController::CheckForQueuedBadges());
    // An empty queue gives a null badge and a log line, not an error.
    EXPECT_EQ(BadgeController::GetLatestBadge(), nullptr);
    EXPECT_TRUE(log.Contains("Found no badges: "));
}

TEST_F(BadgeControllerTest, DataObjectIsReadLikeAnArrayInDocumentOrder) {
    // The keys are chosen out of alphabetical order: a parser that sorts them would put "a", the
    // silver badge, ahead of "z", the gold one, and fail the index checks below.
    EventManagerBase::ParseEventReturnData(R"({"code":10800,"data":{"z":)" + BadgeEntry("Gold", "") + R"(,"a":)" +
                                           BadgeEntry("Silver", "") + "}}");
    ASSERT_TRUE(StepUntil([&] { return QueueSize() == 2; }));
    EXPECT_EQ(BadgeController::instance->currentBadgesQueue[0]->title, "Gold");
    EXPECT_EQ(BadgeController::instance->currentBadgesQueue[1]->title, "Silver");
    EXPECT_TRUE(EventManagerBase::GetShouldShowBadges());
}

TEST_F(BadgeControllerTest, AnswersWithoutBadgesAwardNothingAndRaiseNoSignal) {
    // Among the cases are a missing, empty or null data member, text that is not JSON, and an
    // array whose entries are an object without a badge and a bare number.
    for (const char* answer : {"", R"({"code":10800})", R"({"code":10800,"data":[]})", R"({"code":10800,"data":{}})",
                               R"({"code":10800,"data":null})", "not json at all", R"({"data":[{"nobadge":1}, 5]})"}) {
        EventManagerBase::ParseEventReturnData(answer);
    }
    // A few frames pass first, so that a badge queued late by mistake would still be caught.
    Step(3);
    EXPECT_EQ(QueueSize(), 0u);
    EXPECT_FALSE(EventManagerBase::GetShouldShowBadges());
}

TEST_F(BadgeControllerTest, PictureThatCannotBeHadLeavesTheBadgeWithoutOne) {
    // A port with nothing behind it: a server that has come and gone.
    engine::testing::LoopbackServer gone;
    ASSERT_TRUE(gone.Start());
    const std::string refused = gone.Url("/pictures/1x1.png");
    gone.Stop();

    BadgeController::AddNewBadge("Missing", "", "", "", Picture("missing.png"));
    BadgeController::AddNewBadge("Broken", "", "", "", Picture("broken.png"));
    BadgeController::AddNewBadge("Refused", "", "", "", refused);
    BadgeController::AddNewBadge("NoResource", "", "", "", "Badges/NoSuchBadge");
    BadgeController::AddNewBadge("Climbing", "", "", "", "../../outside");
    // A failed picture must not cost the player the award: all five badges have to arrive in the
    // queue.
    ASSERT_TRUE(StepUntil([&] { return QueueSize() == 5; }));
    for (const auto& badge : BadgeController::instance->currentBadgesQueue) EXPECT_FALSE(badge->image) << badge->title;
    // Three of the five pictures are server addresses and count as downloads; the other two are
    // resource paths and add no such line.
    EXPECT_EQ(log.Count("Problem downloading badge image: "), 3u);
    EXPECT_FALSE(BadgeController::loadingBadges);
}

TEST_F(BadgeControllerTest, HostSurvivesSceneChangesAndASecondCopyDestroysItself) {
    BadgeController::AddNewBadge("Kept", "", "", "", "");
    Step();
    ASSERT_EQ(QueueSize(), 1u);
    // Kept as a plain pointer to compare identity later: the same host object must still be there,
    // not a new one that took its place.
    BadgeController* host = BadgeController::instance.Get();
    EXPECT_EQ(host->gameObject()->name(), "BadgeControllerGhost");

    engine().scenes().NewEmptyScene("Next");
    Step();
    EXPECT_EQ(BadgeController::instance.Get(), host);
    EXPECT_TRUE(BadgeController::CheckForQueuedBadges());
    EXPECT_EQ(BadgeController::GetLatestBadge()->title, "Kept");

    // A copy placed in the new scene (created by name, as a scene file would) goes away.
    Orvane::Kestrava::RegisterOverlayComponents(engine().componentRegistry());
    // Components must be registered before this point, since the copy is created by its type name.
    engine::GameObject* copy = engine::GameObject::Create("SceneCopy");
    copy->AddComponent(engine().componentRegistry().Create("BadgeController"));
    // The reference turns false once the object is destroyed, whereas the plain pointer could not
    // be tested after the step.
    engine::Ref<engine::GameObject> copyRef(copy);
    Step();
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(BadgeController::instance.Get(), host);
    EXPECT_EQ(QueueSize(), 1u);
}

TEST(BadgeControllerResources, PicturePathLoadsFromTheApplicationsResources) {
    engine::testing::TempDir assets("badge-assets");
    std::filesystem::create_directories(assets / "Resources" / "Badges");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the engine looks for it.
    std::ofstream(assets / "Resources" / "Badges" / "Gold.png", std::ios::binary) << testing::PngBytes(6, 3);
    testing::ResetOverlayState();
    {
        // The inner scope ends the engine before the final reset, while the asset folder, declared
        // outside, outlives it.
        engine::testing::HeadlessEngine headless(assets.Path());
        // The path is relative to Resources and has no extension: "Badges/Gold" finds
        // Resources/Badges/Gold.png.
        BadgeController::AddNewBadge("Gold", "", "", "", "Badges/Gold");
        headless.Step();
        ASSERT_TRUE(BadgeController::instance);
        ASSERT_EQ(BadgeController::instance->currentBadgesQueue.size(), 1u);
        const auto& image = BadgeController::instance->currentBadgesQueue[0]->image;
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 6);
        EXPECT_EQ(image->height(), 3);
    }
    testing::ResetOverlayState();
}

}  // namespace
}  // namespace Orvane::Kestrava
