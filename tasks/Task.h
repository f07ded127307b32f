#pragma once
// Controllable tasks over timed sequences, and deferred calls.
//
// A Task wraps a routine so that it can be started, paused, resumed and stopped, and
// reports how it ended (`manual` true when stopped). Tasks run on one of two hidden
// host objects: "TaskManager", which belongs to the current scene and dies with it
// (its pending tasks end silently), and "ImmortalTaskManager", which survives scene
// changes. Deferred calls count their delay in unscaled time, so they keep their
// length while the game runs in slow motion or stands paused.

#include <functional>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

class Task {
public:
    // `manual` is true when the task ended because Stop was called.
    using FinishedHandler = std::function<void(bool manual)>;

    class TaskManager : public engine::Behaviour {
        TESSVALE_COMPONENT(TaskManager)

    public:
        class TaskState {
        public:
            using FinishedHandler = Task::FinishedHandler;
            TaskState(engine::Routine routine, bool ignoreSceneChange);

            // Raised when the wrapper sequence ends.
            engine::Event<bool> Finished;

            bool Running() const { return _running; }
            bool Paused() const { return _paused; }
            bool IgnoresSceneChange() const { return _ignoreSceneChange; }

            // Runs the wrapper sequence on the host that matches the scene-change flag.
            // `keepAlive` is held for as long as the wrapper runs.
            void Start(std::shared_ptr<void> keepAlive = nullptr);
            void Stop();
            void Pause() { _paused = true; }
            void Unpause() { _paused = false; }

        private:
            static engine::Routine CallWrapper(std::shared_ptr<TaskState> self, std::shared_ptr<void> keepAlive);

            std::weak_ptr<TaskState> self_;
            engine::Routine _routine;
            bool _running = false;
            bool _paused = false;
            bool _stopped = false;
            bool _ignoreSceneChange = false;
            bool wrapperAlive_ = false;
            friend class TaskManager;
        };

        static std::shared_ptr<TaskState> CreateTask(engine::Routine routine, bool ignoreSceneChange);
        static std::shared_ptr<TaskState> CreateTask(engine::Routine routine) {
            return CreateTask(std::move(routine), false);
        }

        // Hosts of ordinary and of scene-surviving tasks (none until first needed).
        static engine::Ref<TaskManager> _singleton;
        static engine::Ref<TaskManager> _immortalSingleton;
    };

    Task(engine::Routine routine, FinishedHandler onFinish, bool ignoreSceneChange, bool autoStart);
    Task(engine::Routine routine, std::function<void()> onFinish, bool ignoreSceneChange, bool autoStart);
    Task(engine::Routine routine, bool ignoreSceneChange, bool autoStart);
    Task(engine::Routine routine, bool ignoreSceneChange);
    Task(engine::Routine routine, FinishedHandler onFinish);
    Task(engine::Routine routine, std::function<void()> onFinish);
    explicit Task(engine::Routine routine);

    bool Running() const { return data_->_task->Running(); }
    bool Paused() const { return data_->_task->Paused(); }
    void Start();
    void Stop() { data_->_task->Stop(); }
    void Pause() { data_->_task->Pause(); }
    void Unpause() { data_->_task->Unpause(); }

    // Subscribe / unsubscribe on Finished.
    engine::Event<bool>::Token AddFinished(FinishedHandler handler) { return data_->Finished.Add(std::move(handler)); }
    void RemoveFinished(engine::Event<bool>::Token token) { data_->Finished.Remove(token); }

    // Runs `action` once after `delay` seconds. With neither flag the delay counts
    // unscaled frame time; `fixedTime` counts physics steps; `realTime` waits the whole
    // delay in unscaled seconds in one go.
    static Task DeferredCall(float delay, bool realTime, bool fixedTime, std::function<void()> action);
    static Task DeferredCall(float delay, bool realTime, std::function<void()> action) {
        return DeferredCall(delay, realTime, false, std::move(action));
    }
    static Task DeferredCall(float delay, std::function<void()> action) {
        return DeferredCall(delay, false, false, std::move(action));
    }

private:
    // Shared by copies of the handle; the running wrapper holds it too, so a task's
    // finish callback survives even when the caller drops its handle.
    struct Data {
        engine::Event<bool> Finished;
        std::shared_ptr<TaskManager::TaskState> _task;
    };
    void Create(engine::Routine routine, FinishedHandler onFinish, bool ignoreSceneChange, bool autoStart);
    std::shared_ptr<Data> data_;
};

class CoroutineUtilities {
public:
    // Ends once `time` seconds of unscaled (wall-clock) frame time have passed.
    static engine::Routine WaitForRealSeconds(float time);
};

void RegisterTaskComponents(engine::ComponentRegistry& registry);
