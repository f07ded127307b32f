#include "engine/core/Random.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace engine {
namespace {

struct Generator {
    std::mutex mutex;
    std::mt19937 engine;
    bool seeded = false;

    std::uint32_t Next() {
        if (!seeded) {
            engine.seed(std::random_device{}());
            seeded = true;
        }
        return static_cast<std::uint32_t>(engine());
    }
};

Generator& Shared() {
    static Generator generator;
    return generator;
}

// Uniform in [0, bound) without modulo bias: draws falling in the incomplete last block of
// size 2^32 % bound are rejected.
std::uint32_t Below(Generator& g, std::uint32_t bound) {
    const std::uint32_t threshold = (0u - bound) % bound;  // 2^32 mod bound
    for (;;) {
        const std::uint32_t draw = g.Next();
        if (draw >= threshold) return draw % bound;
    }
}

// 24 random bits mapped onto [0, 1]: every step is exact in float, so the result is the same
// everywhere.
float UnitInclusive(Generator& g) {
    constexpr float kScale = 1.0f / 16777215.0f;  // 2^24 - 1
    return static_cast<float>(g.Next() >> 8) * kScale;
}

}  // namespace

void Random::InitState(std::uint32_t seed) {
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    g.engine.seed(seed);
    g.seeded = true;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + Below(g, span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    const float result = minInclusive + (maxInclusive - minInclusive) * t;
    // Rounding can step just past an end; keep the result inside the requested interval.
    return std::clamp(result, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
}

float Random::Value() {
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    return UnitInclusive(g);
}

}  // namespace engine
