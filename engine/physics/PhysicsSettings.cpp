// Project physics settings: assets/ProjectSettings/Physics.json
//
//   { "gravity": [0, -9.81, 0], "solverIterations": 10, "queriesHitTriggers": true,
//     "layers": { "8": "Plow", "9": "IgnorePlow" },
//     "ignoreLayerCollisions": [ ["Plow", "IgnorePlow"] ] }
//
// Layers in the ignore list may be given by name or number.

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Clears both halves of the matrix, bit b of row a and bit a of row b, so a lookup gives the same
// answer whichever layer comes first. For layers 8 and 9, row 8 loses 0x200 and row 9 loses 0x100.
// Both arguments must be in 0..31, since they serve as index and shift count.
void Ignore(PhysicsSettings& s, int a, int b) {
    s.collides[size_t(a)] &= ~(1u << b);
    s.collides[size_t(b)] &= ~(1u << a);
}

// Yields -1 for a number outside 0..31 and for JSON that is neither integer nor string; the loader
// takes a negative result as an unknown layer.
int LayerOf(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        const int layer = value.get<int>();
        return layer >= 0 && layer < 32 ? layer : -1;
    }
    if (value.is_string()) return Layers::NameToLayer(value.get<std::string>());
    return -1;
}

// The blade's layers exist whatever the file says.
void ApplyFixedLayers(PhysicsSettings& s) {
    // Called after the file has been applied, so these names and the ignored pair win over
    // whatever the file gave the two layers.
    Layers::SetName(kPlowLayer, "Plow");
    Layers::SetName(kIgnorePlowLayer, "IgnorePlow");
    Ignore(s, kPlowLayer, kIgnorePlowLayer);
}

}  // namespace

// With every bit set, all layer pairs collide until Ignore() clears some; the zeroed array from
// the header would mean that nothing collides.
PhysicsSettings::PhysicsSettings() { collides.fill(0xFFFFFFFFu); }

PhysicsSettings LoadPhysicsSettings(const std::filesystem::path& assetsPath) {
    PhysicsSettings settings;
    const std::filesystem::path file = assetsPath / "ProjectSettings" / "Physics.json";
    std::ifstream in(file);
    if (!in) {
        ApplyFixedLayers(settings);
        return settings;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        const nlohmann::json doc = nlohmann::json::parse(text.str());
        // Exceptions thrown in this block end in the catch below, which drops the whole file,
        // while a bad layer entry or pair is only logged and skipped.
        if (!doc.is_object()) throw std::runtime_error("the document is not an object");
        if (auto g = doc.find("gravity"); g != doc.end()) {
            if (!g->is_array() || g->size() != 3) throw std::runtime_error("\"gravity\" must be [x, y, z]");
            settings.gravity = {(*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>()};
        }
        // An absent key keeps the default, but a value of the wrong type throws.
        settings.solverIterations = doc.value("solverIterations", settings.solverIterations);
        settings.queriesHitTriggers = doc.value("queriesHitTriggers", settings.queriesHitTriggers);
        if (auto layers = doc.find("layers"); layers != doc.end() && layers->is_object()) {
            for (auto& [key, name] : layers->items()) {
                const int layer = std::stoi(key);
                if (layer < 0 || layer >= 32 || !name.is_string()) {
                    Log::Error("Physics settings {}: layer entry \"{}\" is not a name for a layer 0..31", file.string(),
                               key);
                    continue;
                }
                Layers::SetName(layer, name.get<std::string>());
            }
        }
        // Read after "layers", because the pairs may use names which that section has just
        // defined.
        if (auto pairs = doc.find("ignoreLayerCollisions"); pairs != doc.end() && pairs->is_array()) {
            for (const auto& pair : *pairs) {
                const int a = pair.is_array() && pair.size() == 2 ? LayerOf(pair[0]) : -1;
                const int b = pair.is_array() && pair.size() == 2 ? LayerOf(pair[1]) : -1;
                if (a < 0 || b < 0) {
                    Log::Error("Physics settings {}: ignored pair {} names an unknown layer", file.string(),
                               pair.dump());
                    continue;
                }
                Ignore(settings, a, b);
            }
        }
    } catch (const std::exception& error) {
        Log::Error("Physics settings {} could not be read ({}); using the defaults", file.string(), error.what());
        // Throws away values read before the error, so the result is never a mix of file and
        // defaults.
        settings = PhysicsSettings();
    }
    ApplyFixedLayers(settings);
    return settings;
}

}  // namespace engine
