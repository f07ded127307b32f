#pragma once
// A plain speed cap for a rigid body, applied once per frame.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Rigidbody.h"

class LimitSpeed final : public engine::Behaviour {
    TESSVALE_COMPONENT(LimitSpeed)

public:
    float m_Topspeed = 10.0f;  // metres per second
    engine::Ref<engine::Rigidbody> m_Rigidbody;

    void Reflect(engine::FieldVisitor& v) override { v("m_Topspeed", m_Topspeed); }
    void Start() override { m_Rigidbody = GetComponent<engine::Rigidbody>(); }
    void Update() override {
        engine::Rigidbody* body = m_Rigidbody.Get();
        if (!body) return;
        const engine::Vector3 velocity = body->velocity();
        const float speed = velocity.Magnitude();
        if (speed > m_Topspeed) body->SetVelocity(velocity / speed * m_Topspeed);
    }
};
