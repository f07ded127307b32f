#pragma once
// The contract of a gradeable level task.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "game/Grade.h"

class TaskBase : public engine::Behaviour {
public:
    bool completed = false;
    Grade grade = Grade::Failed;

    void Reflect(engine::FieldVisitor& v) override {
        v("completed", completed);
        v("grade", grade);
    }

    bool GetCompletion() const { return completed; }
    Grade GetGrade() const { return grade; }
    // Sets `grade` from the task's state.
    virtual void CalculateGrade() = 0;
};
