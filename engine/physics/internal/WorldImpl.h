#pragma once
// The physics world's internals: the Bullet world and the records that tie Bullet
// objects to colliders, bodies, wheels and joints.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/math/Bounds.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/internal/Contacts.h"
#include "engine/physics/internal/WheelSweeps.h"

namespace engine::physics_detail {

struct ColliderNode;
struct GroupAnchor;

enum class ObjectKind { Body, StaticSingle, StaticRegion, Trigger };

// One Bullet collision object and what it stands for. Stored in the object's user pointer.
struct PhysicsObject {
    ObjectKind kind = ObjectKind::StaticSingle;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Body
    std::unique_ptr<btCompoundShape> compound;  // Body and StaticRegion
    std::vector<ColliderNode*> children;        // compound child index -> collider
    ColliderNode* single = nullptr;             // StaticSingle and Trigger
    Rigidbody* rigidbody = nullptr;             // Body, and a Trigger that moves with a body
    GroupAnchor* anchor = nullptr;              // StaticRegion: the transform it moves with, or none
    bool dynamic = false;                       // a non-kinematic Body
    int layer = 0;
    bool inWorld = false;
    bool aabbDirty = false;

    // The collider of a contact or query result (`index` is the compound child index).
    Collider* ColliderAt(int index) const;
    btRigidBody* body() const { return static_cast<btRigidBody*>(object.get()); }
};

struct WorldImpl;

// A static group: its anchor's serial (0 = world), its 16 m cell in the anchor's frame, layer.
struct RegionKey {
    uint64_t anchor = 0;
    uint64_t cell = 0;
    // NOLINTNEXTLINE(modernize-use-nullptr): the literal 0 it sees is inside the defaulted comparison.
    auto operator<=>(const RegionKey&) const = default;
};

struct ColliderNode final : TransformListener {
    virtual ~ColliderNode() = default;

    // A static node listens to its transform: a move or a layer change queues it for the
    // next sync (WorldImpl::changedStatics). A node of an anchored group that moved only
    // with its group's anchor is left alone: the anchor moves the whole group.
    void OnTransformChanged(Transform& transform, const Transform& mover) override;
    void OnLayerChanged(Transform&) override;

    WorldImpl* world = nullptr;
    Collider* collider = nullptr;
    PhysicsObject* owner = nullptr;  // null while waiting to join
    int childIndex = -1;             // in owner's compound
    btCollisionShape* shape = nullptr;
    bool sharedShape = false;  // from the box cache, not owned
    Vector3 scale = Vector3::One();
    btTransform local = btTransform::getIdentity();  // in the owner's frame (compound child / trigger offset)
    Vector3 localPosInBody;                          // child placement relative to the body object
    Quaternion localRotInBody;
    size_t listIndex = SIZE_MAX;  // in WorldImpl::statics when static, pending list otherwise
    bool pending = false;
    bool isStatic = false;
    RegionKey regionKey;
    Transform* watched = nullptr;    // the transform listened to while static
    size_t changedIndex = SIZE_MAX;  // in WorldImpl::changedStatics while queued
};

// Static box groups are kept in the frame of the colliders' parent transform, their anchor:
// when it (or anything above it) moves, only the groups' poses change, not their thousands
// of children. Groups of colliders without a parent are in world space.
struct GroupAnchor final : TransformListener {
    virtual ~GroupAnchor() = default;

    void OnTransformChanged(Transform& transform, const Transform& mover) override;
    void OnLayerChanged(Transform&) override {}  // layers belong to the colliders

    // Whether `transform` still lives (it may go before the colliders that left it).
    bool alive() const { return handle.Get() == transform; }

    WorldImpl* world = nullptr;
    Transform* transform = nullptr;
    Ref<Transform> handle;
    uint64_t id = 0;      // the transform's InstanceId, its key in WorldImpl::anchors
    uint64_t serial = 0;  // in region keys, so that keys never depend on addresses
    Vector3 scale = Vector3::One();
    std::vector<PhysicsObject*> regions;
    size_t changedIndex = SIZE_MAX;  // in WorldImpl::changedAnchors while queued
};

struct BodyNode {
    Rigidbody* rigidbody = nullptr;
    PhysicsObject object;
    std::vector<ColliderNode*> triggers;  // trigger colliders moving with this body
    Vector3 comLocal = Vector3::Zero();   // centre of mass in the object's (unscaled) frame
    bool massDirty = true;
    bool settingsDirty = true;
    bool pendingMove = false;
    Vector3 movePosition;
    Quaternion moveRotation;
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    // Velocity before the step, for the relative velocity of new contacts.
    btVector3 preLinear{0, 0, 0};
    btVector3 preAngular{0, 0, 0};
    btVector3 preCom{0, 0, 0};
    size_t listIndex = SIZE_MAX;
};

struct WheelState {
    WheelCollider* wheel = nullptr;
    float spin = 0.0f;       // radians per second
    float spinAngle = 0.0f;  // degrees
    float compression = 0.0f;
    bool grounded = false;
    WheelHit hit;
    float sprungMass = 0.0f;
    float lastBrake = 0.0f;
    size_t listIndex = SIZE_MAX;
};

struct HingeState {
    HingeJoint* joint = nullptr;
    std::unique_ptr<btHingeConstraint> constraint;
    Rigidbody* bodyA = nullptr;
    Rigidbody* bodyB = nullptr;
    float sign = 1.0f;  // our angle = sign * Bullet's hinge angle
    bool dirty = true;
    size_t listIndex = SIZE_MAX;
};

class LayerFilter;

struct WorldImpl {
    explicit WorldImpl(const PhysicsSettings& settings);
    ~WorldImpl();

    // Registration (called by the components).
    void AddCollider(Collider* collider);
    void RemoveCollider(Collider* collider, bool endContacts);
    void RebuildCollider(Collider* collider);
    void AddBody(Rigidbody* body);
    void RemoveBody(Rigidbody* body);
    void AddWheel(WheelCollider* wheel);
    void RemoveWheel(WheelCollider* wheel);
    void AddHinge(HingeJoint* joint);
    void RemoveHinge(HingeJoint* joint);

    // Joins pending colliders and refreshes bounds; run before steps and queries.
    void Flush();
    // The colliders part of Flush, also run at the end of every frame: a level's thousands
    // of colliders join in the frame that made them, not in the first step of its arrival.
    void JoinPending();
    void SyncTransforms();
    void QueueChangedStatic(ColliderNode* node);
    void QueueChangedAnchor(GroupAnchor* anchor);
    void Step(double dt);

    Bounds ColliderBounds(const Collider* collider);
    void SetIgnoreLayerCollision(int a, int b, bool ignore);
    bool LayersCollide(int a, int b) const {
        return a < 0 || b < 0 || a >= 32 || b >= 32 || (settings.collides[size_t(a)] >> b) & 1u;
    }

    // The nearest registered rigid body at or above the component's object, or null.
    Rigidbody* BodyAbove(const Component* component) const;
    // The same, remembering the answer for the object's parent while bodies and the
    // hierarchy stay as they are (thousands of sibling colliders joining at once).
    struct ParentBody {
        const Transform* parent = nullptr;
        Rigidbody* body = nullptr;
        bool known = false;
    };
    Rigidbody* BodyAbove(const Component* component, ParentBody& memo) const;
    // The first registered body on this very object (when it is active), or null.
    Rigidbody* BodyOn(Transform* t) const;

    // Body helpers.
    void PushBodySettings(BodyNode& node);
    void UpdateMassProperties(BodyNode& node);
    void PlaceBodyFromTransform(BodyNode& node);
    btTransform BodyObjectTransform(const BodyNode& node) const;  // the object's pose from Bullet's

    PhysicsSettings settings;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<LayerFilter> filter;

    std::vector<ColliderNode*> pending;
    std::vector<ColliderNode*> statics;  // static singles, static triggers and region children
    // Statics whose transform moved or whose layer changed since the last sync (null: left).
    std::vector<ColliderNode*> changedStatics;
    std::vector<BodyNode*> bodies;
    std::vector<WheelState*> wheels;
    WheelSweeper wheelSweeper;  // the wheels' ground searches, buffers kept between steps
    std::vector<HingeState*> hinges;
    std::map<RegionKey, std::unique_ptr<PhysicsObject>> regions;
    std::unordered_map<uint64_t, std::unique_ptr<GroupAnchor>> anchors;  // by the transform's InstanceId
    std::vector<GroupAnchor*> changedAnchors;                            // null: removed while queued
    uint64_t nextAnchorSerial = 1;
    std::vector<PhysicsObject*> dirtyRegions;
    std::map<std::array<float, 3>, std::unique_ptr<btBoxShape>> boxShapes;  // by scaled size
    ContactTracker contacts;
    bool refilter = false;
    float stepDt = 0.02f;

private:
    void Place(ColliderNode* node, ParentBody& memo);
    void Detach(ColliderNode* node);
    void AddToRegion(ColliderNode* node);
    void AddToBody(ColliderNode* node, BodyNode& body);
    void AddStaticObject(ColliderNode* node, bool trigger, Rigidbody* rigidbody);
    void InsertObject(PhysicsObject& object);
    void EraseObject(PhysicsObject& object);
    void RefreshChildPlacement(BodyNode& body, ColliderNode* node, bool force = false);
    btCollisionShape* MakeShape(ColliderNode* node, const Rigidbody* body);
    void SyncBody(BodyNode& node);
    void SyncStatic(ColliderNode* node);
    void SyncChangedStatics();
    void SyncChangedAnchors();
    GroupAnchor* AnchorFor(Transform* transform);
    void DropRegion(PhysicsObject* region, const RegionKey& key);
    void MakeStatic(ColliderNode* node);
    void UpdateAttachedTriggers(BodyNode& node);
    void WriteBack();
    void SolveWheels(double dt);
    void SyncHinges(double dt);
    void ApplyRefilter();
    void GatherContacts();
};

// The world pose of a collider's shape origin.
inline void ShapeWorldPose(const Collider* collider, Vector3& position, Quaternion& rotation) {
    position = collider->transform()->TransformPoint(collider->ShapeCenter());
    rotation = collider->transform()->rotation();
}

// A group's frame in the world: its anchor's position and rotation (scale is in the shapes).
btTransform GroupPose(const GroupAnchor& anchor);
// A collider's shape pose in its group's frame.
btTransform PoseInGroup(const Collider* collider, const GroupAnchor& anchor);

// The running engine's world internals, or null.
WorldImpl* CurrentWorld();
// The nearest registered rigid body at or above the component's object.
Rigidbody* FindBody(const Component* component);

}  // namespace engine::physics_detail

namespace engine::physics_detail {
float HingeAngle(const HingeState& h);
float HingeVelocity(const HingeState& h);
Vector3 HingeWorldAxis(const HingeState& h);
}  // namespace engine::physics_detail
