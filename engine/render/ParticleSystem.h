#pragma once
// Particle effects (exhaust smoke, dust): bursts and continuous emission, simulated on the
// CPU every frame, drawn as camera-facing billboards. The simulation runs with or without a
// GPU, so game logic can rely on isPlaying() and particleCount() in headless runs.
//
// Play() on a playing system does nothing (it does not restart it). Stop() ends emission;
// the particles already out live out their lifetime unless Stop(true) clears them.

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Resources.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Texture.h"

namespace engine {

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 10;
    void Reflect(FieldVisitor& v) {
        v("time", time);
        v("count", count);
    }
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
    float rotation = 0.0f;  // degrees, in the view plane
    Color color;
};

class ParticleSystem final : public Behaviour {
    TESSVALE_COMPONENT(ParticleSystem)

public:
    float duration = 5.0f;  // length of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 2.0f;
    float startSpeed = 2.0f;
    float startSize = 0.5f;
    Color startColor{1.0f, 1.0f, 1.0f, 0.8f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};  // colour at the end of a particle's life
    float endSize = 2.0f;                    // size multiplier at the end of life
    float emissionRate = 10.0f;              // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    float gravityModifier = 0.0f;
    float coneAngle = 25.0f;   // emission spread around the object's up axis, degrees
    float shapeRadius = 0.1f;  // emission disc radius
    float randomness = 0.25f;  // spread of speed, size and lifetime, 0..1
    int maxParticles = 500;
    AssetRef<Texture> texture;  // none: a soft round puff

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    ~ParticleSystem() override;

    void Play();
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances the simulation by `dt` seconds (Update does this with the frame time).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

private:
    float Random01();
    void Spawn();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    size_t nextBurst_ = 0;
    uint32_t rng_ = 0x9e3779b9u;
};

}  // namespace engine
