/*
 * Steps one frame position through the texture and sprite lists from a coroutine. SetUp looks up
 * the renderers and Play starts FrameStep at position 0; each pass shows a frame, waits, then
 * destroys the host or moves on. `isPlaying` holds what is wanted and `stepping_` whether a
 * routine is live, and Update starts one when the first is set without the second.
 */
#include "presentation/TextureAnimator.h"

#include "engine/core/Random.h"
#include "engine/render/Material.h"

using namespace engine;

void TextureAnimator::Reflect(FieldVisitor& v) {
    v("isPlaying", isPlaying);
    v("fps", fps);
    v("textureFrames", textureFrames);
    v("spriteFrames", spriteFrames);
    v("randomize", randomize);
    v("reverse", reverse);
    v("stopOnEnd", stopOnEnd);
    v("killOnEnd", killOnEnd);
    v("useThisStopOnEnd", useThisStopOnEnd);
}

void TextureAnimator::Start() { SetUp(); }

void TextureAnimator::OnEnable() {
    // The first enable comes before Start; Start sets up then.
    if (started()) SetUp();
}

// Clearing the flag keeps the next SetUp from stopping a routine that has already ended, and lets
// it start a new one from position 0.
void TextureAnimator::OnDisable() {
    // The engine ends a deactivated host's routines.
    stepping_ = false;
}

void TextureAnimator::SetUp() {
    if (stepping_) StopCoroutine(_routine);
    stepping_ = false;
    _mRenderer = GetComponent<MeshRenderer>();
    _mSpriteRen = GetComponent<SpriteRenderer>();
    _mImg = GetComponent<Image>();
    if (isPlaying) Play(useThisStopOnEnd);
}

void TextureAnimator::Update() {
    // Setting `isPlaying` directly is therefore enough to start; such a play takes
    // `useThisStopOnEnd`, not the value last passed to Play.
    if (isPlaying && !stepping_) Play(useThisStopOnEnd);
}

void TextureAnimator::Play(bool stopAtEnd) {
    isPlaying = true;
    stopOnEnd = stopAtEnd;
    if (stepping_) StopCoroutine(_routine);
    stepping_ = false;
    _pos = 0;
    stepping_ = true;
    _routine = StartCoroutine(FrameStep());
}

void TextureAnimator::Stop() {
    isPlaying = false;
    if (stepping_) StopCoroutine(_routine);
    stepping_ = false;
}

// With 4 frames reversed, position 0 gives frame 3 and position 3 gives frame 0.
int TextureAnimator::FrameIndex(int pos, size_t count) const { return reverse ? int(count) - 1 - pos : pos; }

void TextureAnimator::ShowFrame(int pos) {
    if (_mRenderer && !textureFrames.empty() && pos < int(textureFrames.size()))
        if (Material* material = _mRenderer->sharedMaterial())
            material->SetMainTexture(textureFrames[size_t(FrameIndex(pos, textureFrames.size()))].shared());
    if (!spriteFrames.empty() && pos < int(spriteFrames.size())) {
        const auto& frame = spriteFrames[size_t(FrameIndex(pos, spriteFrames.size()))];
        if (_mSpriteRen) _mSpriteRen->sprite = frame;
        if (_mImg) _mImg->sprite = frame.path();
    }
}

void TextureAnimator::Advance(const Frames& frames) {
    if (frames.empty()) return;
    if (_pos + 1 < int(frames.size()))
        ++_pos;
    else if (!stopOnEnd)
        _pos = 0;
}

Routine TextureAnimator::FrameStep() {
    while (true) {
        ShowFrame(_pos);
        // The upper bound is exclusive, so at 10 fps a frame lasts 1/9, 1/10 or 1/11 of a second.
        const float r = randomize ? float(Random::Range(-1, 2)) : 0.0f;
        const float rate = fps + r;
        co_await WaitForSeconds(rate > 0.0f ? 1.0 / double(rate) : 1.0);  // a rate of 0 or less: a frame a second
        // Tested after the wait, so the last frame has had its full time before the host is
        // destroyed.
        const bool lastTexture = !textureFrames.empty() && _pos + 1 >= int(textureFrames.size());
        const bool lastSprite = !spriteFrames.empty() && _pos + 1 >= int(spriteFrames.size());
        if (killOnEnd && (lastTexture || lastSprite)) {
            // Destroying the parent takes this object with it; an object without a parent is
            // destroyed itself.
            Transform* parent = transform()->parent();
            // The co_return below skips the reset at the end of the routine.
            stepping_ = false;
            engine::Destroy(parent ? parent->gameObject() : gameObject());
            co_return;
        }
        Advance(textureFrames);
        Advance(spriteFrames);
        if (!isPlaying) break;
    }
    stepping_ = false;
}

namespace {
// Order counts, and two entries match only if both their path and the asset they hold agree.
bool SameFrames(const TextureAnimator::Frames& a, const TextureAnimator::Frames& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].path() != b[i].path() || a[i].Get() != b[i].Get()) return false;
    return true;
}
}  // namespace

void TextureAnimator::SetTextureFrames(const Frames& frames, bool) {
    if (SameFrames(frames, textureFrames)) return;
    textureFrames = frames;
    _pos = 0;
}

void TextureAnimator::SetSpriteFrames(const Frames& frames, bool) {
    if (SameFrames(frames, spriteFrames)) return;
    spriteFrames = frames;
    _pos = 0;
}
