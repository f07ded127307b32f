/*
 * Simulates particles on the CPU. Update passes the frame time to Simulate, which ages, moves and
 * drops what is out, then turns bursts and the continuous rate into Emit calls that end in Spawn.
 * Playing and emitting are separate flags: a one-shot system stops emitting when its cycle ends
 * but plays on until its last particle is gone.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void ParticleSystem::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("duration", duration);
    v("looping", looping);
    v("playOnAwake", playOnAwake);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startColor", startColor);
    v("endColor", endColor);
    v("endSize", endSize);
    v("emissionRate", emissionRate);
    v("bursts", bursts);
    v("gravityModifier", gravityModifier);
    v("coneAngle", coneAngle);
    v("shapeRadius", shapeRadius);
    v("randomness", randomness);
    v("maxParticles", maxParticles);
    v("texture", texture);
}

void ParticleSystem::Awake() {
    // Each system has its own generator so effects never disturb the game's random sequence.
    rng_ ^= uint32_t(CreationSerial() * 2654435761u);
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() { RenderRegistry::Get().particleSystems.Add(this); }
void ParticleSystem::OnDisable() { RenderRegistry::Get().particleSystems.Remove(this); }
// Remove ignores a system that has already left, so this may follow OnDisable.
ParticleSystem::~ParticleSystem() { RenderRegistry::Get().particleSystems.Remove(this); }

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    emitting_ = true;
    // Only the emission clock starts afresh; particles from an earlier run stay out.
    time_ = 0.0f;
    emitDebt_ = 0.0f;
    nextBurst_ = 0;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

// A xorshift step; its low 24 bits fit a float exactly, so the result is at least 0 and below 1.
float ParticleSystem::Random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return float(rng_ & 0xFFFFFF) / float(0x1000000);
}

void ParticleSystem::Spawn() {
    // At the cap a particle is dropped, not queued for later.
    if (int(particles_.size()) >= std::max(0, maxParticles)) return;
    const Transform* t = transform();
    const auto jitter = [&](float value) { return value * (1.0f + randomness * (Random01() * 2.0f - 1.0f)); };
    // A direction inside the cone around the object's up axis.
    const float spread = coneAngle * Mathf::Deg2Rad * std::sqrt(Random01());
    // The same angle serves the direction and the starting point, so particles lean outward from
    // the disc's centre.
    const float around = Random01() * Mathf::TAU;
    const Vector3 local{std::sin(spread) * std::cos(around), std::cos(spread), std::sin(spread) * std::sin(around)};
    // The square root spreads points evenly over the disc; a plain random radius would crowd the
    // centre.
    const float r = shapeRadius * std::sqrt(Random01());
    Particle p;
    p.position = t->TransformPoint({r * std::cos(around), 0.0f, r * std::sin(around)});
    p.velocity = t->TransformDirection(local) * jitter(startSpeed);
    // The floor keeps the division by lifetime in Simulate defined.
    p.lifetime = std::max(0.01f, jitter(startLifetime));
    p.size = std::max(0.0f, jitter(startSize));
    p.rotation = Random01() * 360.0f;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    // Age and move what is out.
    const Vector3 gravity = Vector3(0.0f, -9.81f, 0.0f) * gravityModifier;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        const float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.color = Color::Lerp(startColor, endColor, k);
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // Checked after ageing, so that particles left by Stop() still live out their lifetime.
    if (!playing_) return;

    if (emitting_) {
        time_ += dt;
        // Bursts due within this step, then the continuous rate.
        std::vector<ParticleBurst> order = bursts;
        // nextBurst_ indexes this sorted copy, so bursts may be listed in any order.
        std::sort(order.begin(), order.end(), [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
        // A step may cross a cycle's end: with duration 5 and time_ going from 4.9 to 5.1, bursts
        // up to 5 fire, time_ wraps to 0.1 and those due by then fire too.
        while (true) {
            const float cycleEnd = std::min(time_, duration);
            while (nextBurst_ < order.size() && order[nextBurst_].time <= cycleEnd) {
                Emit(order[nextBurst_].count);
                ++nextBurst_;
            }
            if (time_ < duration || !looping) break;
            // Wrap into the next cycle.
            time_ -= std::max(duration, 0.001f);
            nextBurst_ = 0;
        }
        // The fraction is carried over: at 10 a second and steps of 0.016 the debt grows by 0.16,
        // so the seventh step reaches 1.12, emits one and keeps 0.12.
        emitDebt_ += emissionRate * dt;
        const int due = int(emitDebt_);
        emitDebt_ -= float(due);
        Emit(due);
        if (!looping && time_ >= duration) emitting_ = false;
    }
    // A one-shot system stops playing once its cycle is over and its particles are gone.
    if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
