/*
 * Grades a painted picture by the share of its pixels that match a target picture. Start stores
 * the share already matching, and CalculateGrade measures it again and passes both to
 * ScaledGrade::Apply, so Start must run before a grade is taken. Both shares divide by the
 * target's pixel count.
 */
#include "terrain/DiggableTerrain.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "terrain/ScaledGrade.h"

using namespace engine;

void DiggableTerrain::Reflect(FieldVisitor& v) {
    TaskBase::Reflect(v);
    v("pixelCorrectnessThreshold", pixelCorrectnessThreshold);
    v("targetTexture", targetTexture);
}

void DiggableTerrain::Start() {
    canvas = GetComponent<PaintCanvas>();
    if (!canvas)
        Log::Error("DiggableTerrain '{}': no PaintCanvas on the object; nothing can match", gameObject()->name());
    startingState = float(GetPixelsCorrect()) / float(TargetPixelCount());
}

void DiggableTerrain::Update() {
    // A testing shortcut on keyboards (P pauses the game): G grades the painted ground now.
    if (Input::GetKeyDown(KeyCode::G)) CalculateGrade();
}

int DiggableTerrain::TargetPixelCount() const {
    return targetTexture ? targetTexture->image().width() * targetTexture->image().height() : 0;
}

// Without a target or a canvas nothing matches. The canvas hands out a fresh copy of its picture
// on each call, and `painted` has to stay alive while `done` refers into it.
int DiggableTerrain::GetPixelsCorrect() const {
    const PaintCanvas* painter = canvas.Get();
    if (!targetTexture || !painter) return 0;
    const Texture2D& target = targetTexture->image();
    const std::shared_ptr<Texture> painted = painter->GetPaintedTexture();
    const Texture2D& done = painted->image();
    if (done.width() != target.width() || done.height() != target.height())
        Log::Warn(
            "DiggableTerrain '{}': the painted picture is {} x {}, the target {} x {}; pixels outside the "
            "painted picture do not match",
            gameObject()->name(), done.width(), done.height(), target.width(), target.height());
    // Pixels by position p = x + y × width of the target, as both pictures are read row by row.
    const int count = target.width() * target.height();
    const int paintedCount = done.width() * done.height();
    int correct = 0;
    // Target pixels past the painted picture's count are not read, so they stay unmatched.
    for (int p = 0; p < count && p < paintedCount; ++p) {
        const Color want = target.GetPixel(p % target.width(), p / target.width()).ToColor();
        const Color have = done.GetPixel(p % done.width(), p / done.width()).ToColor();
        // Only the channel sums are compared: 1.50 against 1.45 differs by 0.05 and matches at the
        // default 0.1, while alpha plays no part.
        if (std::fabs((want.r + want.g + want.b) - (have.r + have.g + have.b)) <= pixelCorrectnessThreshold) ++correct;
    }
    return correct;
}

void DiggableTerrain::CalculateGrade() {
    const float current = float(GetPixelsCorrect()) / float(TargetPixelCount());
    grade = ScaledGrade::Apply(startingState, current);
}
