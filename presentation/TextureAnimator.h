#pragma once
// Flip-book animation: shows one frame after another on the mesh renderer's material
// (texture frames), the sprite renderer or the interface image (sprite frames) of its object,
// at `fps` frames a second of game time, looping or holding the last frame.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

class TextureAnimator final : public engine::Behaviour {
    TESSVALE_COMPONENT(TextureAnimator)
public:
    using Frames = std::vector<engine::AssetRef<engine::Texture>>;

    bool isPlaying = false;  // set in the scene to play from the start
    float fps = 0.0f;
    Frames textureFrames;           // for a mesh renderer
    Frames spriteFrames;            // for a sprite renderer or an interface image
    bool randomize = false;         // the frame rate varies by -1, 0 or +1 per frame
    bool reverse = false;           // play the frames last to first
    bool stopOnEnd = false;         // hold the last frame (for the current play)
    bool killOnEnd = false;         // destroy the parent object when the last frame is reached
    bool useThisStopOnEnd = false;  // stopOnEnd when the animation starts by itself

    int _pos = 0;
    engine::RoutineId _routine;
    engine::Ref<engine::MeshRenderer> _mRenderer;
    engine::Ref<engine::SpriteRenderer> _mSpriteRen;
    engine::Ref<engine::Image> _mImg;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Play(bool stopAtEnd);
    void Stop();
    // Replaces the frames and rewinds, unless they equal the current ones element by element.
    void SetTextureFrames(const Frames& frames, bool forceReload);
    void SetSpriteFrames(const Frames& frames, bool forceReload);

private:
    void SetUp();
    engine::Routine FrameStep();
    void ShowFrame(int pos);
    void Advance(const Frames& frames);
    // The frame index actually shown for `pos` (reversed when `reverse`).
    int FrameIndex(int pos, size_t count) const;

    bool stepping_ = false;
};
