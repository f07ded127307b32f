/*
 * Counts down in unscaled time, so the scale it lowers cannot stretch the half second it takes.
 */
#include "game/SlowTime.h"

#include <algorithm>

#include "engine/core/Time.h"

using namespace engine;

Routine SlowTimeToCrawl() {
    float t = 1.0f;
    do {
        t -= 2.0f * Time::unscaledDeltaTime();
        Time::SetTimeScale(std::clamp(t, 0.01f, 1.0f));
        co_await NextFrame();
    } while (t >= 0.01f);
}
