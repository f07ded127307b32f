/*
 * Waits out the delay in a coroutine, then plays the object's tweens; for ping-pong, a finished
 * handler toggles each one through a Ref, which it tests first in case the tween is gone.
 */
#include "presentation/TweenOnStart.h"

#include "engine/ui/Tween.h"

using namespace engine;

void TweenOnStart::Start() { StartCoroutine(Run()); }

Routine TweenOnStart::Run() {
    if (delay > 0.0f) co_await WaitForSecondsRealtime(delay);
    for (Tween* tween : gameObject()->GetComponents<Tween>()) {
        if (pingPong) {
            Ref<Tween> ref(tween);
            tween->onFinished.Add([ref] {
                if (ref) ref->Toggle();
            });
        }
        tween->Play(true, true);
    }
}
