/*
 * Runs engines for tests without a window or a sound device. Both constructors end in the one that
 * takes a setup, which fills in what the setup leaves open before BuildEngine consumes it.
 */
#include "engine/testing/EngineFixture.h"

namespace engine::testing {

std::filesystem::path ProjectAssetsPath() { return std::filesystem::path(TESSVALE_SOURCE_DIR) / "assets"; }

namespace {
EngineSetup PlatformOnly(std::filesystem::path assetsPath) {
    EngineSetup setup;
    setup.assets = std::move(assetsPath);
    setup.parts = kPlatformPart;
    return setup;
}
}  // namespace

HeadlessEngine::HeadlessEngine(std::filesystem::path assetsPath)
    : HeadlessEngine(PlatformOnly(std::move(assetsPath))) {}

HeadlessEngine::HeadlessEngine(EngineSetup setup) {
    setup.window = false;
    setup.audioDevice = false;
    if (!setup.folders.dataDir) setup.folders = AppFolderOverrides{dataDir_.Path(), dataDir_.Path() / "config"};
    if (!setup.frameDt) setup.frameDt = 1.0 / 60.0;
    if (!setup.seed) setup.seed = 12345;  // reproducible tests
    std::string error;
    host_ = BuildEngine(std::move(setup), error);
    if (!host_) {
        ADD_FAILURE() << "the headless engine was not built: " << error;
        host_ = BuildEngine(PlatformOnly(ProjectAssetsPath()), error);
    }
}

HeadlessEngine::~HeadlessEngine() { host_.reset(); }

void HeadlessEngine::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) engine().RunFrame(dt);
}

void HeadlessEngine::StepSeconds(double seconds, double dt) {
    double elapsed = 0.0;
    // The slack absorbs rounding in the sum: ten steps of 0.1 add up to 0.9999999999999999, which
    // without it would cost an eleventh frame for 1.0 s.
    while (elapsed + 1e-9 < seconds) {
        engine().RunFrame(dt);
        elapsed += dt;
    }
}

}  // namespace engine::testing
