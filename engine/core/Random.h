#pragma once

#include <cstdint>

namespace engine {

// The engine's shared random generator. Until InitState is called it is seeded from
// std::random_device on first use. A seeded generator yields the same sequence on every run
// and platform: it is std::mt19937 (whose output the standard fixes) with our own mapping to
// ranges, because std::uniform_*_distribution differs between standard libraries.
// Thread-safe.
class Random {
public:
    Random() = delete;

    static void InitState(std::uint32_t seed);

    // Integer in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive] (both ends can occur).
    static float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1], both ends included.
    static float Value();
};

}  // namespace engine
