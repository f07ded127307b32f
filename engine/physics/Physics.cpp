// The static facade over the running engine's PhysicsWorld, and the world queries.

#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/LayerFilter.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Null when no physics world is current; the functions below then return a default or do nothing.
WorldImpl* World() {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world ? &world->impl() : nullptr;
}

// The caller's choice wins over the world's setting: Ignore matches neither test and gives false.
bool HitsTriggers(const WorldImpl& w, QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && w.settings.queriesHitTriggers);
}

// Bit n of the mask stands for layer n: mask 5 lets layers 0 and 2 through and stops layer 1,
// while -1 lets every layer through.
bool InMask(const Collider* c, int mask) { return (mask >> c->gameObject()->layer()) & 1; }

// Collects ray hits per collider, filtering each compound child by its own layer.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(int mask, bool triggers, bool all, const btVector3& from, const btVector3& to)
        : layerMask(mask), hitTriggers(triggers), collectAll(all), rayFrom(from), rayTo(to) {}

    // Takes the place of Bullet's own group test and runs before the exact ray test, so objects
    // rejected here cost little. A single collider can be judged by its layer at once; a compound
    // may mix layers and has to wait for addSingleResult.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsObject* o = ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!o) return false;
        if (o->kind == ObjectKind::Trigger && !hitTriggers) return false;
        if (o->single) return InMask(o->single->collider, layerMask);
        return true;  // compound children are checked one by one
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const PhysicsObject* o = ObjectOf(r.m_collisionObject);
        // For a compound, Bullet passes the child's index in the triangle field; without shape
        // info, -1 is passed on instead.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = o ? o->ColliderAt(index) : nullptr;
        // The returned fraction is how far along the ray Bullet keeps looking. Handing back the
        // old one means a filtered collider does not hide what lies behind it.
        if (!collider || !InMask(collider, layerMask)) return m_closestHitFraction;
        RaycastHit hit;
        hit.collider = collider;
        // When the object hit is not itself a body, such as a trigger, the collider is asked for
        // the body it moves with.
        hit.rigidbody = o->rigidbody && o->kind == ObjectKind::Body ? o->rigidbody : collider->attachedRigidbody();
        // Some shapes report the normal in the object's local space, so it is turned by the
        // object's rotation before use.
        btVector3 normal = normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.normal = FromBt(normal.normalized());
        hit.point = FromBt(rayFrom.lerp(rayTo, r.m_hitFraction));
        // The fraction runs from 0 to 1 over the whole ray: 0.25 on a 40 unit ray is a distance of
        // 10.
        hit.distance = float((rayTo - rayFrom).length() * r.m_hitFraction);
        if (collectAll) {
            hits.push_back(hit);
            // The fraction stays unshortened, so farther hits are still reported.
            return m_closestHitFraction;
        }
        if (hits.empty())
            hits.push_back(hit);
        else
            hits[0] = hit;
        // Shortening the ray makes Bullet pass over anything farther, so a later hit is a nearer
        // one and may overwrite `hits[0]`.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }

    int layerMask;
    bool hitTriggers;
    bool collectAll;
    btVector3 rayFrom, rayTo;
    std::vector<RaycastHit> hits;
};

std::vector<RaycastHit> Cast(const Vector3& origin, const Vector3& direction, float maxDistance, int mask,
                             QueryTriggerInteraction triggers, bool all) {
    WorldImpl* w = World();
    if (!w) return {};
    const Vector3 dir = direction.Normalized();
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (dir == Vector3::Zero() || !(maxDistance > 0.0f)) return {};
    w->Flush();
    // Bullet's rays need an end point; "unlimited" becomes a long finite ray.
    const float length = std::min(maxDistance, 1.0e5f);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCallback callback(mask, HitsTriggers(*w, triggers), all, from, to);
    w->world->rayTest(from, to, callback);
    // Bullet reports hits in the order it visits objects, not by distance, so collected hits need
    // sorting.
    std::sort(callback.hits.begin(), callback.hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // A member of a local is not moved on return by itself; without std::move the vector would be
    // copied.
    return std::move(callback.hits);
}

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(int mask, bool triggers) : layerMask(mask), hitTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsObject* o = ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!o) return false;
        // Layers are not tested here, because a compound's children can differ; addSingleResult
        // tests the collider found.
        return o->kind != ObjectKind::Trigger || hitTriggers;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        // The query sphere is one side; the other is the world's object.
        const bool sphereIsA = a->getCollisionObject() == query;
        const PhysicsObject* o = ObjectOf(sphereIsA ? b->getCollisionObject() : a->getCollisionObject());
        // A positive distance is a gap between the surfaces, so only touching or overlapping
        // points count.
        if (!o || cp.getDistance() > 0.0f) return 0;
        Collider* c = o->ColliderAt(sphereIsA ? indexB : indexA);
        // One collider can yield several contact points, so it is added only if not yet in the
        // list.
        if (c && InMask(c, layerMask) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
    int layerMask;
    bool hitTriggers;
    // Must be set before contactTest, since addSingleResult uses it to tell which side is the
    // probe.
    const btCollisionObject* query = nullptr;
    std::vector<Collider*> found;
};

}  // namespace

Vector3 Physics::gravity() {
    WorldImpl* w = World();
    return w ? w->settings.gravity : Vector3{0.0f, -9.81f, 0.0f};
}

void Physics::SetGravity(const Vector3& value) {
    WorldImpl* w = World();
    if (!w) return;
    w->settings.gravity = value;
    // The new value goes to the stored settings, to Bullet's world and, through the dirty flag, to
    // each body. Bodies are also woken, as sleeping ones would otherwise hang at rest under the
    // old gravity.
    w->world->setGravity(ToBt(value));
    for (BodyNode* b : w->bodies) {
        b->settingsDirty = true;
        b->object.body()->activate();
    }
}

int Physics::solverIterations() {
    WorldImpl* w = World();
    return w ? w->settings.solverIterations : 0;
}

void Physics::SetSolverIterations(int count) {
    WorldImpl* w = World();
    if (!w) return;
    // A refused count leaves both the stored setting and Bullet's solver as they were.
    if (count < 1) {
        Log::Error("Physics.solverIterations must be at least 1 (got {})", count);
        return;
    }
    w->settings.solverIterations = count;
    w->world->getSolverInfo().m_numIterations = count;
}

bool Physics::queriesHitTriggers() {
    WorldImpl* w = World();
    // Without a world this answers true, the documented default.
    return !w || w->settings.queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool value) {
    if (WorldImpl* w = World()) w->settings.queriesHitTriggers = value;
}

std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           int layerMask, QueryTriggerInteraction triggers) {
    auto hits = Cast(origin, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    return Cast(origin, direction, maxDistance, layerMask, triggers, true);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    WorldImpl* w = World();
    if (!w || !(radius > 0.0f)) return {};
    w->Flush();
    btSphereShape sphere(radius);
    // The probe is never added to the world; it and its sphere live on the stack just for this
    // test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback callback(layerMask, HitsTriggers(*w, triggers));
    callback.query = &probe;
    w->world->contactTest(&probe, callback);
    return std::move(callback.found);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (WorldImpl* w = World()) w->SetIgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    WorldImpl* w = World();
    // Without a world no pair counts as ignored, so the answer is false.
    return w && !w->LayersCollide(layerA, layerB);
}

void Physics::SyncTransforms() {
    if (WorldImpl* w = World()) w->SyncTransforms();
}

}  // namespace engine
