#pragma once
// Named states per layer, each playing a clip; a state is entered by name at a normalised
// time (0 = start, 1 = end of its clip) or through a trigger. The hole's fill level and the
// blade's dirt load are shown by scrubbing a state whose speed is 0.

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Behaviour.h"

namespace engine {

struct AnimatorTransition {
    std::string trigger;  // fired by SetTrigger
    std::string to;       // state entered at its start
    void Reflect(FieldVisitor& v) {
        v("trigger", trigger);
        v("to", to);
    }
};

struct AnimatorState {
    std::string name;
    std::string clip;    // name of a clip of the animator
    float speed = 1.0f;  // 0 holds the state where it was put
    bool loop = false;
    std::string next;  // entered when a non-looping state ends; empty = stay at the end
    std::vector<AnimatorTransition> transitions;
    void Reflect(FieldVisitor& v) {
        v("name", name);
        v("clip", clip);
        v("speed", speed);
        v("loop", loop);
        v("next", next);
        v("transitions", transitions);
    }
};

struct AnimatorLayer {
    std::string name;
    std::string defaultState;  // entered at start; empty = the first state
    std::vector<AnimatorState> states;
    void Reflect(FieldVisitor& v) {
        v("name", name);
        v("defaultState", defaultState);
        v("states", states);
    }
};

class Animator final : public Behaviour {
    TESSVALE_COMPONENT(Animator)
public:
    // Scene settings.
    std::vector<AnimationClip> clips;
    std::vector<AnimatorLayer> layers;
    bool ignoreTimeScale = false;

    void Reflect(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Enters `state` on `layer` at `normalizedTime` and applies the pose at once.
    // An unknown state or layer is logged and changes nothing.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    // Triggers stay set until a transition of the current state uses them.
    void SetTrigger(std::string_view trigger);
    void ResetTrigger(std::string_view trigger);
    bool IsTriggerSet(std::string_view trigger) const;

    // The current state's name and normalised time on `layer` (empty / 0 when none).
    std::string CurrentStateName(int layer = 0) const;
    float NormalizedTime(int layer = 0) const;

private:
    struct Playhead {
        int state = -1;
        float normalizedTime = 0.0f;
    };
    const AnimationClip* ClipOf(const AnimatorState& state) const;
    int FindState(const AnimatorLayer& layer, std::string_view name) const;
    void Enter(size_t layer, int state, float normalizedTime);
    void Apply(size_t layer);
    void ApplyTrack(const AnimationTrack& track, float time);
    void EnsurePlayheads();

    std::vector<Playhead> playheads_;
    std::vector<std::string> triggers_;
};

void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace engine
