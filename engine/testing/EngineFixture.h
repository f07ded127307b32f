#pragma once
// A headless engine for tests: a fixed clock, the project's assets (or a folder of the
// test's own), a fresh persistent-data folder, and helpers to step frames.

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDir.h"

namespace engine::testing {

// The repository's assets folder.
std::filesystem::path ProjectAssetsPath();

class HeadlessEngine {
public:
    // Just the platform services: a test adds the subsystems it exercises.
    explicit HeadlessEngine(std::filesystem::path assetsPath = ProjectAssetsPath());
    // Built from `setup` (headless whatever it says), with this engine's data folder and, unless
    // the setup says otherwise, its fixed clock and seed.
    explicit HeadlessEngine(EngineSetup setup);
    ~HeadlessEngine();

    Engine& engine() { return host_->engine(); }
    EngineHost& host() { return *host_; }
    const TempDir& dataDir() const { return dataDir_; }

    // Runs `frames` frames of `dt` seconds of wall-clock time each.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    // Runs frames of `dt` until at least `seconds` of wall-clock time have passed.
    void StepSeconds(double seconds, double dt = 1.0 / 60.0);

private:
    TempDir dataDir_{"engine-data"};
    std::unique_ptr<EngineHost> host_;
};

// Fixture base: `engine` is ready in each test, `log` captures its lines.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : headless(std::make_unique<HeadlessEngine>()) {}
    void Step(int frames = 1, double dt = 1.0 / 60.0) { headless->Step(frames, dt); }
    void StepSeconds(double seconds, double dt = 1.0 / 60.0) { headless->StepSeconds(seconds, dt); }
    Engine& engine() { return headless->engine(); }

    LogCapture log;
    std::unique_ptr<HeadlessEngine> headless;
};

}  // namespace engine::testing
