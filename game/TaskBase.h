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
    // The key of the task's one-line ask in the localization table ("TaskPushPile").
    virtual const char* summaryKey() const = 0;
};
