// Timed sequences: each kind of wait, nesting, stopping, and the host's lifetime.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

// Has no callbacks of its own; it exists to own the routines that the tests start.
class Host : public Behaviour {
    TESSVALE_COMPONENT(Host)
};

class RoutineTest : public engine::testing::EngineTest {
protected:
    // Created after the EngineTest base has been constructed. The pointer does not own the
    // component, so it must not be used once its object has been destroyed.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> trace;
    uint64_t Frame() const { return Time::frameCount(); }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndNextFrameResumesOnTheFollowingFrame) {
    // The captures live in the closure, not in the coroutine frame, so the lambda must stay a
    // named local that outlives the last resume. The same holds for the other capturing routines
    // here.
    auto routine = [&]() -> Routine {
        trace.push_back("a@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        trace.push_back("b@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        trace.push_back("c@" + std::to_string(Time::frameCount()));
    };
    Step(2);
    const RoutineId id = host->StartCoroutine(routine());
    // Nothing has been stepped since the start, so this entry was written inside StartCoroutine,
    // still on frame 2.
    EXPECT_EQ(trace, (std::vector<std::string>{"a@2"}));
    Step(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"a@2", "b@3", "c@4"}));
    // The body ran off its end on frame 4, and a finished routine no longer counts as running.
    EXPECT_FALSE(engine().routines().IsRunning(id));
}

TEST_F(RoutineTest, ScaledWaitsFollowTheTimeScaleAndRealtimeWaitsDoNot) {
    struct Case {
        bool realtime;
        float timeScale;
        double wallSecondsBefore;  // still waiting after this much wall-clock time
        double wallSecondsAfter;   // done after this much
    };
    // A scaled wait of 1 second at scale 0.5 takes 1 / 0.5 = 2 wall-clock seconds, hence the
    // window from 1.9 to 2.1. Realtime waits keep the window around 1 second even at scale 0,
    // where a scaled wait would not end.
    const Case cases[] = {
        {false, 1.0f, 0.9, 1.1}, {false, 0.5f, 1.9, 2.1}, {true, 0.5f, 0.9, 1.1},
        {true, 0.0f, 0.9, 1.1},  {true, 0.01f, 0.9, 1.1},
    };
    for (const Case& c : cases) {
        bool done = false;
        auto routine = [&]() -> Routine {
            if (c.realtime)
                co_await WaitForSecondsRealtime(1.0);
            else
                co_await WaitForSeconds(1.0);
            done = true;
        };
        Time::SetTimeScale(c.timeScale);
        host->StartCoroutine(routine());
        StepSeconds(c.wallSecondsBefore, 0.05);
        EXPECT_FALSE(done) << "realtime=" << c.realtime << " scale=" << c.timeScale;
        // Steps just the rest of the window, since the time before it has already passed: 1.1 -
        // 0.9 = 0.2 seconds.
        StepSeconds(c.wallSecondsAfter - c.wallSecondsBefore, 0.05);
        EXPECT_TRUE(done) << "realtime=" << c.realtime << " scale=" << c.timeScale;
        // The routine refers to done and to the closure, both local to this iteration, so one that
        // is still waiting must be dropped before they go away.
        host->StopAllCoroutines();
    }
}

TEST_F(RoutineTest, FixedStepWaitResumesAfterEachPhysicsStep) {
    int steps = 0;
    auto routine = [&]() -> Routine {
        for (;;) {
            co_await WaitForFixedUpdate();
            ++steps;
        }
    };
    host->StartCoroutine(routine());
    StepSeconds(1.0, 0.01);
    // About 50 resumes in one second means one fixed step per 0.02 seconds, although frames
    // advance by 0.01. The slack of 1 covers a step that falls on the edge of the interval.
    EXPECT_NEAR(steps, 50, 1);
    Time::SetTimeScale(0.0f);
    const int before = steps;
    StepSeconds(1.0, 0.01);
    EXPECT_EQ(steps, before) << "no physics steps at time scale 0";
}

TEST_F(RoutineTest, WaitUntilAndNestedRoutines) {
    bool open = false;
    // label is taken by value, so it is stored in the coroutine frame and is still there after the
    // wait.
    auto inner = [&](std::string label) -> Routine {
        trace.push_back(label + "-start");
        co_await NextFrame();
        trace.push_back(label + "-end");
    };
    auto outer = [&]() -> Routine {
        co_await WaitUntil([&] { return open; });
        trace.push_back("opened");
        co_await inner("x");
        co_await inner("y");
        trace.push_back("after");
    };
    host->StartCoroutine(outer());
    Step(3);
    EXPECT_TRUE(trace.empty());
    open = true;
    // One frame sees the condition true, resumes outer and runs the nested routine up to its first
    // wait; starting a nested routine costs no extra frame.
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"opened", "x-start"}));
    // The end of x resumes outer in the same frame, which goes straight on to start y.
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"opened", "x-start", "x-end", "y-start"}));
    Step();
    EXPECT_EQ(trace.back(), "after");
}

TEST_F(RoutineTest, StoppedDestroyedAndDeactivatedHostsEndRoutinesSilently) {
    int ticks = 0;
    auto ticker = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    };
    const RoutineId id = host->StartCoroutine(ticker());
    Step(2);
    // One tick inside StartCoroutine and one for each of the two frames.
    EXPECT_EQ(ticks, 3);
    host->StopCoroutine(id);
    Step(2);
    EXPECT_EQ(ticks, 3);

    host->StartCoroutine(ticker());
    // Activating the object again does not bring the routine back, so the count stays at 4: the 3
    // from before plus the first step of this start.
    host->gameObject()->SetActive(false);
    host->gameObject()->SetActive(true);
    Step(2);
    EXPECT_EQ(ticks, 4) << "deactivation ends the object's routines for good";

    host->StartCoroutine(ticker());
    Destroy(host->gameObject());
    Step(3);
    EXPECT_EQ(ticks, 5) << "only the first step: a destroyed host's routines are not resumed";
    // Ended routines must also leave the scheduler, not merely stop being resumed.
    EXPECT_EQ(engine().routines().RunningCount(), 0u);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndStartOthers) {
    auto second = [&]() -> Routine {
        trace.push_back("second");
        co_return;
    };
    auto first = [&]() -> Routine {
        co_await NextFrame();
        // The calling routine is among those stopped, but its frame cannot be destroyed while it
        // is executing. It runs on to its next co_await and is not resumed after that.
        host->StopAllCoroutines();
        host->StartCoroutine(second());
        trace.push_back("first continues until its next wait");
        co_await NextFrame();
        trace.push_back("never");
    };
    host->StartCoroutine(first());
    Step(3);
    // "second" comes first because its body runs inside StartCoroutine, before the caller reaches
    // its own push_back.
    EXPECT_EQ(trace, (std::vector<std::string>{"second", "first continues until its next wait"}));
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithALogLine) {
    auto failing = [&]() -> Routine {
        co_await NextFrame();
        // Thrown after a wait, so it surfaces while the engine is stepping and not in
        // StartCoroutine. It must not escape from Step.
        throw std::runtime_error("boom");
    };
    host->StartCoroutine(failing());
    Step(2);
    EXPECT_TRUE(log.Contains("Routine on 'host' ended by an exception: boom"));
    EXPECT_EQ(engine().routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    host->gameObject()->SetActive(false);
    auto routine = [&]() -> Routine {
        trace.push_back("ran");
        co_return;
    };
    // The returned id tests false on refusal. The coroutine object has already been created at
    // this point, and the empty trace shows that creating it does not run its body.
    EXPECT_FALSE(host->StartCoroutine(routine()));
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(log.Contains("Routine not started: 'host' is inactive"));
}

TEST_F(RoutineTest, ManualSteppingExposesEachWait) {
    auto routine = []() -> Routine {
        co_await WaitForSeconds(2.0);
        co_await WaitForSecondsRealtime(3.0);
        co_await WaitForFixedUpdate();
    };
    // Driven by hand without a host: MoveNext runs to the next co_await and returns true, and
    // Current then describes that wait. No time has to pass between the calls.
    Routine r = routine();
    ASSERT_TRUE(r.MoveNext());
    EXPECT_EQ(r.Current().kind, WaitInstruction::Kind::ScaledSeconds);
    EXPECT_EQ(r.Current().seconds, 2.0);
    ASSERT_TRUE(r.MoveNext());
    EXPECT_EQ(r.Current().kind, WaitInstruction::Kind::UnscaledSeconds);
    ASSERT_TRUE(r.MoveNext());
    EXPECT_EQ(r.Current().kind, WaitInstruction::Kind::FixedStep);
    // The fourth call runs past the last wait to the end of the body.
    EXPECT_FALSE(r.MoveNext());
    EXPECT_TRUE(r.Done());
    // Resuming a finished coroutine is undefined behaviour in C++, so MoveNext has to check for
    // the end and return false again.
    EXPECT_FALSE(r.MoveNext());
}

}  // namespace
