// One physics step: push moved transforms, apply wheel and joint forces, step Bullet,
// write dynamic poses back, gather and deliver contacts.

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/LayerFilter.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_detail {

namespace {

// Contact points farther apart than this are not a touch (Bullet keeps them a little longer).
constexpr float kContactOffset = 0.01f;

}  // namespace

// A collider's transform has been taken in: clear its hasChanged and that of every transform
// between it and its body. A transform that is dirty and changed skips marking its subtree
// again, so a cleared collider under a still-flagged parent (a blade under its pivot) would
// never hear of the parent's next move.
static void ClearChangedUpTo(Transform* t, const Transform* body) {
    for (; t; t = t->parent()) {
        t->hasChanged = false;
        if (t == body) break;
    }
}

void WorldImpl::SyncBody(BodyNode& node) {
    Rigidbody* rb = node.rigidbody;
    PhysicsObject& object = node.object;
    btRigidBody* body = object.body();
    Transform* t = rb->transform();
    // Read before the children: a collider on the body's own object shares its transform.
    const bool moved = t->hasChanged || node.hasMovePosition || node.hasMoveRotation;

    if (const int layer = rb->gameObject()->layer(); layer != object.layer) {
        object.layer = layer;
        world->refreshBroadphaseProxy(body);
    }
    // Children that moved relative to the body (a blade swinging, say). Rescaled ones
    // are rebuilt after the loops, which must not see the lists change.
    std::vector<Collider*> rescaled;
    for (ColliderNode* cn : object.children) {
        Transform* ct = cn->collider->transform();
        if (!ct->hasChanged) continue;
        if (!(ct->lossyScale() == cn->scale)) {
            rescaled.push_back(cn->collider);
            continue;
        }
        RefreshChildPlacement(node, cn);
        ClearChangedUpTo(ct, t);
    }
    for (ColliderNode* cn : node.triggers) {
        Transform* ct = cn->collider->transform();
        if (!ct->hasChanged) continue;
        if (!(ct->lossyScale() == cn->scale)) {
            rescaled.push_back(cn->collider);
            continue;
        }
        Vector3 position;
        Quaternion rotation;
        ShapeWorldPose(cn->collider, position, rotation);
        const Quaternion inv = t->rotation().Inverse();
        cn->localPosInBody = inv * (position - t->position());
        cn->localRotInBody = (inv * rotation).Normalized();
        cn->local = MakeTransform(cn->localPosInBody, cn->localRotInBody);
        if (cn->owner) cn->owner->layer = cn->collider->gameObject()->layer();
        ClearChangedUpTo(ct, t);
    }
    for (Collider* c : rescaled) RebuildCollider(c);
    if (!rescaled.empty()) Flush();
    if (node.massDirty) UpdateMassProperties(node);

    if (moved) {
        Vector3 position = t->position();
        Quaternion rotation = t->rotation();
        if (node.hasMovePosition) position = node.movePosition;
        if (node.hasMoveRotation) rotation = node.moveRotation;
        const btTransform pose =
            MakeTransform(position, rotation) * btTransform(btQuaternion::getIdentity(), ToBt(node.comLocal));
        body->setWorldTransform(pose);
        if (!rb->isKinematic_) {
            body->setInterpolationWorldTransform(pose);
            body->activate(true);
        }
        if (node.hasMovePosition || node.hasMoveRotation) {
            // The transform follows at once so that the object reads its new pose.
            t->SetPositionAndRotation(position, rotation);
        }
        node.hasMovePosition = node.hasMoveRotation = false;
        t->hasChanged = false;
    }
    UpdateAttachedTriggers(node);
}

void WorldImpl::UpdateAttachedTriggers(BodyNode& node) {
    if (node.triggers.empty()) return;
    const btTransform objectPose = BodyObjectTransform(node);
    for (ColliderNode* cn : node.triggers) {
        if (!cn->owner) continue;
        cn->owner->layer = cn->collider->gameObject()->layer();
        cn->owner->object->setWorldTransform(objectPose * cn->local);
    }
}

void ColliderNode::OnLayerChanged(Transform&) { world->QueueChangedStatic(this); }

void WorldImpl::QueueChangedStatic(ColliderNode* node) {
    if (node->changedIndex != SIZE_MAX) return;
    node->changedIndex = changedStatics.size();
    changedStatics.push_back(node);
}

// A static collider whose transform moved or whose layer changed.
void WorldImpl::SyncStatic(ColliderNode* node) {
    Collider* c = node->collider;
    Transform* t = c->transform();
    PhysicsObject* owner = node->owner;
    const int layer = c->gameObject()->layer();
    const bool layerChanged = owner && layer != owner->layer;
    t->hasChanged = false;
    if (!owner) return;
    // A body may have appeared above it, or it moved to another region or layer.
    // A grouped box whose parent is no longer its group's anchor joins another group.
    const bool regrouped =
        owner->kind == ObjectKind::StaticRegion &&
        (owner->anchor ? !owner->anchor->alive() || owner->anchor->transform != t->parent() : t->parent() != nullptr);
    if ((BodyAbove(c) != nullptr) || !(t->lossyScale() == node->scale) ||
        (owner->kind == ObjectKind::StaticRegion && layerChanged) || regrouped) {
        RebuildCollider(c);
        return;
    }
    Vector3 position;
    Quaternion rotation;
    ShapeWorldPose(c, position, rotation);
    if (owner->kind == ObjectKind::StaticRegion) {
        node->local = owner->anchor ? PoseInGroup(c, *owner->anchor) : MakeTransform(position, rotation);
        owner->compound->updateChildTransform(node->childIndex, node->local, false);
        if (!owner->aabbDirty) {
            owner->aabbDirty = true;
            dirtyRegions.push_back(owner);
        }
        return;
    }
    owner->object->setWorldTransform(MakeTransform(position, rotation));
    world->updateSingleAabb(owner->object.get());
    if (layerChanged) {
        owner->layer = layer;
        world->refreshBroadphaseProxy(owner->object.get());
    }
}

void WorldImpl::SyncChangedStatics() {
    std::erase(changedStatics, nullptr);
    if (changedStatics.empty()) return;
    // In the order of `statics`, as a scan of that list would meet them.
    std::sort(changedStatics.begin(), changedStatics.end(),
              [](const ColliderNode* a, const ColliderNode* b) { return a->listIndex < b->listIndex; });
    for (size_t i = 0; i < changedStatics.size(); ++i) changedStatics[i]->changedIndex = i;
    for (size_t i = 0; i < changedStatics.size(); ++i) {
        ColliderNode* node = changedStatics[i];
        while (node) {
            changedStatics[node->changedIndex] = nullptr;
            node->changedIndex = SIZE_MAX;
            const size_t slot = node->listIndex;
            SyncStatic(node);
            // A rebuild takes the node out of `statics` and moves the last one into its
            // slot; a scan would meet that one next.
            node = slot < statics.size() && statics[slot]->changedIndex != SIZE_MAX ? statics[slot] : nullptr;
        }
    }
    changedStatics.clear();
}

void WorldImpl::SyncTransforms() {
    Flush();
    for (size_t i = 0; i < bodies.size(); ++i) SyncBody(*bodies[i]);
    SyncChangedAnchors();
    SyncChangedStatics();
    Flush();
}

void WorldImpl::WriteBack() {
    for (BodyNode* node : bodies) {
        Rigidbody* rb = node->rigidbody;
        btRigidBody* body = node->object.body();
        if (rb->isKinematic_ || !body->isActive()) continue;
        const btTransform pose = BodyObjectTransform(*node);
        Transform* t = rb->transform();
        t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        t->hasChanged = false;
        // Its colliders moved with it; that is no change for the physics world.
        for (ColliderNode* cn : node->object.children) ClearChangedUpTo(cn->collider->transform(), t);
        for (ColliderNode* cn : node->triggers) ClearChangedUpTo(cn->collider->transform(), t);
    }
}

void WorldImpl::GatherContacts() {
    contacts.BeginStep();
    const int count = dispatcher->getNumManifolds();
    for (int m = 0; m < count; ++m) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        const PhysicsObject* a = ObjectOf(manifold->getBody0());
        const PhysicsObject* b = ObjectOf(manifold->getBody1());
        if (!a || !b) continue;
        const bool trigger = a->kind == ObjectKind::Trigger || b->kind == ObjectKind::Trigger;
        const float limit = trigger ? 0.0f : kContactOffset;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > limit) continue;
            Collider* ca = a->ColliderAt(point.m_index0);
            Collider* cb = b->ColliderAt(point.m_index1);
            if (!ca || !cb) continue;
            bool isNew = false;
            PairRecord& record = contacts.Add(ca, cb, trigger, isNew);
            if (trigger) continue;  // a trigger pair needs no points
            if (isNew) {
                // Velocity of a relative to b at the first point, before the step.
                auto velocityAt = [&](const PhysicsObject* o, const btVector3& at) {
                    if (o->kind != ObjectKind::Body || !o->rigidbody->node_) return btVector3(0, 0, 0);
                    const BodyNode& bn = *o->rigidbody->node_;
                    return bn.preLinear + bn.preAngular.cross(at - bn.preCom);
                };
                const btVector3 at = point.getPositionWorldOnB();
                const btVector3 rel = velocityAt(a, at) - velocityAt(b, at);
                // Stored for the pair's first party.
                record.relativeVelocity = FromBt(record.first.collider.Get() == ca ? rel : -rel);
            }
            ContactSample sample;
            sample.point = FromBt(point.getPositionWorldOnB());
            sample.normal = FromBt(point.m_normalWorldOnB);  // from b towards a
            sample.separation = float(point.getDistance());
            sample.impulse = float(point.getAppliedImpulse());
            contacts.AddSample(record, ca, sample);
        }
    }
    contacts.EndStep();
}

void WorldImpl::Step(double dt) {
    if (dt <= 0.0) return;
    if (std::abs(float(dt) - stepDt) > 1e-7f) {
        stepDt = float(dt);
        for (BodyNode* b : bodies) b->settingsDirty = true;
    }
    SyncTransforms();
    SyncHinges(dt);
    SolveWheels(dt);
    for (BodyNode* b : bodies) {
        btRigidBody* body = b->object.body();
        b->preLinear = body->getLinearVelocity();
        b->preAngular = body->getAngularVelocity();
        b->preCom = body->getCenterOfMassPosition();
    }
    world->stepSimulation(btScalar(dt), 1, btScalar(dt));
    for (BodyNode* b : bodies) {
        // Bullet has no angular speed cap of its own.
        btRigidBody* body = b->object.body();
        const float cap = b->rigidbody->maxAngularVelocity_;
        const btVector3 w = body->getAngularVelocity();
        if (cap > 0.0f && w.length2() > cap * cap) body->setAngularVelocity(w * (cap / w.length()));
    }
    WriteBack();
    GatherContacts();
    contacts.Deliver();
}

}  // namespace engine::physics_detail
