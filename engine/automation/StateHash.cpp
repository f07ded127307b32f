/*
 * Folds values into a running 64-bit FNV-1a hash one byte at a time and prints it as hex. The
 * overloads here all end in the integer or the text one, so the order of the calls counts as much
 * as the values.
 */
#include "engine/automation/StateHash.h"

#include <fmt/format.h>
#include <bit>

namespace engine {

void StateHash::Add(uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        hash_ ^= (value >> (8 * i)) & 0xffu;
        hash_ *= 0x100000001b3ull;  // FNV-1a prime
    }
}

void StateHash::Add(float value) { Add(uint64_t(std::bit_cast<uint32_t>(value))); }
void StateHash::Add(double value) { Add(std::bit_cast<uint64_t>(value)); }

void StateHash::Add(std::string_view text) {
    // The length goes in first to keep neighbouring texts apart: "ab" then "c" and "a" then "bc"
    // would otherwise feed the same bytes.
    Add(uint64_t(text.size()));
    for (unsigned char c : text) {
        hash_ ^= c;
        hash_ *= 0x100000001b3ull;
    }
}

void StateHash::Add(const Vector3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
}

void StateHash::Add(const Quaternion& q) {
    Add(q.x);
    Add(q.y);
    Add(q.z);
    Add(q.w);
}

std::string StateHash::Hex() const { return fmt::format("{:016x}", hash_); }

StateHasher* StateHasher::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetSubsystem<StateHasher>() : nullptr;
}

std::string StateHasher::Compute() const {
    const TimeState& time = Engine::Current().time();
    StateHash hash;
    hash.Add(time.frameCount);
    hash.Add(time.unscaledTime);
    hash.Add(time.time);
    if (game_) game_(hash);
    return hash.Hex();
}

}  // namespace engine
