// Controllable tasks and deferred calls, stepped with a fixed clock.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Scene.h"
#include "engine/testing/EngineFixture.h"
#include "tasks/Task.h"

using namespace engine;

namespace {

class TaskTest : public engine::testing::EngineTest {
protected:
    uint64_t Frame() const { return Time::frameCount(); }
};

// The call only starts the wrapper, which waits one frame before the routine's first step. A zero
// delay therefore acts on frame N+1, not on N.
TEST_F(TaskTest, DeferredCallWithZeroDelayRunsOnTheNextFrameNeverDuringTheCall) {
    Step();
    std::optional<uint64_t> ranAt;
    const uint64_t calledAt = Frame();
    Task::DeferredCall(0.0f, [&] { ranAt = Frame(); });
    EXPECT_FALSE(ranAt);
    Step();
    ASSERT_TRUE(ranAt);
    EXPECT_EQ(*ranAt, calledAt + 1);
}

TEST_F(TaskTest, DeferredCallCountsUnscaledFrameTime) {
    // Frames of 0.1 s: the delay is reached by the sums of frames N+1..N+10,
    // so the action runs on frame N+11, whatever the time scale.
    for (float scale : {1.0f, 0.1f, 0.01f, 0.0f}) {
        Time::SetTimeScale(scale);
        // One frame passes under the new scale before the call, so each round starts from a frame
        // of 0.1 s.
        Step(1, 0.1);
        const uint64_t calledAt = Frame();
        std::optional<uint64_t> ranAt;
        Task::DeferredCall(1.0f, false, [&] { ranAt = Frame(); });
        Step(10, 0.1);
        EXPECT_FALSE(ranAt) << "time scale " << scale;
        Step(1, 0.1);
        ASSERT_TRUE(ranAt) << "time scale " << scale;
        EXPECT_EQ(*ranAt, calledAt + 11);
    }
}

TEST_F(TaskTest, DeferredCallOnPhysicsStepsCountsFixedSteps) {
    int ran = 0;
    Task::DeferredCall(0.1f, false, true, [&] { ++ran; });
    // 0.09 s is short of the 0.1 s delay. The next stretch brings the total to 0.14 s, which
    // leaves room for the wrapper's first frame and for the size of a physics step.
    StepSeconds(0.09, 0.01);
    EXPECT_EQ(ran, 0);
    StepSeconds(0.05, 0.01);
    EXPECT_EQ(ran, 1);
}

// Covers both values of the flag: a routine that runs out reports false, a stopped one true.
TEST_F(TaskTest, FinishReportsWhetherTheTaskWasStopped) {
    auto endless = []() -> Routine {
        for (;;) co_await NextFrame();
    };
    auto twoFrames = []() -> Routine {
        co_await NextFrame();
        co_await NextFrame();
    };
    std::optional<bool> stoppedManual, endedManual;
    Task stopped(endless(), [&](bool manual) { stoppedManual = manual; });
    Task ended(twoFrames(), [&](bool manual) { endedManual = manual; });
    // Paused before the first frame, so the endless routine never takes a step, yet the task still
    // counts as running.
    stopped.Pause();
    // The other task needs three of these frames: two to reach its waits and a third on which the
    // routine returns.
    Step(5);
    EXPECT_TRUE(stopped.Running());
    EXPECT_TRUE(stopped.Paused());
    EXPECT_EQ(endedManual, std::optional<bool>(false));

    stopped.Stop();
    EXPECT_FALSE(stoppedManual) << "Stop takes effect at the wrapper's next resumption";
    // The wrapper tests _running before _paused, so a paused task can be stopped without being
    // resumed first.
    Step();
    EXPECT_EQ(stoppedManual, std::optional<bool>(true));
    EXPECT_FALSE(stopped.Running());
}

TEST_F(TaskTest, PauseHoldsTheRoutineAtItsStep) {
    int steps = 0;
    // The coroutine reaches its captures through the lambda object, so the lambda must stay in
    // scope for as long as the task may step.
    auto counting = [&]() -> Routine {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    };
    Task task(counting());
    // Frames 1 to 3 each take one step, the first being the frame after the start.
    Step(3);
    EXPECT_EQ(steps, 3);
    task.Pause();
    Step(3);
    EXPECT_EQ(steps, 3) << "the pending wait ends, then the routine holds at its step";
    task.Unpause();
    // The count goes on from 3 to 5: the held frames are neither made up for nor cost an extra
    // frame after Unpause.
    Step(2);
    EXPECT_EQ(steps, 5);
}

TEST_F(TaskTest, ATaskNotStartedDoesNothingAndStoppedBeforeStartNeverFinishes) {
    int steps = 0;
    auto counting = [&]() -> Routine {
        ++steps;
        co_return;
    };
    int finishes = 0;
    // The last argument turns off the automatic start, so no wrapper exists until Start is called.
    Task idle(
        counting(), [&] { ++finishes; }, false, false);
    Step(3);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(idle.Running());
    idle.Start();
    // One frame is enough for the step and the finish, because the routine returns without
    // waiting; the second shows that neither happens again.
    Step(2);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(finishes, 1);

    Task neverStarted(
        counting(), [&] { ++finishes; }, false, false);
    // Stop finds no wrapper that could raise Finished, so both counters keep the values left by
    // the first task.
    neverStarted.Stop();
    Step(3);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(steps, 1);
}

TEST_F(TaskTest, TheFinishCallbackSurvivesADroppedHandle) {
    bool finished = false;
    auto oneFrame = []() -> Routine { co_await NextFrame(); };
    {
        // The handle dies at the closing brace, before the first frame. The wrapper's share of the
        // data keeps the callback subscribed.
        Task dropped(oneFrame(), [&] { finished = true; });
    }
    Step(3);
    EXPECT_TRUE(finished);
}

TEST_F(TaskTest, WaitsOfTheWrappedRoutineAreHandedOn) {
    std::optional<double> resumedAt;
    auto routine = [&]() -> Routine {
        co_await WaitForSecondsRealtime(0.5);
        co_await CoroutineUtilities::WaitForRealSeconds(0.5f);
        resumedAt = Time::unscaledTime();
    };
    // With game time standing still, only waits that count unscaled time can end.
    Time::SetTimeScale(0.0f);
    Task task(routine());
    StepSeconds(0.9, 0.1);
    EXPECT_FALSE(resumedAt);
    StepSeconds(0.5, 0.1);
    ASSERT_TRUE(resumedAt);
    // The two waits add up to 1.0 s; the rest of the expected time covers the frames of 0.1 s lost
    // at the start and between the waits.
    EXPECT_NEAR(*resumedAt, 1.15, 0.11);
}

TEST_F(TaskTest, SceneChangeDropsOrdinaryTasksAndKeepsImmortalOnes) {
    int ordinary = 0, immortal = 0;
    Task::DeferredCall(0.5f, [&] { ++ordinary; });
    auto immortalRoutine = [&]() -> Routine {
        co_await WaitForSecondsRealtime(0.5);
        ++immortal;
    };
    Task keeps(immortalRoutine(), true);
    // A copy of the reference, kept to see the old host expire after the static one has been
    // replaced.
    Ref<Task::TaskManager> oldHost = Task::TaskManager::_singleton;
    ASSERT_TRUE(oldHost);
    EXPECT_EQ(oldHost->gameObject()->name(), "TaskManager");
    EXPECT_EQ(Task::TaskManager::_immortalSingleton->gameObject()->name(), "ImmortalTaskManager");

    engine().scenes().NewEmptyScene("Next");
    Step();
    EXPECT_FALSE(oldHost);
    EXPECT_TRUE(Task::TaskManager::_immortalSingleton);
    // Twice the delay of either task, so an ordinary task that had survived would show up in the
    // count.
    StepSeconds(1.0);
    EXPECT_EQ(ordinary, 0) << "pending deferred calls are dropped with their scene";
    EXPECT_EQ(immortal, 1);

    // The first task of the new scene brings a fresh host.
    Task::DeferredCall(0.0f, [&] { ++ordinary; });
    EXPECT_TRUE(Task::TaskManager::_singleton);
    EXPECT_NE(Task::TaskManager::_singleton.Get(), oldHost.Get());
    Step();
    EXPECT_EQ(ordinary, 1);
}

TEST_F(TaskTest, StartingTwiceIsRefused) {
    int steps = 0;
    auto counting = [&]() -> Routine {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    };
    Task task(counting());
    // The constructor has already started the task. With a second wrapper the routine would step
    // twice a frame and the count would reach 6.
    task.Start();
    EXPECT_TRUE(log.Contains("Task already running; Start ignored"));
    Step(3);
    EXPECT_EQ(steps, 3);
}

}  // namespace
