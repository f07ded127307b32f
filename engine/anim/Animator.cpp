/*
 * Moves one playhead per layer through that layer's states and writes the sampled clip values into
 * the object tree. Start, Play, triggers and the `next` link all change state through Enter, which
 * sets the playhead and poses the objects at once. Update first looks for a transition whose
 * trigger is set, and otherwise advances the normalised time and applies the clip again. Layers
 * run in index order and share one list of triggers, so a later layer's tracks overwrite an
 * earlier one's where both drive the same property.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldWriter.h"
#include "engine/core/Log.h"

namespace engine {

void Animator::Reflect(FieldVisitor& v) {
    v("clips", clips);
    v("layers", layers);
    v("ignoreTimeScale", ignoreTimeScale);
}

// Layers can be filled in after the component is created, so the playheads are matched to them on
// use. Added layers begin with state -1, meaning nothing entered yet; existing ones keep their
// place.
void Animator::EnsurePlayheads() {
    if (playheads_.size() != layers.size()) playheads_.resize(layers.size());
}

void Animator::Start() {
    EnsurePlayheads();
    for (size_t i = 0; i < layers.size(); ++i) {
        if (playheads_[i].state >= 0 || layers[i].states.empty()) continue;  // Play came first
        // An unknown default name gives -1, which the max below turns into the first state.
        const int state = layers[i].defaultState.empty() ? 0 : FindState(layers[i], layers[i].defaultState);
        Enter(i, std::max(state, 0), 0.0f);
    }
}

const AnimationClip* Animator::ClipOf(const AnimatorState& state) const {
    for (const AnimationClip& clip : clips)
        if (clip.name == state.clip) return &clip;
    return nullptr;
}

int Animator::FindState(const AnimatorLayer& layer, std::string_view name) const {
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return int(i);
    return -1;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    EnsurePlayheads();
    if (layer < 0 || size_t(layer) >= layers.size()) {
        Log::Error("Animator on '{}': no layer {} for state '{}'", name(), layer, state);
        return;
    }
    const int index = FindState(layers[size_t(layer)], state);
    if (index < 0) {
        Log::Error("Animator on '{}': layer {} has no state '{}'", name(), layer, state);
        return;
    }
    Enter(size_t(layer), index, normalizedTime);
}

void Animator::SetTrigger(std::string_view trigger) {
    // Holding a trigger at most once means setting it twice before it is used still fires one
    // transition.
    if (!IsTriggerSet(trigger)) triggers_.emplace_back(trigger);
}

void Animator::ResetTrigger(std::string_view trigger) { std::erase(triggers_, std::string(trigger)); }

bool Animator::IsTriggerSet(std::string_view trigger) const {
    return std::find(triggers_.begin(), triggers_.end(), trigger) != triggers_.end();
}

std::string Animator::CurrentStateName(int layer) const {
    if (layer < 0 || size_t(layer) >= playheads_.size() || playheads_[size_t(layer)].state < 0) return {};
    return layers[size_t(layer)].states[size_t(playheads_[size_t(layer)].state)].name;
}

float Animator::NormalizedTime(int layer) const {
    if (layer < 0 || size_t(layer) >= playheads_.size()) return 0.0f;
    return playheads_[size_t(layer)].normalizedTime;
}

void Animator::Enter(size_t layer, int state, float normalizedTime) {
    playheads_[layer] = {state, normalizedTime};
    Apply(layer);
}

void Animator::Update() {
    EnsurePlayheads();
    const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    for (size_t i = 0; i < layers.size(); ++i) {
        Playhead& head = playheads_[i];
        if (head.state < 0) continue;
        const AnimatorState& state = layers[i].states[size_t(head.state)];
        // A trigger with a transition out of the current state wins over playing on.
        bool moved = false;
        // The first listed transition with a set trigger and a known target wins. One with an
        // unknown target leaves its trigger set and the search goes on.
        for (const AnimatorTransition& transition : state.transitions) {
            if (!IsTriggerSet(transition.trigger)) continue;
            const int to = FindState(layers[i], transition.to);
            if (to < 0) {
                Log::Error("Animator on '{}': transition to unknown state '{}'", name(), transition.to);
                continue;
            }
            // Using the trigger up here hides it from the layers after this one in the same
            // Update.
            ResetTrigger(transition.trigger);
            Enter(i, to, 0.0f);
            moved = true;
            break;
        }
        // A state just entered was already posed by Enter and starts advancing in the next Update.
        // At speed 0 nothing is written again, so the pose from Enter stays.
        if (moved || state.speed == 0.0f) continue;
        const AnimationClip* clip = ClipOf(state);
        // Without a clip, or with a length of zero or less, the state lasts one second, which also
        // keeps the division below valid.
        const float length = clip && clip->length > 0.0f ? clip->length : 1.0f;
        // Time is a fraction of the clip: 0.1 s at speed 1 in a 2 s clip adds 0.05.
        float t = head.normalizedTime + dt * state.speed / length;
        if (t >= 1.0f && !state.loop) {
            if (!state.next.empty()) {
                if (const int next = FindState(layers[i], state.next); next >= 0) {
                    // The next state starts at 0; time left over past the end is not carried into
                    // it.
                    Enter(i, next, 0.0f);
                    continue;
                }
            }
            t = 1.0f;
        }
        // Looping keeps only the fraction, so 1.25 becomes 0.25, and with a negative speed -0.25
        // becomes 0.75.
        head.normalizedTime = state.loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
        Apply(i);
    }
}

void Animator::Apply(size_t layer) {
    const Playhead& head = playheads_[layer];
    const AnimationClip* clip = ClipOf(layers[layer].states[size_t(head.state)]);
    if (!clip) return;  // a state without a clip only holds a place in the graph
    // Play stores its time as given, so the clamp here keeps a value outside 0 to 1 on the clip's
    // ends.
    const float time = std::clamp(head.normalizedTime, 0.0f, 1.0f) * clip->length;
    for (const AnimationTrack& track : clip->tracks) ApplyTrack(track, time);
}

void Animator::ApplyTrack(const AnimationTrack& track, float time) {
    // The path is looked up on each application, and a track whose object is not found is skipped
    // without a log entry.
    Transform* target = track.path.empty() ? transform() : transform()->Find(track.path);
    if (!target) return;
    const Vector4 v = track.Sample(time);
    const Vector3 xyz(v.x, v.y, v.z);
    if (track.property == "localPosition") return target->SetLocalPosition(xyz);
    if (track.property == "localScale") return target->SetLocalScale(xyz);
    if (track.property == "localEulerAngles") return target->SetLocalEulerAngles(xyz);
    if (track.property == "active") {
        // Compared first so that SetActive is called only on a real change, not on every frame the
        // clip plays.
        if (target->gameObject()->activeSelf() != (v.x > 0.5f)) target->gameObject()->SetActive(v.x > 0.5f);
        return;
    }
    for (const auto& component : target->gameObject()->components()) {
        // The first live component of the named type takes the value; further ones of that type on
        // the object are left alone.
        if (component->IsDestroyed() || track.component != component->TypeName()) continue;
        if (track.property == "enabled") {
            if (component->enabled() != (v.x > 0.5f)) component->SetEnabled(v.x > 0.5f);
            return;
        }
        WriteField(*component, track.property, v);
        return;
    }
}

void RegisterAnimComponents(ComponentRegistry& registry) { registry.Register<Animator>(); }

}  // namespace engine
