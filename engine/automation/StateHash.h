#pragma once
// The state of a run as one number, to compare runs: the engine adds its clock (frames,
// unscaled and scaled time) and the game adds what it plays with (the builder is given the
// game's function). Floats are hashed by their bits, so any difference shows.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class StateHash {
public:
    void Add(uint64_t value);
    void Add(int value) { Add(uint64_t(int64_t(value))); }
    void Add(bool value) { Add(uint64_t(value ? 1 : 0)); }
    void Add(float value);
    void Add(double value);
    void Add(std::string_view text);
    void Add(const Vector3& v);
    void Add(const Quaternion& q);
    uint64_t value() const { return hash_; }
    // Sixteen hex digits.
    std::string Hex() const;

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;  // FNV-1a offset basis
};

using StateHashFunction = std::function<void(StateHash&)>;

// The running engine's state hash (its clock, then the game's part).
class StateHasher final : public EngineSubsystem {
public:
    explicit StateHasher(StateHashFunction game) : game_(std::move(game)) {}
    static StateHasher* Current();
    std::string Compute() const;

private:
    StateHashFunction game_;
};

}  // namespace engine
