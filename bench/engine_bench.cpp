// Per-frame costs of the engine core: update dispatch and routine resumption.
#include <benchmark/benchmark.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

class Spinner : public Behaviour {
    TESSVALE_COMPONENT(Spinner)
public:
    float angle = 0.0f;
    void Update() override { angle += Time::deltaTime(); }
};

class Host : public Behaviour {
    TESSVALE_COMPONENT(Host)
};

Routine WaitForever(int& resumes) {
    for (;;) {
        co_await NextFrame();
        ++resumes;
    }
}

// One frame with N objects, each carrying one behaviour with an Update.
void BM_UpdateDispatch(benchmark::State& state) {
    Log::SetLevel(LogLevel::Warn);
    Engine engine;
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) GameObject::Create("spinner")->AddComponent<Spinner>();
    engine.RunFrame(1.0 / 60.0);  // Start
    for ([[maybe_unused]] auto _ : state) engine.RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame with N routines each waiting for the next frame.
void BM_RoutineResume(benchmark::State& state) {
    Log::SetLevel(LogLevel::Warn);
    Engine engine;
    const int count = int(state.range(0));
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    int resumes = 0;
    for (int i = 0; i < count; ++i) host->StartCoroutine(WaitForever(resumes));
    engine.RunFrame(1.0 / 60.0);
    for ([[maybe_unused]] auto _ : state) engine.RunFrame(1.0 / 60.0);
    if (resumes < count) state.SkipWithError("routines were not resumed");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RoutineResume)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The baseline: an empty frame.
void BM_EmptyFrame(benchmark::State& state) {
    Log::SetLevel(LogLevel::Warn);
    Engine engine;
    for ([[maybe_unused]] auto _ : state) engine.RunFrame(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
