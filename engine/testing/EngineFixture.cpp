#include "engine/testing/EngineFixture.h"

#include "engine/core/Random.h"

namespace engine::testing {

std::filesystem::path ProjectAssetsPath() { return std::filesystem::path(TESSVALE_SOURCE_DIR) / "assets"; }

HeadlessEngine::HeadlessEngine(std::filesystem::path assetsPath) {
    EngineOptions options;
    options.assetsPath = assetsPath;
    options.headless = true;
    engine_ = std::make_unique<Engine>(options);
    engine_->SetClock(std::make_unique<FixedClock>(1.0 / 60.0));
    engine_->AddSubsystem<PlatformServices>(AppFolders(assetsPath, AppFolderOverrides{dataDir_.Path(), dataDir_.Path() / "config"}));
    Random::InitState(12345);  // reproducible tests
}

HeadlessEngine::~HeadlessEngine() { engine_.reset(); }

void HeadlessEngine::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) engine_->RunFrame(dt);
}

void HeadlessEngine::StepSeconds(double seconds, double dt) {
    double elapsed = 0.0;
    while (elapsed + 1e-9 < seconds) {
        engine_->RunFrame(dt);
        elapsed += dt;
    }
}

}  // namespace engine::testing
