// Static box groups that move with their colliders' parent: a level of voxels that slides
// into place costs one pose per group and step, not one per voxel.

#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_detail {

btTransform GroupPose(const GroupAnchor& anchor) {
    return MakeTransform(anchor.transform->position(), anchor.transform->rotation());
}

btTransform PoseInGroup(const Collider* collider, const GroupAnchor& anchor) {
    Vector3 position;
    Quaternion rotation;
    ShapeWorldPose(collider, position, rotation);
    const Quaternion inverse = anchor.transform->rotation().Inverse();
    return MakeTransform(inverse * (position - anchor.transform->position()), inverse * rotation);
}

void ColliderNode::OnTransformChanged(Transform& transform, const Transform& mover) {
    // Moved by its group's anchor or something above it: its place in the group is unchanged.
    // The flag is lowered again so that the collider's own next move is heard.
    if (&mover != &transform && owner && owner->anchor && transform.parent() == owner->anchor->transform &&
        owner->anchor->alive()) {
        transform.hasChanged = false;
        return;
    }
    world->QueueChangedStatic(this);
}

void GroupAnchor::OnTransformChanged(Transform&, const Transform&) { world->QueueChangedAnchor(this); }

void WorldImpl::QueueChangedAnchor(GroupAnchor* anchor) {
    if (anchor->changedIndex != SIZE_MAX) return;
    anchor->changedIndex = changedAnchors.size();
    changedAnchors.push_back(anchor);
}

GroupAnchor* WorldImpl::AnchorFor(Transform* transform) {
    auto& slot = anchors[transform->InstanceId()];
    if (!slot) {
        slot = std::make_unique<GroupAnchor>();
        slot->world = this;
        slot->transform = transform;
        slot->handle = transform;
        slot->id = transform->InstanceId();
        slot->serial = nextAnchorSerial++;
        slot->scale = transform->lossyScale();
        transform->hasChanged = false;  // its next move must be heard
        transform->AddListener(slot.get());
    }
    return slot.get();
}

void WorldImpl::DropRegion(PhysicsObject* region, const RegionKey& key) {
    std::erase(dirtyRegions, region);
    EraseObject(*region);
    if (GroupAnchor* anchor = region->anchor) {
        std::erase(anchor->regions, region);
        if (anchor->regions.empty()) {
            if (anchor->changedIndex != SIZE_MAX) changedAnchors[anchor->changedIndex] = nullptr;
            const uint64_t id = anchor->id;
            if (anchor->alive()) anchor->transform->RemoveListener(anchor);
            anchors.erase(id);
        }
    }
    regions.erase(key);
}

void WorldImpl::SyncChangedAnchors() {
    if (changedAnchors.empty()) return;
    std::vector<Collider*> rescaled;
    for (GroupAnchor* anchor : changedAnchors) {
        if (!anchor) continue;
        anchor->changedIndex = SIZE_MAX;
        if (!anchor->alive()) continue;  // its members are leaving; they are rebuilt on their own
        anchor->transform->hasChanged = false;
        if (!(anchor->transform->lossyScale() == anchor->scale)) {
            // The shapes themselves change size: every member is built again.
            for (PhysicsObject* region : anchor->regions)
                for (ColliderNode* node : region->children) rescaled.push_back(node->collider);
            continue;
        }
        const btTransform pose = GroupPose(*anchor);
        for (PhysicsObject* region : anchor->regions) {
            region->object->setWorldTransform(pose);
            world->updateSingleAabb(region->object.get());
        }
    }
    changedAnchors.clear();
    for (Collider* collider : rescaled) RebuildCollider(collider);
}

}  // namespace engine::physics_detail
