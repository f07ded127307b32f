/*
 * Runs a routine inside a wrapper coroutine so that it can be held, ended and reported on from
 * outside. Creating a task makes sure a host component exists, and starting it runs the wrapper on
 * that host. The wrapper advances the routine step by step and passes its waits on to the engine,
 * while pausing and stopping only set flags that it reads when it next resumes. Its end travels
 * through two events, first the state's own and then the one in the data shared by task handles.
 * Deferred calls are small routines that count a delay and take the same path.
 */
#include "tasks/Task.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

using namespace engine;

Ref<Task::TaskManager> Task::TaskManager::_singleton;
Ref<Task::TaskManager> Task::TaskManager::_immortalSingleton;

// ---- TaskState ----------------------------------------------------------------------

Task::TaskManager::TaskState::TaskState(Routine routine, bool ignoreSceneChange)
    : _routine(std::move(routine)), _ignoreSceneChange(ignoreSceneChange) {}

void Task::TaskManager::TaskState::Start(std::shared_ptr<void> keepAlive) {
    // Tests the wrapper rather than _running: after Stop that flag is already false while the old
    // wrapper still waits, and a second wrapper would then step the same routine.
    if (wrapperAlive_) {
        Log::Warn("Task already running; Start ignored");
        return;
    }
    TaskManager* host = (_ignoreSceneChange ? _immortalSingleton : _singleton).Get();
    if (!host) {
        // The host died with its scene after this task was created.
        Log::Error("Task not started: its host '{}' no longer exists",
                   _ignoreSceneChange ? "ImmortalTaskManager" : "TaskManager");
        return;
    }
    _running = true;
    host->StartCoroutine(CallWrapper(self_.lock(), std::move(keepAlive)));
}

// Only flags change here. A live wrapper leaves its loop at its next resumption and raises
// Finished with true; without one, nothing is raised.
void Task::TaskManager::TaskState::Stop() {
    _stopped = true;
    _running = false;
}

// Both pointers are parameters so that the coroutine frame owns them: self keeps the state valid
// until the destructor of alive has written to it, and keepAlive holds the caller's data just as
// long.
Routine Task::TaskManager::TaskState::CallWrapper(std::shared_ptr<TaskState> self, std::shared_ptr<void> keepAlive) {
    // Marks the wrapper as gone however it ends (also when its host is destroyed).
    struct Alive {
        TaskState& state;
        explicit Alive(TaskState& s) : state(s) { state.wrapperAlive_ = true; }
        ~Alive() { state.wrapperAlive_ = false; }
    } alive(*self);

    co_await NextFrame();  // the routine's first step never runs inside Start
    while (self->_running) {
        if (self->_paused) {
            co_await NextFrame();
            continue;
        }
        // An invalid routine takes the same branch as one that has ended, so its task finishes at
        // this point instead of waiting forever.
        if (self->_routine.Valid() && self->_routine.MoveNext()) {
            co_await Wait(self->_routine.Current());  // hand the routine's wait on to the engine
        } else {
            if (!self->_routine.Error().empty())
                Log::Error("Task routine ended by an exception: {}", self->_routine.Error());
            self->_running = false;
        }
    }
    if (self->Finished.HasSubscribers()) self->Finished.Invoke(self->_stopped);
}

// The host is made here and not in Start, so an ordinary task created before a scene change and
// started after it finds a host only if another task has brought a new one.
std::shared_ptr<Task::TaskManager::TaskState> Task::TaskManager::CreateTask(Routine routine, bool ignoreSceneChange) {
    if (ignoreSceneChange) {
        if (!_immortalSingleton) {
            GameObject* host = GameObject::Create("ImmortalTaskManager");
            DontDestroyOnLoad(host);
            _immortalSingleton = host->AddComponent<TaskManager>();
        }
    } else if (!_singleton) {
        _singleton = GameObject::Create("TaskManager")->AddComponent<TaskManager>();
    }
    auto state = std::make_shared<TaskState>(std::move(routine), ignoreSceneChange);
    // Start needs this to give the wrapper shared ownership. It is weak because a state holding a
    // shared pointer to itself would never be freed.
    state->self_ = state;
    return state;
}

// ---- Task ---------------------------------------------------------------------------

void Task::Create(Routine routine, FinishedHandler onFinish, bool ignoreSceneChange, bool autoStart) {
    data_ = std::make_shared<Data>();
    if (onFinish) data_->Finished.Add(std::move(onFinish));
    data_->_task = TaskManager::CreateTask(std::move(routine), ignoreSceneChange);
    // Forward the state's end to the task's own subscribers.
    std::weak_ptr<Data> weak = data_;
    // Capturing data_ itself would close a cycle: the data owns the state, the state owns this
    // handler, and the handler would own the data.
    data_->_task->Finished.Add([weak](bool manual) {
        if (auto data = weak.lock(); data && data->Finished.HasSubscribers()) data->Finished.Invoke(manual);
    });
    if (autoStart) Start();
}

Task::Task(Routine routine, FinishedHandler onFinish, bool ignoreSceneChange, bool autoStart) {
    Create(std::move(routine), std::move(onFinish), ignoreSceneChange, autoStart);
}

Task::Task(Routine routine, std::function<void()> onFinish, bool ignoreSceneChange, bool autoStart) {
    FinishedHandler handler;
    // An empty callback must stay an empty handler; wrapped in the lambda it would pass the test
    // in Create and throw when called.
    if (onFinish) handler = [onFinish = std::move(onFinish)](bool) { onFinish(); };
    Create(std::move(routine), std::move(handler), ignoreSceneChange, autoStart);
}

Task::Task(Routine routine, bool ignoreSceneChange, bool autoStart)
    : Task(std::move(routine), FinishedHandler{}, ignoreSceneChange, autoStart) {}
Task::Task(Routine routine, bool ignoreSceneChange)
    : Task(std::move(routine), FinishedHandler{}, ignoreSceneChange, true) {}
Task::Task(Routine routine, FinishedHandler onFinish) : Task(std::move(routine), std::move(onFinish), false, true) {}
Task::Task(Routine routine, std::function<void()> onFinish)
    : Task(std::move(routine), std::move(onFinish), false, true) {}
Task::Task(Routine routine) : Task(std::move(routine), FinishedHandler{}, false, true) {}

void Task::Start() { data_->_task->Start(data_); }

namespace {

// The delay is tested before a frame is added, so a delay of 0 acts on the first step. With 0.25 s
// and frames of 0.1 s the sum goes 0.1, 0.2, 0.3, and the action runs on the fourth step.
Routine DeferredByFrames(float delay, std::function<void()> action) {
    double elapsed = 0.0;
    for (;;) {
        if (elapsed < delay) {
            elapsed += Time::unscaledDeltaTime();
            co_await NextFrame();
        } else {
            action();
            co_return;
        }
    }
}

Routine DeferredByPhysicsSteps(float delay, std::function<void()> action) {
    double elapsed = 0.0;
    for (;;) {
        if (elapsed < delay) {
            elapsed += Time::fixedDeltaTime();
            co_await WaitForFixedUpdate();
        } else {
            action();
            co_return;
        }
    }
}

Routine DeferredByRealSeconds(float delay, std::function<void()> action) {
    co_await WaitForSecondsRealtime(delay);
    action();
}

}  // namespace

Task Task::DeferredCall(float delay, bool realTime, bool fixedTime, std::function<void()> action) {
    // Calling an empty std::function throws, so a missing action becomes one that does nothing.
    if (!action) action = [] {};
    // realTime wins when both flags are set.
    Routine routine = realTime    ? DeferredByRealSeconds(delay, std::move(action))
                      : fixedTime ? DeferredByPhysicsSteps(delay, std::move(action))
                                  : DeferredByFrames(delay, std::move(action));
    return Task(std::move(routine), FinishedHandler{}, false, true);
}

// A time of 0 or less ends without waiting. For 0.5 s at 0.2 s a frame it waits three frames,
// since 0.4 is still short.
Routine CoroutineUtilities::WaitForRealSeconds(float time) {
    double timer = 0.0;
    while (timer < time) {
        timer += Time::unscaledDeltaTime();
        co_await NextFrame();
    }
}

void RegisterTaskComponents(ComponentRegistry& registry) { registry.Register<Task::TaskManager>(); }
