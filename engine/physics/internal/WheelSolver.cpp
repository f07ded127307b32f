// Wheels: a cylinder sweep finds the ground, the suspension pushes, and the tire forces
// are solved as friction impulses limited by the load and the friction curves. Solving
// them against the body's predicted velocity (gravity and other forces included) is what
// keeps a braked body still on a slope instead of creeping.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/LayerFilter.h"
#include "engine/physics/internal/WheelSweeps.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_detail {

namespace {

constexpr int kIterations = 10;
constexpr float kMinSlipSpeed = 1.0f;  // m/s: below this slips are measured against it

// Grip available at a slip: full extremum grip below the extremum slip (the tire holds),
// then the curve.
float Grip(const WheelFrictionCurve& curve, float slip) {
    const float s = std::abs(slip);
    const float value = s <= curve.extremumSlip ? curve.extremumValue : curve.Evaluate(s);
    return std::max(0.0f, value * curve.stiffness);
}

struct Contact {
    WheelState* state;
    btVector3 point, rel, forward, side, force;
    btVector3 groundVelocity{0, 0, 0};
    btRigidBody* ground = nullptr;
    float load = 0.0f;  // newtons along the normal
    float inertia = 1.0f;
    float radius = 0.01f;
    float kForward = 0.0f;  // the mass term along forward, the wheel's own when it rolls
    float spin = 0.0f;
    bool locked = false;
    float limitF = 0.0f, limitS = 0.0f;  // impulse limits for this step
    float massF = 0.0f, massS = 0.0f;    // the body's effective mass terms along forward and side
    float jf = 0.0f, js = 0.0f;
};

// Each wheel's share of the body's weight, chosen so that the shares balance about the
// centre of mass (the smallest such set; equal shares when the wheels cannot balance it).
std::vector<float> SprungMasses(const BodyNode& node, const std::vector<WheelState*>& group, float mass) {
    const size_t n = group.size();
    std::vector<float> result(n, mass / float(n));
    if (n < 3) return result;
    const btTransform pose = node.object.object->getWorldTransform();
    std::vector<btVector3> at(n);
    for (size_t i = 0; i < n; ++i) at[i] = pose.invXform(ToBt(group[i]->wheel->transform()->position()));
    // Minimum-norm w with sum w = mass, sum w x = 0, sum w z = 0: w = A^T (A A^T)^-1 b.
    btMatrix3x3 aat(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const btVector3& p : at) {
        const btVector3 row(1, p.x(), p.z());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) aat[r][c] += row[r] * row[c];
    }
    if (std::abs(aat.determinant()) < 1e-6f) return result;
    const btVector3 y = aat.inverse() * btVector3(mass, 0, 0);
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        result[i] = std::max(0.0f, float(y.x() + y.y() * at[i].x() + y.z() * at[i].z()));
        total += result[i];
    }
    if (total <= 0.0f) return std::vector<float>(n, mass / float(n));
    for (float& w : result) w *= mass / total;
    return result;
}

}  // namespace

void WorldImpl::SolveWheels(double dtIn) {
    if (wheels.empty()) return;
    const float dt = float(dtIn);
    // Wheels grouped by body, bodies in the order of their first wheel (not by address, which
    // differs from run to run).
    std::vector<std::pair<BodyNode*, std::vector<WheelState*>>> groups;
    for (WheelState* w : wheels) {
        Rigidbody* rb = FindBody(w->wheel);
        if (!rb || rb->isKinematic_ || !w->wheel->IsActiveAndEnabled()) {
            w->grounded = false;
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == rb->node_; });
        if (group == groups.end()) group = groups.insert(groups.end(), {rb->node_, {}});
        group->second.push_back(w);
    }

    for (auto& [node, group] : groups) {
        btRigidBody* body = node->object.body();
        Rigidbody* rb = node->rigidbody;
        bool driven = false;
        for (WheelState* w : group) {
            // Driving, or letting go of a brake, wakes a body that fell asleep.
            driven |= w->wheel->motorTorque != 0.0f || w->wheel->brakeTorque < w->lastBrake;
            w->lastBrake = w->wheel->brakeTorque;
        }
        if (driven) body->activate(true);
        if (!body->isActive()) continue;  // asleep: the last contacts stand

        const float invMass = body->getInvMass();
        const float mass = invMass > 0 ? 1.0f / invMass : 0.0f;
        const btMatrix3x3& invI = body->getInvInertiaTensorWorld();
        const btVector3 com = body->getCenterOfMassPosition();
        const btVector3 linFactor = body->getLinearFactor(), angFactor = body->getAngularFactor();
        const btVector3 gravity = rb->useGravity_ ? ToBt(settings.gravity) : btVector3(0, 0, 0);
        // The body's velocity at the end of this step if no wheel acted.
        btVector3 v = body->getLinearVelocity() + (body->getTotalForce() * invMass + gravity) * dt * linFactor;
        btVector3 w = body->getAngularVelocity() + (invI * body->getTotalTorque()) * dt * angFactor;
        const std::vector<float> sprung = SprungMasses(*node, group, mass);

        auto applyImpulse = [&](const btVector3& impulse, const btVector3& rel) {
            v += impulse * invMass * linFactor;
            w += (invI * rel.cross(impulse)) * angFactor;
        };
        auto bodyMass = [&](const btVector3& rel, const btVector3& dir) {
            const btVector3 rd = rel.cross(dir);
            return invMass + rd.dot(invI * rd);
        };

        // Each wheel's frame, and its ground search, all run before any wheel acts.
        struct WheelFrame {
            float radius, travel;
            Quaternion rotation;
            btVector3 up, top, axle;
        };
        std::vector<WheelFrame> frames;
        frames.reserve(group.size());
        std::vector<WheelSweep>& sweeps = wheelSweeper.sweeps;
        sweeps.assign(group.size(), WheelSweep{});
        for (size_t index = 0; index < group.size(); ++index) {
            WheelCollider* wc = group[index]->wheel;
            const Transform* t = wc->transform();
            WheelFrame& f = frames.emplace_back();
            f.radius = std::max(wc->radius, 0.01f);
            f.travel = std::max(wc->suspensionDistance, 0.0f);
            f.rotation = t->rotation() * Quaternion::AngleAxis(wc->steerAngle, Vector3::Up());
            f.up = ToBt(t->up());
            f.top = ToBt(t->TransformPoint(wc->center));
            f.axle = ToBt(f.rotation * Vector3::Right());
            // Sweep from one radius above the top down to full extension.
            const btQuaternion q = ToBt(f.rotation.Normalized());
            WheelSweep& sweep = sweeps[index];
            sweep.halfExtents = btVector3(std::min(0.3f * f.radius, 0.15f), f.radius, f.radius);
            sweep.from = btTransform(q, f.top + f.up * f.radius);
            sweep.to = btTransform(q, f.top - f.up * f.travel);
            sweep.body = rb;
            sweep.layer = wc->gameObject()->layer();
        }
        wheelSweeper.Run(*this);

        std::vector<Contact> contacts;
        contacts.reserve(group.size());
        for (size_t index = 0; index < group.size(); ++index) {
            WheelState* state = group[index];
            WheelCollider* wc = state->wheel;
            state->sprungMass = sprung[index];
            const WheelFrame& f = frames[index];
            const WheelSweep& sweep = sweeps[index];
            const float radius = f.radius;
            const float travel = f.travel;
            const Quaternion& rotation = f.rotation;
            const btVector3& up = f.up;
            const btVector3& top = f.top;
            const btVector3& axle = f.axle;
            const float inertia = std::max(0.5f * std::max(wc->mass, 0.01f) * radius * radius, 1e-4f);

            // Spin from motor and damping first; brakes and the ground come below.
            float spin = state->spin + wc->motorTorque / inertia * dt;
            spin /= 1.0f + std::max(wc->wheelDampingRate, 0.0f) * dt / inertia;

            if (!sweep.hit) {
                const double brakeImpulse = double(std::max(wc->brakeTorque, 0.0f)) * dt;
                state->grounded = false;
                state->compression = 0.0f;
                state->hit.collider = nullptr;
                if (brakeImpulse >= double(inertia) * std::abs(spin))
                    spin = 0.0f;
                else
                    spin -= std::copysign(float(brakeImpulse / inertia), spin);
                state->spin = spin;
                state->spinAngle = std::fmod(state->spinAngle + spin * dt * Mathf::Rad2Deg, 360.0f);
                continue;
            }
            const float reach = sweep.fraction * (radius + travel) - radius;  // centre below top
            const float extension = std::clamp(reach, 0.0f, travel);
            const float compression = travel - extension;
            btVector3 normal = sweep.normal.normalized();
            // Contact in the wheel's plane, below its centre.
            const btVector3 centre = top - up * extension;
            btVector3 point = sweep.point;
            point -= axle * (point - centre).dot(axle);

            Contact c;
            c.state = state;
            c.point = point;
            c.rel = point - com;
            const PhysicsObject* groundObject = ObjectOf(sweep.object);
            if (groundObject && groundObject->kind == ObjectKind::Body && groundObject->dynamic) {
                c.ground = groundObject->body();
                c.groundVelocity = c.ground->getVelocityInLocalPoint(point - c.ground->getCenterOfMassPosition());
            }
            // Suspension: sprung weight along the strut, spring about the target, damper.
            const btVector3 pointVelocity = body->getLinearVelocity() + body->getAngularVelocity().cross(c.rel);
            const float compressionSpeed = -(pointVelocity - c.groundVelocity).dot(up);
            const JointSpring& sp = wc->suspensionSpring;
            const float weight = state->sprungMass * std::max(0.0f, float(-gravity.dot(up)));
            float damping = std::max(sp.damper, 0.0f) * compressionSpeed;
            const float dampingCap = state->sprungMass * std::abs(compressionSpeed) / dt;  // never reverses the strut
            damping = std::clamp(damping, -dampingCap, dampingCap);
            const float target = std::clamp(sp.targetPosition, 0.0f, 1.0f) * travel;
            const float suspension =
                std::max(0.0f, weight + std::max(sp.spring, 0.0f) * (compression - target) + damping);
            c.force = up * suspension;
            c.load = std::max(0.0f, suspension * float(up.dot(normal)));
            applyImpulse(c.force * dt, c.rel);

            btVector3 forward = ToBt(rotation * Vector3::Forward());
            forward -= normal * forward.dot(normal);
            if (forward.length2() < 1e-8f) forward = up.cross(axle);
            c.forward = forward.normalized();
            c.side = normal.cross(c.forward).normalized();  // the axle direction (right)
            c.inertia = inertia;
            c.radius = radius;
            c.massF = bodyMass(c.rel, c.forward);
            c.massS = bodyMass(c.rel, c.side);
            c.spin = spin;

            state->grounded = true;
            state->compression = compression;
            WheelHit& hit = state->hit;
            hit.point = FromBt(point);
            hit.normal = FromBt(normal);
            hit.forwardDir = FromBt(c.forward);
            hit.sidewaysDir = FromBt(c.side);
            hit.force = suspension;
            hit.collider = groundObject ? Ref<Collider>(groundObject->ColliderAt(sweep.childIndex)) : nullptr;
            contacts.push_back(c);
        }

        // Friction limits and brake locking, from the predicted state.
        for (Contact& c : contacts) {
            WheelCollider* wc = c.state->wheel;
            const float radius = std::max(wc->radius, 0.01f);
            const btVector3 vel = v + w.cross(c.rel) - c.groundVelocity;
            const float vf = vel.dot(c.forward), vs = vel.dot(c.side);
            const float denom = std::max(std::abs(vf), kMinSlipSpeed);
            c.limitF = c.load * dt * Grip(wc->forwardFriction, (c.spin * radius - vf) / denom);
            c.limitS = c.load * dt * Grip(wc->sidewaysFriction, std::atan2(std::abs(vs), denom));
            const double brakeImpulse = double(std::max(wc->brakeTorque, 0.0f)) * dt;
            // Locked when the brake can stop the spin and still hold the tire's full torque.
            c.locked = brakeImpulse >= double(c.inertia) * std::abs(c.spin) + double(c.limitF) * radius;
            if (c.locked) {
                c.spin = 0.0f;
            } else if (brakeImpulse > 0.0) {
                const float drop = float(std::min(brakeImpulse / c.inertia, double(std::abs(c.spin))));
                c.spin -= std::copysign(drop, c.spin);
            }
            c.kForward = c.locked ? c.massF : c.massF + radius * radius / c.inertia;
        }

        for (int iteration = 0; iteration < kIterations; ++iteration) {
            for (Contact& c : contacts) {
                const float radius = c.radius;
                // Along the rolling direction: the tire pulls ground and wheel rim to one speed.
                btVector3 vel = v + w.cross(c.rel) - c.groundVelocity;
                const float vf = vel.dot(c.forward);
                const float slip = c.locked ? -vf : c.spin * radius - vf;
                const float k = c.kForward;
                if (k > 0.0f) {
                    const float total = std::clamp(c.jf + slip / k, -c.limitF, c.limitF);
                    const float delta = total - c.jf;
                    c.jf = total;
                    applyImpulse(c.forward * delta, c.rel);
                    if (!c.locked) c.spin -= delta * radius / c.inertia;
                }
                // Sideways: stop the slide, within what the longitudinal force leaves.
                vel = v + w.cross(c.rel) - c.groundVelocity;
                const float vs = vel.dot(c.side);
                const float ks = c.massS;
                if (ks > 0.0f) {
                    const float used = c.limitF > 0.0f ? c.jf / c.limitF : 0.0f;
                    const float limit = c.limitS * std::sqrt(std::max(0.0f, 1.0f - used * used));
                    const float total = std::clamp(c.js - vs / ks, -limit, limit);
                    applyImpulse(c.side * (total - c.js), c.rel);
                    c.js = total;
                }
            }
        }

        for (Contact& c : contacts) {
            WheelState* state = c.state;
            const float radius = std::max(state->wheel->radius, 0.01f);
            const btVector3 force = c.force + (c.forward * c.jf + c.side * c.js) / dt;
            body->applyForce(force, c.rel);
            if (c.ground) {
                c.ground->activate(true);
                c.ground->applyForce(-force, c.point - c.ground->getCenterOfMassPosition());
            }
            const btVector3 vel = v + w.cross(c.rel) - c.groundVelocity;
            const float vf = vel.dot(c.forward), vs = vel.dot(c.side);
            const float denom = std::max(std::abs(vf), kMinSlipSpeed);
            state->hit.forwardSlip = (c.spin * radius - vf) / denom;
            state->hit.sidewaysSlip = std::atan2(vs, denom);
            state->spin = c.spin;
            state->spinAngle = std::fmod(state->spinAngle + c.spin * dt * Mathf::Rad2Deg, 360.0f);
        }
    }
}

}  // namespace engine::physics_detail

namespace engine {

float WheelFrictionCurve::Evaluate(float slip) const {
    const float s = std::abs(slip);
    if (s <= extremumSlip) return extremumSlip > 0.0f ? extremumValue * s / extremumSlip : extremumValue;
    if (s <= asymptoteSlip && asymptoteSlip > extremumSlip)
        return extremumValue + (asymptoteValue - extremumValue) * (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    return asymptoteValue;
}

}  // namespace engine
