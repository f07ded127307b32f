/*
 * Animates dirt flowing into the blade with copies of a pile's meshes. Take creates the copies and
 * records the load's current look, Update moves and shrinks them and drops the finished ones, and
 * LateUpdate then scales the load by the progress Update has just stored. pieces_ links the two
 * halves: once it is empty, the load gets its own look back.
 */
#include "terrain/PileIntake.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

void PileIntake::Reflect(FieldVisitor& v) {
    v("target", target);
    v("duration", duration);
    v("endScale", endScale);
}

// The goal in this object's local space, the same space as the pieces' start positions. Update
// asks for it anew, so copies follow a load that moves; without a target they go to this object's
// origin.
Vector3 PileIntake::TargetPoint() const {
    const Transform* goal = target.Get();
    return goal ? transform()->InverseTransformPoint(goal->position()) : Vector3::Zero();
}

void PileIntake::Take(const GameObject* pile, const GameObject* marker) {
    // An already hidden pile gives no copies, so call this before the pile is hidden.
    if (!pile || !pile->activeInHierarchy()) return;
    // A second pile taken during the easing keeps the first one's starting look, since the load
    // then shows a half-grown value of ours.
    if (Transform* load = target.Get(); load && !easingLoad_) {
        // Grow from what shows now: nothing when the load is hidden (an empty blade).
        easingLoad_ = true;
        loadFromPosition_ = loadPosition_ = writtenPosition_ = load->localPosition();
        loadFromScale_ = load->gameObject()->activeInHierarchy() ? load->localScale() : Vector3::Zero();
        loadScale_ = writtenScale_ = load->localScale();
    }
    const Vector3 ownScale = transform()->lossyScale();
    for (const MeshRenderer* renderer : pile->GetComponentsInChildren<MeshRenderer>()) {
        const auto* filter = renderer->GetComponent<MeshFilter>();
        if (!renderer->enabled() || !filter || !filter->mesh()) continue;
        if (marker && renderer->transform()->IsChildOf(marker->transform())) continue;
        const Transform* from = renderer->transform();
        GameObject* copy = GameObject::Create("Taken Dirt");
        copy->SetLayer(gameObject()->layer());
        Transform* t = copy->transform();
        t->SetParent(transform(), false);
        t->SetPositionAndRotation(from->position(), from->rotation());
        const Vector3 scale = from->lossyScale();
        // Dividing by this object's scale keeps the copy at the pile's size: under a parent scaled
        // 2, a pile of scale 1 gets local scale 0.5.
        t->SetLocalScale({scale.x / ownScale.x, scale.y / ownScale.y, scale.z / ownScale.z});
        copy->AddComponent<MeshFilter>()->SetMesh(filter->mesh());
        auto* drawn = copy->AddComponent<MeshRenderer>();
        std::vector<std::shared_ptr<Material>> materials;
        for (const auto& m : renderer->materials) materials.push_back(m.shared());
        drawn->SetSharedMaterials(std::move(materials));
        drawn->castShadows = renderer->castShadows;
        pieces_.push_back({copy, t->localPosition(), t->localScale(), 0.0f});
    }
}

void PileIntake::Update() {
    if (pieces_.empty()) return;
    const Vector3 goal = TargetPoint();
    const float dt = Time::deltaTime();
    for (Piece& piece : pieces_) {
        piece.elapsed += dt;
        GameObject* object = piece.object.Get();
        if (!object) continue;
        const float t = duration > 0.0f ? std::min(1.0f, piece.elapsed / duration) : 1.0f;
        if (t >= 1.0f) {
            Destroy(object);
            continue;
        }
        // Slow to start, quick as it goes in, as dirt rolls up the blade's face.
        const float s = t * t;
        object->transform()->SetLocalPosition(Vector3::Lerp(piece.startPosition, goal, s));
        // With endScale 0.25, half the duration gives s = 0.25 and a size of 1 - 0.75 * 0.25 =
        // 0.8125.
        object->transform()->SetLocalScale(piece.startScale * (1.0f + (endScale - 1.0f) * s));
    }
    std::erase_if(pieces_, [&](const Piece& p) {
        const GameObject* o = p.object.Get();
        return !o || o->IsDestroyed() || p.elapsed >= duration;
    });
}

void PileIntake::LateUpdate() { ShowLoadGrowing(); }

void PileIntake::ShowLoadGrowing() {
    Transform* load = target.Get();
    if (!easingLoad_ || !load) return;
    // What the animation set since we last wrote is the load as the rules show it.
    if (load->localPosition() != writtenPosition_) loadPosition_ = load->localPosition();
    if (load->localScale() != writtenScale_) loadScale_ = load->localScale();
    float progress = 1.0f;
    // The least advanced piece sets the pace, so the load reaches full size when the last copy
    // arrives.
    for (const Piece& piece : pieces_) progress = std::min(progress, duration > 0.0f ? piece.elapsed / duration : 1.0f);
    if (pieces_.empty() || progress >= 1.0f) {
        load->SetLocalPosition(loadPosition_);
        load->SetLocalScale(loadScale_);
        easingLoad_ = false;
        return;
    }
    // Squared like the pieces' own motion, so load and copies stay in step.
    const float s = progress * progress;
    writtenPosition_ = Vector3::Lerp(loadFromPosition_, loadPosition_, s);
    writtenScale_ = Vector3::Lerp(loadFromScale_, loadScale_, s);
    load->SetLocalPosition(writtenPosition_);
    load->SetLocalScale(writtenScale_);
}

void PileIntake::Clear() {
    for (Piece& piece : pieces_)
        if (GameObject* object = piece.object.Get(); object && !object->IsDestroyed()) Destroy(object);
    // Has to precede the call below: with no pieces left, ShowLoadGrowing takes its finishing
    // branch and ends the easing.
    pieces_.clear();
    ShowLoadGrowing();  // puts the load's look back as its animation set it
}
