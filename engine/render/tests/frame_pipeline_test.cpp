// The order in which the render system hands frames to its backend: each frame is issued and
// flushed, the next frame's update runs while it draws, and it is presented before the next
// one is issued. Checked on a backend that writes down the calls it gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

// Writes "R<frame>" for Render, "F" for Flush, "P<frame>" for Present (the frame on
// screen) and "C<frame>" when the presented frame is the captured one; "U<frame>" comes from
// an update.
class RecordingBackend final : public RenderBackend {
public:
    explicit RecordingBackend(std::string& log) : log_(log) {}
    bool isNull() const override { return false; }
    void Render(const RenderFrame&) override {
        rendered_ = Time::frameCount();
        log_ += " R" + std::to_string(rendered_);
    }
    void Flush() override { log_ += " F"; }
    void Present() override {
        log_ += (capture_ ? " C" : " P") + std::to_string(rendered_);
        capture_ = false;
    }
    void RequestCapture() override { capture_ = true; }

private:
    std::string& log_;
    uint64_t rendered_ = 0;
    bool capture_ = false;
};

std::string* gUpdateLog = nullptr;

class UpdateLogger final : public Behaviour {
    TESSVALE_COMPONENT(UpdateLogger)

public:
    void Update() override { *gUpdateLog += " U" + std::to_string(Time::frameCount()); }
};

class FramePipeline : public engine::testing::EngineTest {
protected:
    FramePipeline() {
        gUpdateLog = &log_;
        render = &engine().AddSubsystem<RenderSystem>(std::make_unique<RecordingBackend>(log_));
        GameObject::Create("Logger")->AddComponent<UpdateLogger>();
    }
    ~FramePipeline() override { gUpdateLog = nullptr; }
    // The calls so far, and forgets them.
    std::string Take() { return std::exchange(log_, std::string()); }

    std::string log_;
    RenderSystem* render = nullptr;
};

TEST_F(FramePipeline, EachFrameDrawsDuringTheNextUpdateAndIsShownBeforeTheNextIsIssued) {
    Step();
    EXPECT_EQ(Take(), " U1 R1 F");
    EXPECT_TRUE(render->framePending());
    Step(2);
    EXPECT_EQ(Take(), " U2 P1 R2 F U3 P2 R3 F");
}

TEST_F(FramePipeline, ACapturedFrameIsShownInItsOwnFrame) {
    Step();
    Take();
    render->RequestScreenCapture();
    Step();
    EXPECT_EQ(Take(), " U2 P1 R2 C2");
    EXPECT_FALSE(render->framePending());
    Step();
    EXPECT_EQ(Take(), " U3 R3 F");
}

TEST_F(FramePipeline, UnpipelinedEveryFrameIsShownAtOnce) {
    Step();
    Take();
    render->SetPipelined(false);  // the frame still drawing is shown first
    EXPECT_EQ(Take(), " P1");
    Step();
    EXPECT_EQ(Take(), " U2 R2 P2");
}

TEST_F(FramePipeline, TheLastFrameIsShownWhenTheRendererGoes) {
    Step();
    Take();
    headless.reset();
    EXPECT_EQ(Take(), " P1");
}

}  // namespace
