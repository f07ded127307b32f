#pragma once
// One way to build a running engine, for the app, the tests and the benchmarks: which
// standard subsystems (in their one right order), a window or the null renderer, a sound
// device or the null backend, the folders, the clock and seed, the game's component types
// (passed in: the engine never includes game code), and on request the script runner, the
// input recorder or the replayer and the state hash.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/automation/InputRecording.h"
#include "engine/automation/Script.h"
#include "engine/automation/StateHash.h"
#include "engine/core/Engine.h"
#include "engine/platform/AppFolders.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class ComponentRegistry;
class InputSystem;
class RenderSystem;
class ScriptRunner;
class SdlInputBridge;

// The standard subsystems, added in this order (input before the pointer events that read
// it; physics stepped in the fixed phase; rendering and sound after the updates).
enum EngineParts : unsigned {
    kPlatformPart = 1u << 0,  // preference store, folders, device state, service settings
    kHttpPart = 1u << 1,
    kRenderPart = 1u << 2,  // window or null renderer
    kInputPart = 1u << 3,
    kEventsPart = 1u << 4,  // pointer events and the interface's drawing
    kPhysicsPart = 1u << 5,
    kAudioPart = 1u << 6,
    kAllParts = (1u << 7) - 1,
};

struct EngineSetup {
    std::filesystem::path assets;
    AppFolderOverrides folders;                           // data and config folders
    std::map<std::string, std::string> serviceOverrides;  // platform settings by option name
    unsigned parts = kAllParts;
    bool window = false;  // a window with GL; otherwise the null renderer
    WindowOptions windowOptions;
    bool audioDevice = false;                                    // the sound device; otherwise the null backend
    std::optional<double> frameDt;                               // fixed frame length; otherwise the wall clock
    std::optional<uint32_t> seed;                                // the shared random generator's seed
    std::function<void(ComponentRegistry&)> registerComponents;  // the game's types
    StateHashFunction stateHash;                                 // the game's part of the state hash (adds the hasher)

    // Automation, each optional.
    std::optional<Script> script;          // run it (needs input)
    std::string recordFile;                // record the input here
    std::string version;                   // written into a recording
    std::string startScene;                // written into a recording
    std::string level;                     // written into a recording: the one level played, if any
    std::optional<InputRecording> replay;  // replay it (its seed and clock win)
};

class EngineHost {
public:
    ~EngineHost();
    Engine& engine() { return *engine_; }
    RenderSystem* render() const { return render_; }
    InputSystem* input() const { return input_; }
    ScriptRunner* script() const { return script_; }
    InputRecorder* recorder() const { return recorder_; }
    InputReplayer* replayer() const { return replayer_; }
    // The state hash now ("" without a hash function).
    std::string StateHashNow() const;

private:
    friend std::unique_ptr<EngineHost> BuildEngine(EngineSetup setup, std::string& error);
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SdlInputBridge> inputBridge_;
    RenderSystem* render_ = nullptr;
    InputSystem* input_ = nullptr;
    ScriptRunner* script_ = nullptr;
    InputRecorder* recorder_ = nullptr;
    InputReplayer* replayer_ = nullptr;
    StateHasher* hasher_ = nullptr;
};

// Builds the engine. Null with `error` set when it cannot (no window, a script without input).
std::unique_ptr<EngineHost> BuildEngine(EngineSetup setup, std::string& error);

}  // namespace engine
