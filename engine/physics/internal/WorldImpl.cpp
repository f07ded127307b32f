// Registration of colliders, bodies, wheels and joints, and where each collider lives:
// in its body's compound, in a static region group, or as an object of its own.

#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/LayerFilter.h"

namespace engine::physics_detail {

namespace {

// Edge length of the cubic cells that split static boxes into regions. A coordinate of 40 falls in
// cell 2, and -0.5 falls in cell -1.
constexpr float kRegionSize = 16.0f;

// Removes in constant time by moving the last item into the gap, so list order is not kept. An
// item has a single listIndex, so it can be in only one of these lists at a time.
template <class T>
void SwapErase(std::vector<T*>& list, T* item) {
    const size_t index = item->listIndex;
    // An item that is not in this list, including one whose index is SIZE_MAX, is left alone.
    if (index >= list.size() || list[index] != item) return;
    list[index] = list.back();
    list[index]->listIndex = index;
    list.pop_back();
    // This has to come last: when the item is itself the list's last element, the index update
    // above writes to the item.
    item->listIndex = SIZE_MAX;
}

// The counterpart of SwapErase. The item must not be in another such list, because its listIndex
// is overwritten.
template <class T>
void Append(std::vector<T*>& list, T* item) {
    item->listIndex = list.size();
    list.push_back(item);
}

// `position` in the group's frame.
RegionKey RegionKeyOf(const GroupAnchor* anchor, const btVector3& position, int layer) {
    // Going through int16_t keeps negative cells distinct: cell -1 becomes 0xFFFF. It covers cells
    // -32768 to 32767, which is about 524,288 units either side of the frame's origin.
    auto cell = [](btScalar v) { return uint64_t(uint16_t(int16_t(std::floor(v / kRegionSize)))); };
    // Packs x, y, z and layer into 16 bits each, from the top down. Position (20, -3, 40) on layer
    // 5 gives cells 1, -1 and 2, so the key is 0x0001FFFF00020005. The anchor's serial keeps equal
    // cells of different groups apart, with 0 for no group.
    return {anchor ? anchor->serial : 0, (cell(position.x()) << 48) | (cell(position.y()) << 32) |
                                             (cell(position.z()) << 16) | uint64_t(layer & 0xFFFF)};
}

}  // namespace

// Turns the child index of a query hit into a collider. An object with a single collider ignores
// the index, which may then be a triangle number. In a compound, an index out of range, such as
// -1, falls back to the first child.
Collider* PhysicsObject::ColliderAt(int index) const {
    if (single) return single->collider;
    if (children.empty()) return nullptr;
    if (index < 0 || size_t(index) >= children.size()) return children.front()->collider;
    return children[size_t(index)]->collider;
}

// Null when there is no current engine or it has no physics subsystem, so callers must check.
WorldImpl* CurrentWorld() {
    if (!Engine::HasCurrent()) return nullptr;
    PhysicsWorld* world = Engine::Current().GetSubsystem<PhysicsWorld>();
    return world ? &world->impl() : nullptr;
}

// The nearest registered rigid body at or above the object. Registered bodies are few (the
// world's list), so each transform up the chain is compared with them instead of looking
// through every object's components.
Rigidbody* FindBody(const Component* component) {
    WorldImpl* world = CurrentWorld();
    return world ? world->BodyAbove(component) : nullptr;
}

// Scans the registered bodies for one on exactly this transform. A destroyed or inactive object
// has none, even while its body is still registered.
Rigidbody* WorldImpl::BodyOn(Transform* t) const {
    GameObject* object = t->gameObject();
    if (object->IsDestroyed() || !object->activeInHierarchy()) return nullptr;
    Rigidbody* found = nullptr;
    for (const BodyNode* node : bodies) {
        Rigidbody* body = node->rigidbody;
        if (body->transform() != t || body->IsDestroyed()) continue;
        // The object's first body, as its component list orders them.
        if (!found || object->IndexOfComponent(body) < object->IndexOfComponent(found)) found = body;
    }
    return found;
}

// Starts at the component's own transform and goes up, so a body on the same object wins over one
// on a parent.
Rigidbody* WorldImpl::BodyAbove(const Component* component) const {
    if (bodies.empty()) return nullptr;
    for (Transform* t = component->transform(); t; t = t->parent())
        if (Rigidbody* found = BodyOn(t)) return found;
    return nullptr;
}

// Gives the same answer as the plain lookup, but remembers the parent's result. The object's own
// transform is checked on each call, since siblings can differ there. For 100 colliders under one
// parent, the chain above is walked once. The memo must not outlive a change to the bodies or the
// hierarchy.
Rigidbody* WorldImpl::BodyAbove(const Component* component, ParentBody& memo) const {
    if (bodies.empty()) return nullptr;
    Transform* t = component->transform();
    if (Rigidbody* own = BodyOn(t)) return own;
    Transform* parent = t->parent();
    // The known flag tells an unfilled memo from one that holds a null parent or a null body.
    if (!memo.known || memo.parent != parent) memo = {parent, parent ? BodyAbove(parent) : nullptr, true};
    return memo.body;
}

WorldImpl::WorldImpl(const PhysicsSettings& s) : settings(s) {
    // Bullet's default pools hold 4,096 contact manifolds and as many pair algorithms (3.6 MB,
    // every page written at start); a game keeps a few dozen at once (at most 21 and 34 in a
    // whole bot game), and past its pool Bullet allocates each one as it comes.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    // The order matters: the dispatcher takes the configuration, and the world takes all four
    // parts as raw pointers, so they have to outlive it.
    configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    filter = std::make_unique<LayerFilter>(*this);
    // Objects are inserted with group and mask -1, so Bullet's own bit test would reject nothing.
    // This callback takes its place in deciding which pairs may form.
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    // Static objects' bounds are refreshed only when they move (see SyncStatic).
    world->setForceUpdateAllAabbs(false);
    world->setGravity(ToBt(settings.gravity));
    // Keeps at least one solver iteration if the setting is zero or negative.
    world->getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
}

WorldImpl::~WorldImpl() {
    // Components outlive the world only when the world goes first; cut their links.
    for (HingeState* h : hinges) {
        // The world holds a plain pointer to the constraint, so it has to let go before the state
        // that owns the constraint is deleted.
        if (h->constraint) world->removeConstraint(h->constraint.get());
        h->joint->state_ = nullptr;
        delete h;
    }
    for (WheelState* w : wheels) {
        w->wheel->state_ = nullptr;
        delete w;
    }
    // Works on a copy, because removing a collider edits the pending, static and body lists.
    // Colliders of a body, its triggers included, are not in the statics list and are gathered
    // from the bodies.
    std::vector<ColliderNode*> nodes = pending;
    nodes.insert(nodes.end(), statics.begin(), statics.end());
    for (BodyNode* b : bodies) {
        nodes.insert(nodes.end(), b->object.children.begin(), b->object.children.end());
        nodes.insert(nodes.end(), b->triggers.begin(), b->triggers.end());
    }
    // Colliders go before bodies. Otherwise RemoveBody would detach them and queue them as pending
    // again in a world that is going away.
    for (ColliderNode* n : nodes) RemoveCollider(n->collider, false);
    while (!bodies.empty()) RemoveBody(bodies.back()->rigidbody);
    regions.clear();
    for (auto& [id, anchor] : anchors)
        if (anchor->alive()) anchor->transform->RemoveListener(anchor.get());
    anchors.clear();
}

// ---- colliders ----

void WorldImpl::AddCollider(Collider* collider) {
    if (collider->node_ || !collider->HasShape()) return;
    auto* node = new ColliderNode;
    node->world = this;
    node->collider = collider;
    collider->node_ = node;
    node->pending = true;
    Append(pending, node);
}

// A pending node has nothing in Bullet yet, so leaving the list is enough. A placed one is first
// unhooked by Detach. The node is deleted here and must not be used afterwards.
void WorldImpl::RemoveCollider(Collider* collider, bool endContacts) {
    ColliderNode* node = collider->node_;
    if (!node) return;
    if (node->pending) {
        SwapErase(pending, node);
    } else {
        Detach(node);
    }
    if (endContacts) contacts.ColliderRemoved(collider);
    collider->node_ = nullptr;
    delete node;
}

// Applies a change to the collider's shape or role by sending it through Place again. A collider
// without a node is added if it is active, and one that has lost its shape is removed.
void WorldImpl::RebuildCollider(Collider* collider) {
    ColliderNode* node = collider->node_;
    if (!node) {
        if (collider->IsActiveAndEnabled()) AddCollider(collider);
        return;
    }
    if (!collider->HasShape()) {
        RemoveCollider(collider, true);
        return;
    }
    // A waiting collider has built nothing yet, so Place will read its current values anyway.
    if (node->pending) return;
    Detach(node);
    node->pending = true;
    Append(pending, node);
}

// Builds the shape and records the scale it was built with. The node owns the result unless
// sharedShape is set; Detach relies on that flag when it frees shapes.
btCollisionShape* WorldImpl::MakeShape(ColliderNode* node, const Rigidbody* body) {
    Collider* c = node->collider;
    node->scale = c->transform()->lossyScale();
    node->sharedShape = false;
    if (c->IsGroupableBox() && !c->isTrigger() && !body) {
        // Identical static boxes share one shape, found by the scaled size it is made from.
        const Vector3 scaled = static_cast<const BoxCollider*>(c)->size() * node->scale;
        // Absolute values let mirrored boxes share a shape: size (1, 2, 1) at scale (-2, 1, 1) is
        // stored under (2, 2, 1).
        auto& slot = boxShapes[{std::abs(scaled.x), std::abs(scaled.y), std::abs(scaled.z)}];
        // Only the first box of a given size creates a shape. The map owns it from then on, so it
        // stays when that box is detached.
        if (!slot) slot.reset(static_cast<btBoxShape*>(c->CreateShape(node->scale)));
        node->sharedShape = true;
        return slot.get();
    }
    return c->CreateShape(node->scale);
}

// Chooses where a waiting collider lives. The node must already be out of the pending list, as its
// index is simply reset here.
void WorldImpl::Place(ColliderNode* node, ParentBody& memo) {
    node->pending = false;
    node->listIndex = SIZE_MAX;
    Collider* c = node->collider;
    Rigidbody* body = BodyAbove(c, memo);
    node->shape = MakeShape(node, body);
    // The node stays linked to its collider but has no owner or shape, and ColliderBounds then
    // reports an empty box.
    if (!node->shape) {
        Log::Error("Physics: collider {} on '{}' has no usable shape; it is left out", c->TypeName(), c->name());
        return;
    }
    // Triggers are tested before bodies: they need an object of their own without contact
    // response, so they cannot join a body's compound.
    if (c->isTrigger()) {
        AddStaticObject(node, true, body);
    } else if (body) {
        AddToBody(node, *body->node_);
    } else if (c->IsGroupableBox()) {
        AddToRegion(node);
    } else {
        AddStaticObject(node, false, nullptr);
    }
}

// Does nothing if the object is already in the world. Its flags and transform should be set
// beforehand, because Bullet computes the broadphase bounds as it adds the object.
void WorldImpl::InsertObject(PhysicsObject& object) {
    if (object.inWorld) return;
    // Lets code that gets a Bullet object, such as from a query, find its way back to the
    // PhysicsObject.
    object.object->setUserPointer(&object);
    if (object.kind == ObjectKind::Body)
        world->addRigidBody(object.body(), -1, -1);
    else
        world->addCollisionObject(object.object.get(), -1, -1);
    object.inWorld = true;
}

// Takes the object out of the world without freeing it, so it can be inserted again.
// PushBodySettings does this when a body changes kind.
void WorldImpl::EraseObject(PhysicsObject& object) {
    if (!object.inWorld) return;
    if (object.kind == ObjectKind::Body)
        world->removeRigidBody(object.body());
    else
        world->removeCollisionObject(object.object.get());
    object.inWorld = false;
}

// A static collider or a trigger as a Bullet object of its own.
void WorldImpl::AddStaticObject(ColliderNode* node, bool trigger, Rigidbody* rigidbody) {
    Collider* c = node->collider;
    // Owned through node->owner and deleted by Detach.
    auto* own = new PhysicsObject;
    own->kind = trigger ? ObjectKind::Trigger : ObjectKind::StaticSingle;
    own->single = node;
    own->rigidbody = rigidbody;
    own->layer = c->gameObject()->layer();
    own->object = std::make_unique<btCollisionObject>();
    own->object->setCollisionShape(node->shape);
    int flags = 0;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    Vector3 position;
    Quaternion rotation;
    ShapeWorldPose(c, position, rotation);
    if (rigidbody) {
        // Moves with its body: remember the placement relative to the body's object.
        BodyNode& body = *rigidbody->node_;
        const Transform* bt = rigidbody->transform();
        const Quaternion inv = bt->rotation().Inverse();
        // Measured from the body's transform, not its centre of mass, unlike the local pose of a
        // compound child. With the body unrotated at (10, 0, 0), a trigger at (12, 1, 0) gets (2,
        // 1, 0).
        node->localPosInBody = inv * (position - bt->position());
        node->localRotInBody = (inv * rotation).Normalized();
        node->local = MakeTransform(node->localPosInBody, node->localRotInBody);
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        own->object->setActivationState(DISABLE_DEACTIVATION);
        body.triggers.push_back(node);
        // Built on the body's pose in Bullet, so that the trigger lines up with the simulated
        // body.
        own->object->setWorldTransform(BodyObjectTransform(body) * node->local);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        own->object->setWorldTransform(MakeTransform(position, rotation));
        own->object->setActivationState(ISLAND_SLEEPING);
        MakeStatic(node);
    }
    own->object->setCollisionFlags(flags);
    node->owner = own;
    node->childIndex = -1;
    InsertObject(*own);
}

// Merges static boxes that share a group, cell and layer into one compound object, so the
// broadphase sees one entry instead of many.
void WorldImpl::AddToRegion(ColliderNode* node) {
    Collider* c = node->collider;
    Transform* parent = c->transform()->parent();
    GroupAnchor* anchor = parent ? AnchorFor(parent) : nullptr;
    // With an anchor the box's pose is kept in the group's frame and the region object carries the
    // group's pose. Without one, the world pose is used directly.
    if (anchor) {
        node->local = PoseInGroup(c, *anchor);
    } else {
        Vector3 position;
        Quaternion rotation;
        ShapeWorldPose(c, position, rotation);
        node->local = MakeTransform(position, rotation);
    }
    const int layer = c->gameObject()->layer();
    // Only the box's origin picks the cell, so a large box may reach well beyond its region's
    // cell.
    const RegionKey key = RegionKeyOf(anchor, node->local.getOrigin(), layer);
    auto& slot = regions[key];
    if (!slot) {
        slot = std::make_unique<PhysicsObject>();
        slot->kind = ObjectKind::StaticRegion;
        slot->layer = layer;
        slot->anchor = anchor;
        slot->compound = std::make_unique<btCompoundShape>(true, 64);
        slot->object = std::make_unique<btCollisionObject>();
        slot->object->setCollisionShape(slot->compound.get());
        slot->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        slot->object->setActivationState(ISLAND_SLEEPING);
        if (anchor) {
            slot->object->setWorldTransform(GroupPose(*anchor));
            anchor->regions.push_back(slot.get());
        }
        InsertObject(*slot);
    }
    PhysicsObject* region = slot.get();
    node->owner = region;
    node->regionKey = key;
    // Taken before the child is added. The compound and the children list grow together, so one
    // index serves both.
    node->childIndex = int(region->children.size());
    region->compound->addChildShape(node->local, node->shape);
    region->children.push_back(node);
    // The flag puts a region on the dirty list once, however many boxes join it before the next
    // JoinPending.
    if (!region->aabbDirty) {
        region->aabbDirty = true;
        dirtyRegions.push_back(region);
    }
    MakeStatic(node);
}

// Starts watching the transform for moves. hasChanged is cleared first so that only later changes
// count, and the transform is remembered so that Detach unregisters from the same one.
void WorldImpl::MakeStatic(ColliderNode* node) {
    node->isStatic = true;
    Append(statics, node);
    Transform* t = node->collider->transform();
    t->hasChanged = false;
    node->watched = t;
    t->AddListener(node);
}

void WorldImpl::AddToBody(ColliderNode* node, BodyNode& body) {
    node->owner = &body.object;
    node->childIndex = int(body.object.children.size());
    body.object.children.push_back(node);
    // The identity pose is only a placeholder; the forced refresh below sets the real one. Forcing
    // matters because Detach keeps the old local pose, and a collider rejoining at the same spot
    // would otherwise look unchanged.
    body.object.compound->addChildShape(btTransform::getIdentity(), node->shape);
    RefreshChildPlacement(body, node, true);
    body.massDirty = true;
}

// Recomputes a collider's pose relative to its body and updates the compound only if it differs,
// unless forced.
void WorldImpl::RefreshChildPlacement(BodyNode& body, ColliderNode* node, bool force) {
    Vector3 position;
    Quaternion rotation;
    ShapeWorldPose(node->collider, position, rotation);
    const Transform* bt = body.rigidbody->transform();
    const Quaternion inv = bt->rotation().Inverse();
    const Vector3 localPos = inv * (position - bt->position());
    const Quaternion localRot = (inv * rotation).Normalized();
    if (!force && node->localPosInBody == localPos && node->localRotInBody == localRot) return;
    node->localPosInBody = localPos;
    node->localRotInBody = localRot;
    // The compound's origin is the centre of mass, so that offset is subtracted. A child at x = 2
    // with the centre at x = 0.5 is placed at x = 1.5.
    node->local = MakeTransform(localPos - body.comLocal, localRot);
    body.object.compound->updateChildTransform(node->childIndex, node->local, true);
    // A derived centre of mass depends on where the colliders are, so moving one calls for a new
    // calculation.
    if (!body.rigidbody->customCenterOfMass_) body.massDirty = true;
}

// Undoes Place and leaves the node alive, without owner or shape and in no list. The caller then
// deletes it or queues it again.
void WorldImpl::Detach(ColliderNode* node) {
    PhysicsObject* owner = node->owner;
    if (node->isStatic) SwapErase(statics, node);
    node->isStatic = false;
    if (node->watched) node->watched->RemoveListener(node);
    node->watched = nullptr;
    // The slot is cleared rather than erased, so the indices that other nodes hold into this list
    // stay valid.
    if (node->changedIndex != SIZE_MAX) changedStatics[node->changedIndex] = nullptr;
    node->changedIndex = SIZE_MAX;
    if (owner) {
        if (owner->kind == ObjectKind::Body || owner->kind == ObjectKind::StaticRegion) {
            const int index = node->childIndex;
            owner->compound->removeChildShapeByIndex(index);
            // Bullet moved the last child into the freed slot; mirror that.
            owner->children[size_t(index)] = owner->children.back();
            owner->children[size_t(index)]->childIndex = index;
            owner->children.pop_back();
            if (owner->kind == ObjectKind::Body) {
                // RemoveBody clears this link before it detaches the members, and a body on its
                // way out needs no new mass.
                if (owner->rigidbody->node_) owner->rigidbody->node_->massDirty = true;
            } else if (owner->children.empty()) {
                DropRegion(owner, node->regionKey);
            } else if (!owner->aabbDirty) {
                owner->aabbDirty = true;
                dirtyRegions.push_back(owner);
            }
        } else {
            if (owner->rigidbody && owner->rigidbody->node_) std::erase(owner->rigidbody->node_->triggers, node);
            EraseObject(*owner);
            delete owner;
        }
    }
    node->owner = nullptr;
    node->childIndex = -1;
    // Freed only after the compound or object that used it has let go. Shared box shapes belong to
    // the boxShapes map.
    if (node->shape && !node->sharedShape) delete node->shape;
    node->shape = nullptr;
}

// ---- bodies ----

void WorldImpl::AddBody(Rigidbody* rigidbody) {
    if (rigidbody->node_) return;
    auto* node = new BodyNode;
    node->rigidbody = rigidbody;
    rigidbody->node_ = node;
    PhysicsObject& object = node->object;
    object.kind = ObjectKind::Body;
    object.rigidbody = rigidbody;
    object.layer = rigidbody->gameObject()->layer();
    object.compound = std::make_unique<btCompoundShape>(true, 4);
    btRigidBody::btRigidBodyConstructionInfo info(rigidbody->mass_, nullptr, object.compound.get());
    object.object = std::make_unique<btRigidBody>(info);
    // Set before the body is placed, because its Bullet pose is that of the centre of mass.
    node->comLocal = rigidbody->customCenterOfMass_ ? rigidbody->centerOfMass_ : Vector3::Zero();
    PlaceBodyFromTransform(*node);
    // The body has to be in this list before the loop below, since BodyAbove finds only registered
    // bodies.
    Append(bodies, node);
    // Runs before insertion, so the body enters the world with its final flags. It also leaves
    // massDirty set, and the next Flush works out the mass.
    PushBodySettings(*node);
    InsertObject(object);

    // Colliders below that now belong to this body move into it.
    for (Collider* c : rigidbody->GetComponentsInChildren<Collider>(false)) {
        ColliderNode* cn = c->node_;
        // Skips colliders that have a nearer body between them and this one. Pending ones will
        // find this body by themselves in Place.
        if (!cn || cn->pending || BodyAbove(c) != rigidbody) continue;
        if (cn->owner && cn->owner->rigidbody == rigidbody) continue;
        Detach(cn);
        cn->pending = true;
        Append(pending, cn);
    }
}

void WorldImpl::RemoveBody(Rigidbody* rigidbody) {
    BodyNode* node = rigidbody->node_;
    if (!node) return;
    for (HingeState* h : hinges) {
        if (h->bodyA == rigidbody || h->bodyB == rigidbody) {
            // Bullet's constraint refers to the rigid body, so it has to go before the body does.
            // The hinge itself stays registered and is marked dirty.
            if (h->constraint) world->removeConstraint(h->constraint.get());
            h->constraint.reset();
            h->dirty = true;
        }
    }
    // Its colliders go back to waiting; they find their new home at the next flush.
    std::vector<ColliderNode*> members = node->object.children;
    members.insert(members.end(), node->triggers.begin(), node->triggers.end());
    EraseObject(node->object);
    // Cleared before the loop so that Detach leaves this node's mass flag and trigger list alone.
    // The node itself must live until the loop ends, as it holds the object that owns the members.
    rigidbody->node_ = nullptr;
    for (ColliderNode* cn : members) {
        Detach(cn);
        cn->pending = true;
        Append(pending, cn);
    }
    SwapErase(bodies, node);
    delete node;
}

// Converts Bullet's pose, which sits at the centre of mass, back to the pose of the game object.
// An unrotated body at (5, 1, 0) with its centre at (0, 1, 0) gives (5, 0, 0).
btTransform WorldImpl::BodyObjectTransform(const BodyNode& node) const {
    const btTransform& t = node.object.object->getWorldTransform();
    return t * btTransform(btQuaternion::getIdentity(), ToBt(-node.comLocal));
}

// The reverse of BodyObjectTransform: moves the Bullet body to where the transform is.
void WorldImpl::PlaceBodyFromTransform(BodyNode& node) {
    const Transform* t = node.rigidbody->transform();
    const btTransform pose =
        MakeTransform(t->position(), t->rotation()) * btTransform(btQuaternion::getIdentity(), ToBt(node.comLocal));
    btRigidBody* body = node.object.body();
    body->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation pose and
    // its new pose. Setting both would make the move look like standing still.
    if (!node.rigidbody->isKinematic_) body->setInterpolationWorldTransform(pose);
}

void WorldImpl::PushBodySettings(BodyNode& node) {
    Rigidbody* rb = node.rigidbody;
    PhysicsObject& object = node.object;
    btRigidBody* body = object.body();
    const bool wasInWorld = object.inWorld;
    // The two flags are opposites, so equal values mean that the body has switched between dynamic
    // and kinematic. It is then taken out and inserted again under its new kind.
    const bool kinematicChanged = object.dynamic == rb->isKinematic_;
    if (kinematicChanged && wasInWorld) EraseObject(object);

    object.dynamic = !rb->isKinematic_;
    int flags =
        body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb->isKinematic_) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setActivationState(DISABLE_DEACTIVATION);
    } else if (body->getActivationState() == DISABLE_DEACTIVATION) {
        // setActivationState has no effect on a body in DISABLE_DEACTIVATION, so a body that stops
        // being kinematic has to be forced back.
        body->forceActivationState(ACTIVE_TAG);
    }
    body->setCollisionFlags(flags);

    body->setFlags(rb->useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
    const btVector3 gravity = rb->useGravity_ ? ToBt(settings.gravity) : btVector3(0, 0, 0);
    // Drag removes drag * dt of the velocity each step; Bullet damps by (1 - d)^dt.
    const auto damping = [&](float drag) {
        // With drag 2 and a step of 0.02, keep is 0.96 and the damping is 1 - 0.96^50, about 0.87;
        // Bullet's power of 0.02 then gives 0.96 again. Drag too large for the step clamps keep to
        // 0, which is full damping.
        const double keep = std::clamp(1.0 - double(drag) * stepDt, 0.0, 1.0);
        return float(std::clamp(1.0 - std::pow(keep, 1.0 / stepDt), 0.0, 1.0));
    };
    body->setDamping(damping(rb->drag_), damping(rb->angularDrag_));
    const int c = rb->constraints_;
    // A factor of 0 stops forces and impulses from changing the velocity along a frozen axis.
    body->setLinearFactor(
        btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
    body->setAngularFactor(
        btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
    body->setSleepingThresholds(rb->sleepThreshold_, rb->sleepThreshold_);
    node.comLocal = rb->customCenterOfMass_ ? rb->centerOfMass_ : node.comLocal;
    node.massDirty = true;
    node.settingsDirty = false;
    if (kinematicChanged && wasInWorld) InsertObject(object);
    body->setGravity(gravity);  // after insertion: adding a body sets the world's gravity
}

// Recomputes the centre of mass, shifts the compound's children to suit, then sets mass and
// inertia. It needs the children's localPosInBody to be current.
void WorldImpl::UpdateMassProperties(BodyNode& node) {
    node.massDirty = false;
    Rigidbody* rb = node.rigidbody;
    PhysicsObject& object = node.object;
    btRigidBody* body = object.body();
    // Read before comLocal changes below, since the conversion depends on it.
    const btTransform objectPose = BodyObjectTransform(node);

    Vector3 com = rb->centerOfMass_;
    if (!rb->customCenterOfMass_) {
        com = Vector3::Zero();
        float total = 0.0f;
        for (ColliderNode* cn : object.children) {
            // The mean is weighted by volume: volumes 1 at x = 0 and 3 at x = 4 put the centre at
            // x = 3. The small minimum lets colliders without volume still count and keeps the
            // total above zero.
            const float v = std::max(cn->collider->Volume(cn->scale), 1e-6f);
            com += cn->localPosInBody * v;
            total += v;
        }
        if (total > 0.0f) com /= total;
        rb->centerOfMass_ = com;
    }
    node.comLocal = com;
    for (ColliderNode* cn : object.children) {
        cn->local = MakeTransform(cn->localPosInBody - com, cn->localRotInBody);
        // Passing false puts off the compound's bounds, which are recalculated once after the
        // loop.
        object.compound->updateChildTransform(cn->childIndex, cn->local, false);
    }
    object.compound->recalculateLocalAabb();

    // Keep the object where it is while its centre of mass moves.
    const btTransform pose = objectPose * btTransform(btQuaternion::getIdentity(), ToBt(com));
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    // Triggers are placed from the object's pose, because their local pose does not include the
    // centre of mass.
    for (ColliderNode* t : node.triggers) t->owner->object->setWorldTransform(objectPose * t->local);

    if (rb->isKinematic_) {
        body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        // A tiny minimum keeps a dynamic body's mass above zero, which Bullet would treat as
        // immovable.
        const float mass = std::max(rb->mass_, 1e-7f);
        // Used when the body has no colliders; zero inertia would stop it from turning at all.
        btVector3 inertia(mass * 0.4f, mass * 0.4f, mass * 0.4f);
        if (!object.children.empty()) object.compound->calculateLocalInertia(mass, inertia);
        body->setMassProps(mass, inertia);
    }
    // Setting a mass of zero makes Bullet mark the body static, so a kinematic body needs that
    // flag cleared again.
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
    body->setCollisionFlags(flags);
    body->updateInertiaTensor();
    if (object.inWorld) world->updateSingleAabb(body);
}

// ---- wheels and hinges ----

void WorldImpl::AddWheel(WheelCollider* wheel) {
    if (wheel->state_) return;
    auto* state = new WheelState;
    state->wheel = wheel;
    wheel->state_ = state;
    Append(wheels, state);
}

void WorldImpl::RemoveWheel(WheelCollider* wheel) {
    WheelState* state = wheel->state_;
    if (!state) return;
    SwapErase(wheels, state);
    wheel->state_ = nullptr;
    delete state;
}

// Registers the joint only; no constraint is created here.
void WorldImpl::AddHinge(HingeJoint* joint) {
    if (joint->state_) return;
    auto* state = new HingeState;
    state->joint = joint;
    joint->state_ = state;
    Append(hinges, state);
}

void WorldImpl::RemoveHinge(HingeJoint* joint) {
    HingeState* state = joint->state_;
    if (!state) return;
    if (state->constraint) world->removeConstraint(state->constraint.get());
    SwapErase(hinges, state);
    joint->state_ = nullptr;
    delete state;
}

// ---- flush and bounds ----

void WorldImpl::JoinPending() {
    while (!pending.empty()) {
        std::vector<ColliderNode*> batch;
        // Swapping the list out first means that placing can safely reset each node's index, and
        // anything queued meanwhile is handled in the next round.
        batch.swap(pending);
        // Placing colliders adds no bodies and moves nothing, so siblings share one lookup.
        ParentBody memo;
        for (ColliderNode* node : batch) Place(node, memo);
    }
    for (PhysicsObject* region : dirtyRegions) {
        region->compound->recalculateLocalAabb();
        region->aabbDirty = false;
        // Needed because the world does not refresh the bounds of static objects by itself.
        world->updateSingleAabb(region->object.get());
    }
    dirtyRegions.clear();
}

// The order matters: joining colliders and pushing settings both mark the mass dirty, so the mass
// update comes after them and covers both.
void WorldImpl::Flush() {
    JoinPending();
    for (BodyNode* b : bodies) {
        if (b->settingsDirty) PushBodySettings(*b);
        if (b->massDirty) UpdateMassProperties(*b);
    }
    if (refilter) ApplyRefilter();
}

void WorldImpl::ApplyRefilter() {
    refilter = false;
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    // Renewing each object's broadphase proxy drops its existing pairs, so they are tested again
    // under the new layer rules.
    for (int i = 0; i < objects.size(); ++i) world->refreshBroadphaseProxy(objects[i]);
}

void WorldImpl::SetIgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= 32 || b >= 32) {
        Log::Error("Physics.IgnoreLayerCollision: layers {} and {} must be in 0..31", a, b);
        return;
    }
    // Each layer has a 32-bit row with one bit per other layer, and both rows are kept in step.
    // Ignoring 3 and 5 clears bit 5 of row 3 and bit 3 of row 5.
    auto set = [&](int x, int y) {
        if (ignore)
            settings.collides[size_t(x)] &= ~(1u << y);
        else
            settings.collides[size_t(x)] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    // The costly refresh waits for the next Flush, so several changes in a row share one pass.
    refilter = true;
}

Bounds WorldImpl::ColliderBounds(const Collider* collider) {
    ColliderNode* node = collider->node_;
    // A pending collider has no shape yet, so asking for its bounds brings the whole world up to
    // date first.
    if (node && node->pending) Flush();
    // Covers colliders that are not registered or could not be placed: they get an empty box at
    // their position.
    if (!node || !node->owner || !node->shape) return Bounds(collider->transform()->position(), Vector3::Zero());
    btTransform t;
    // A single collider's object already has the collider's full pose. In a compound, the object's
    // pose has to be combined with the child's local pose.
    if (node->owner->single)
        t = node->owner->object->getWorldTransform();
    else
        t = node->owner->object->getWorldTransform() * node->local;
    btVector3 mn, mx;
    node->shape->getAabb(t, mn, mx);
    return Bounds::FromMinMax(FromBt(mn), FromBt(mx));
}

}  // namespace engine::physics_detail
