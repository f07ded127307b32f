#pragma once
// Timed sequences as C++20 coroutines. A routine suspends on a wait instruction
// (next frame, scaled or unscaled seconds, next physics step, a condition, another
// routine); the engine's RoutineScheduler resumes it when the wait is over.
//
//   Routine Blink(Renderer* r) {
//       while (true) { r->SetEnabled(!r->enabled()); co_await WaitForSeconds(0.5f); }
//   }
//
// A routine can also be stepped by hand (MoveNext / Current), which is how a wrapper
// routine hands the waits of the routine it drives on to the engine.

#include <coroutine>
#include <functional>
#include <string>
#include <utility>

namespace engine {

class Routine;

struct WaitInstruction {
    enum class Kind { NextFrame, ScaledSeconds, UnscaledSeconds, FixedStep, Until, Nested };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> condition;  // Until: resume once it returns true
    Routine* nested = nullptr;        // Nested: owned by the awaiting routine's frame

    static WaitInstruction Of(Kind kind, double seconds = 0.0) {
        WaitInstruction w;
        w.kind = kind;
        w.seconds = seconds;
        return w;
    }
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        WaitInstruction pending;
        std::string error;  // what an escaped exception said, if any

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool Valid() const { return bool(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    // Runs to the next wait. Returns false when the routine has ended (or is empty).
    bool MoveNext();
    // The wait the routine asked for at its last suspension.
    const WaitInstruction& Current() const { return handle_.promise().pending; }
    // Non-empty when the routine ended through an exception.
    const std::string& Error() const;

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

namespace detail {
// Stores an instruction in the awaiting routine's promise and suspends.
struct InstructionAwaiter {
    WaitInstruction instruction;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) { handle.promise().pending = std::move(instruction); }
    void await_resume() const noexcept {}
};
struct NestedAwaiter {
    Routine routine;
    bool await_ready() const noexcept { return routine.Done(); }
    void await_suspend(Routine::Handle handle) {
        WaitInstruction wait = WaitInstruction::Of(WaitInstruction::Kind::Nested);
        wait.nested = &routine;
        handle.promise().pending = std::move(wait);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Awaitables.
inline detail::InstructionAwaiter NextFrame() { return {WaitInstruction::Of(WaitInstruction::Kind::NextFrame)}; }
inline detail::InstructionAwaiter WaitForSeconds(double seconds) {
    return {WaitInstruction::Of(WaitInstruction::Kind::ScaledSeconds, seconds)};
}
inline detail::InstructionAwaiter WaitForSecondsRealtime(double seconds) {
    return {WaitInstruction::Of(WaitInstruction::Kind::UnscaledSeconds, seconds)};
}
inline detail::InstructionAwaiter WaitForFixedUpdate() {
    return {WaitInstruction::Of(WaitInstruction::Kind::FixedStep)};
}
inline detail::InstructionAwaiter WaitUntil(std::function<bool()> condition) {
    WaitInstruction wait = WaitInstruction::Of(WaitInstruction::Kind::Until);
    wait.condition = std::move(condition);
    return {std::move(wait)};
}
inline detail::InstructionAwaiter WaitWhile(std::function<bool()> condition) {
    return WaitUntil([c = std::move(condition)] { return !c(); });
}
// Hands on an instruction taken from another routine (see Routine::Current).
inline detail::InstructionAwaiter Wait(WaitInstruction instruction) { return {std::move(instruction)}; }

// `co_await Other();` runs another routine to its end before continuing.
inline detail::NestedAwaiter operator co_await(Routine&& routine) { return {std::move(routine)}; }

}  // namespace engine
