// Particle systems keep their state (playing, emitting, particle count) without a GPU, so
// game logic can check isPlaying in headless runs.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

class ParticleTest : public engine::testing::EngineTest {
protected:
    ParticleTest() { engine().AddSubsystem<RenderSystem>(); }  // the null backend

    ParticleSystem* Make(bool looping, float duration, float rate) {
        auto* system = GameObject::Create("Smoke")->AddComponent<ParticleSystem>();
        system->looping = looping;
        system->duration = duration;
        system->emissionRate = rate;
        system->startLifetime = 0.5f;
        system->randomness = 0.0f;
        return system;
    }
};

TEST_F(ParticleTest, PlayOnAPlayingSystemDoesNotRestartIt) {
    ParticleSystem* system = Make(true, 5.0f, 20.0f);
    ASSERT_TRUE(system->isPlaying());  // playOnAwake
    Step(30);
    const float before = system->time();
    const int count = system->particleCount();
    EXPECT_GT(before, 0.4f);
    EXPECT_GT(count, 0);
    system->Play();
    EXPECT_FLOAT_EQ(system->time(), before);
    EXPECT_EQ(system->particleCount(), count);
    Step(1);
    EXPECT_GT(system->time(), before);

    // After a stop, Play starts a fresh cycle.
    system->Stop();
    EXPECT_FALSE(system->isPlaying());
    system->Play();
    EXPECT_TRUE(system->isPlaying());
    EXPECT_FLOAT_EQ(system->time(), 0.0f);
}

TEST_F(ParticleTest, StopLetsParticlesLiveOutUnlessCleared) {
    ParticleSystem* system = Make(true, 5.0f, 30.0f);
    Step(20);
    ASSERT_GT(system->particleCount(), 0);
    system->Stop();
    const int left = system->particleCount();
    Step(1);
    EXPECT_GT(system->particleCount(), 0);
    EXPECT_LE(system->particleCount(), left);  // no new ones
    Step(40);                                  // longer than a lifetime
    EXPECT_EQ(system->particleCount(), 0);

    system->Play();
    Step(10);
    system->Stop(true);
    EXPECT_EQ(system->particleCount(), 0);
}

TEST_F(ParticleTest, OneShotBurstEndsPlayingWhenItsParticlesAreGone) {
    ParticleSystem* system = Make(false, 0.2f, 0.0f);
    system->Stop(true);
    system->bursts = {{0.0f, 12}, {0.1f, 5}};
    system->Play();
    Step(1);
    EXPECT_EQ(system->particleCount(), 12);
    Step(6);  // past 0.1 s
    EXPECT_EQ(system->particleCount(), 17);
    EXPECT_TRUE(system->isPlaying());
    Step(60);  // the cycle is over and every particle has died
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->isPlaying());
}

TEST_F(ParticleTest, LoopingBurstsRepeatEachCycle) {
    ParticleSystem* system = Make(true, 0.5f, 0.0f);
    system->Stop(true);
    system->startLifetime = 10.0f;
    system->bursts = {{0.0f, 3}};
    system->Play();
    Step(61);  // a bit over two cycles: bursts at 0, 0.5 and 1.0 s
    EXPECT_EQ(system->particleCount(), 9);
}

}  // namespace
