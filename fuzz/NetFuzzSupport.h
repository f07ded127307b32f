#pragma once
// A headless engine with the platform services (folders in the scratch folder) and no HTTP
// client, so the client's calls end as "not through" without any network.

#include <memory>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

inline engine::Engine& NetEngine() {
    static std::unique_ptr<engine::Engine> engine = [] {
        QuietLog();
        engine::EngineOptions options;
        options.assetsPath = ScratchFolder() / "assets";
        auto made = std::make_unique<engine::Engine>(options);
        made->SetClock(std::make_unique<engine::FixedClock>(1.0 / 60.0));
        made->AddSubsystem<engine::PlatformServices>(engine::AppFolders(
            options.assetsPath, engine::AppFolderOverrides{ScratchFolder() / "data", ScratchFolder() / "config"}));
        return made;
    }();
    return *engine;
}

// Destroys every object and runs the frames that carry it out.
inline void ClearScene(engine::Engine& engine) {
    for (const auto& object : engine.objects()) engine.Destroy(object.get());
    engine.RunFrame(1.0 / 60.0);
}

}  // namespace fuzz
