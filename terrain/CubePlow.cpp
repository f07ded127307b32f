/*
 * Fills a dozer blade with dirt from voxels and loose piles, then empties it as one pile. Trigger
 * contacts do the filling: they scoop piles or cut voxels, add to dirtInBlade, and leave digging
 * and terrainInBlade_ for the next fixed step. FixedUpdate turns those flags into the dozer's
 * speed, particles and digging volume, then drops the load on reversing or over a hole. A placed
 * pile is kept hidden in loosePile and put back whole, while spawned piles and voxels survive only
 * as an amount, from which DropDirt makes a new pile.
 */
#include "terrain/CubePlow.h"

#include "dozer/DozerController.h"
#include "dozer/SimpleBladeControl.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/AudioManager.h"
#include "game/LevelBase.h"
#include "game/PushableDirt.h"
#include "terrain/BladeDirt.h"
#include "terrain/PileIntake.h"
#include "terrain/SimpleTerrainVoxel.h"
#include "terrain/TerrainController.h"
#include "terrain/TerrainVoxel.h"

using namespace engine;
using namespace blade_dirt;

void CubePlow::Reflect(FieldVisitor& v) {
    v("dozer", dozer);
    v("digging", digging);
    v("dirtInBlade", dirtInBlade);
    v("maxDirtInBlade", maxDirtInBlade);
    v("loosePile", loosePile);
    v("dirtAnimator", dirtAnimator);
    v("looseDirtPrefab", looseDirtPrefab);
    v("digParticles", digParticles);
    v("bladeDropParticles_R", bladeDropParticles_R);
    v("bladeDropParticles_L", bladeDropParticles_L);
    v("scoopParticles", scoopParticles);
    v("pileIntake", pileIntake);
    v("raycastPoints", raycastPoints);
    v("digInstructionsObject", digInstructionsObject);
    v("startDigClip", startDigClip);
    v("continueDigClip", continueDigClip);
    v("m_source_startDig", m_source_startDig);
    v("m_source_continueDig", m_source_continueDig);
    v("playSound", playSound);
}

AudioSource* CubePlow::SetUpEngineAudioSource(const std::shared_ptr<AudioClip>& clip) {
    auto* source = gameObject()->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->SetClip(clip);
    source->volume = 0.0f;
    source->loop = true;
    source->SetTime(clip ? Random::Range(0.0f, clip->length()) : 0.0f);
    source->Play();
    source->minDistance = 5.0f;
    source->maxDistance = 500.0f;
    source->dopplerLevel = 0.0f;
    return source;
}

void CubePlow::Start() {
    m_source_startDig = SetUpEngineAudioSource(startDigClip.shared());
    m_source_continueDig = SetUpEngineAudioSource(continueDigClip.shared());
    // The helper returns a silent, looping source that is already playing. The ground hit needs
    // one audible shot, so volume and looping are changed and playback is stopped until
    // OnTriggerEnter starts it.
    m_source_startDig->volume = 1.0f;
    m_source_startDig->loop = false;
    m_source_startDig->Stop();
}

bool CubePlow::MovingForward() const { return DriveInput(dozer.Get()) > 0.0f; }
bool CubePlow::Reversing() const { return DriveInput(dozer.Get()) < 0.0f; }

// Called on entering and on staying, so a pile touched while standing still is taken once the
// dozer drives forward. The pile must fit whole: with a capacity of 100 and a load of 60, a pile
// of 50 is refused (110) and one of 40 is taken (100).
void CubePlow::ApplyPickup(Collider* other) {
    if (!MovingForward()) return;
    GameObject* o = other->gameObject();
    const bool placed = o->CompareTag("looseDirt");
    if (!placed && !o->CompareTag("spawnedLooseDirt")) return;
    PushableDirt* pile = PileOf(other);
    if (!pile || pile->pickedup || pile->used) return;
    if (maxDirtInBlade < pile->amountOfDirt + dirtInBlade) return;
    // A carried pile is dropped whole before another is taken (a pile of no dirt would fit).
    if (loosePile) return;
    // Set first, so that the next contact with the same pile returns early above and its dirt is
    // counted once.
    pile->pickedup = true;
    if (PileIntake* intake = pileIntake.Get()) intake->Take(pile->gameObject(), pile->uiObject.Get());
    if (placed) {
        // The same object is put back later, so it is hidden, not destroyed. With the default
        // capacity of 100, the load of 100 also stops voxel cutting, which needs room in the
        // blade.
        loosePile = pile->transform();
        pile->ToggleObject(false);
        dirtInBlade = kWholePile;
    } else {
        dirtInBlade += pile->amountOfDirt;
        Destroy(pile->gameObject());
    }
    if (scoopParticles) scoopParticles->Play();
    PlaySound("ScoopDirt");
}

void CubePlow::CutVoxel(GameObject* voxel) {
    if (auto* simple = voxel->GetComponent<SimpleTerrainVoxel>()) {
        // Must be true before the voxel is hidden below, since OnTriggerExit reads it to tell a
        // cut voxel from terrain the blade has left.
        simple->isDug = true;
        if (simple->hideUIOnHit) {
            digInstructionsObject = GameObject::Find("DigInstructions");
            if (digInstructionsObject) digInstructionsObject->SetActive(false);
        }
        voxel->SetActive(false);
    } else if (auto* cube = voxel->GetComponent<TerrainVoxel>()) {
        // Cube-terrain voxels stay in their grid (saves and the grade read them): dig, don't hide.
        if (cube->unDiggable || cube->isDug) return;
        // A tile voxel is dug through its controller, which shows the neighbours it uncovers.
        TerrainController* tiles = TerrainController::instance.Get();
        if (tiles && voxel->GetComponent<TileVoxelContact>())
            tiles->DigVoxel(*cube);
        else
            cube->Dig();
    } else {
        return;  // heightmap terrain: the crater plow's business
    }
    digging = true;
    dirtInBlade += 1.0f;
}

void CubePlow::OnTriggerEnter(Collider* other) {
    if (!other) return;
    ApplyPickup(other);
    if (other->gameObject()->CompareTag("GroundCollider")) {
        if (bladeDropParticles_L) bladeDropParticles_L->Play();
        if (bladeDropParticles_R) bladeDropParticles_R->Play();
        if (playSound && m_source_startDig) {
            m_source_startDig->SetTime(0.0f);
            m_source_startDig->Play();
        }
    }
}

void CubePlow::OnTriggerStay(Collider* other) {
    if (!other) return;
    if (other->gameObject()->CompareTag("Terrain")) {
        // Raised even when the blade is full or the dozer stands still, since it records contact,
        // not cutting. FixedUpdate clears it each step, so digging lasts only while new contacts
        // arrive.
        terrainInBlade_ = true;
        if (MovingForward() && dirtInBlade < maxDirtInBlade) CutVoxel(other->gameObject());
    }
    ApplyPickup(other);
}

// A voxel the blade has just cut leaves the volume as it is hidden; that is not the blade
// leaving the terrain, so its exit is passed over (FixedUpdate ends digging once no terrain
// is left in the volume).
static bool IsCutVoxel(const GameObject* o) {
    if (auto* simple = o->GetComponent<SimpleTerrainVoxel>()) return simple->isDug;
    if (auto* cube = o->GetComponent<TerrainVoxel>()) return cube->isDug;
    return false;
}

// With the blade up, or no dozer set, any exit ends digging. With it down, only leaving the ground
// or uncut terrain does, so the exit of a pile changes nothing.
void CubePlow::OnTriggerExit(Collider* other) {
    const bool bladeDown = dozer && dozer->bladeControl && dozer->bladeControl->bladeDown;
    const GameObject* o = other ? other->gameObject() : nullptr;
    const bool leftGround = o && ((o->CompareTag("Terrain") && !IsCutVoxel(o)) || o->CompareTag("GroundCollider"));
    if (!bladeDown || leftGround) digging = false;
}

void CubePlow::SetDigParticles(bool on) { blade_dirt::SetDigParticles(digParticles, on); }

void CubePlow::FixedUpdate() {
    if (!dozer) {
        if (!warnedNoDozer_) Log::Warn("CubePlow on '{}': no dozer set; the blade moves no dirt", gameObject()->name());
        warnedNoDozer_ = true;
        return;
    }
    // Terrain contacts of the last step: none means the blade has cut its way out.
    if (!terrainInBlade_) digging = false;
    terrainInBlade_ = false;
    const bool cutting = digging && MovingForward();
    // The first system speaks for the whole list. Particles are switched only when its state
    // differs from the wanted one, so they are not restarted each step.
    const bool particlesOn = !digParticles.empty() && digParticles[0] && digParticles[0]->isPlaying();
    float targetVolume = 0.0f;
    if (cutting) {
        dozer->m_Topspeed = kCuttingTopSpeed;
        if (!particlesOn) SetDigParticles(true);
        targetVolume = 1.0f;
    } else {
        dozer->m_Topspeed = dozer->originalSpeed;
        if (particlesOn) SetDigParticles(false);
    }
    // Moves the volume part of the way to its target. With a step of 0.02 s the weight is 0.2, so
    // from silence it goes to 0.2, then 0.36. ULerp does not clamp, so a step above 0.1 s would
    // overshoot.
    if (m_source_continueDig)
        m_source_continueDig->volume =
            ULerp(m_source_continueDig->volume, targetVolume, Time::fixedDeltaTime() * 10.0f);

    // Comes before ShowLoad so that the blade shows what is left after the drop. A normal drop
    // also zeroes dirtInBlade, which keeps the hole test below from dropping a second pile in the
    // same step.
    if (Reversing() && (dirtInBlade > 0.0f || loosePile)) DropDirt(false);

    ShowLoad(dirtAnimator.Get(), dirtInBlade, maxDirtInBlade);

    if (dirtInBlade > 0.0f) {
        const Transform* probe = !raycastPoints.empty() && raycastPoints[0] ? raycastPoints[0].Get() : transform();
        if (OverFillHole(probe->position())) DropDirt(true);
    }
}

void CubePlow::PlacePile(Transform* pile, bool fillHole) {
    const DropFrame frame = BladeFrame(transform(), dozer.Get());
    float ahead = kHoleDropDistance;
    // A normal drop goes 0.7 ahead, or less if something is in the way: an obstacle at 0.4 gives
    // 0.4. A hole drop skips the ray and uses 0.5 ahead and 0.5 down.
    if (!fillHole) {
        ahead = kMaxDropDistance;
        // An obstacle nearer than the drop point brings the pile up to it.
        if (auto hit = Physics::Raycast(transform()->position(), frame.forward, Mathf::Infinity, kAllLayers,
                                        QueryTriggerInteraction::Ignore);
            hit && hit->distance < kMaxDropDistance)
            ahead = hit->distance;
    }
    const float up = fillHole ? kHoleDropHeight : kDropHeight;
    if (fillHole) {
        if (auto* dirt = pile->gameObject()->GetComponent<PushableDirt>()) dirt->DropIntoHole();
        SetLayerRecursively(pile->gameObject(), Layers::NameToLayer("IgnorePlow"));
    }
    ShowEmpty(dirtAnimator.Get());
    // Only a carried pile was hidden by ApplyPickup, so only that one is shown again. The test
    // compares with loosePile, so DropDirt must clear that reference after this call, not before.
    if (auto* dirt = pile->gameObject()->GetComponent<PushableDirt>(); dirt && pile == loosePile.Get()) {
        dirt->pickedup = false;
        dirt->ToggleObject(true);
    }
    pile->SetPositionAndRotation(transform()->position() + frame.forward * ahead + frame.up * up, frame.rotation);
    auto* level = GameObject::FindObjectOfType<LevelBase>();
    pile->SetParent(level ? level->transform() : nullptr, true);
    if (auto* body = pile->gameObject()->GetComponent<Rigidbody>()) body->SetVelocity(Vector3::Zero());
}

void CubePlow::DropDirt(bool fillHole) {
    PlaySound("DropDirt");
    if (Transform* pile = loosePile.Get()) {
        if (pile->gameObject()->CompareTag("solidPile")) {
            // Set free, but still carried: the next reversing step drops it again.
            if (auto* body = pile->gameObject()->GetComponent<Rigidbody>()) body->SetIsKinematic(false);
            return;
        }
        PlacePile(pile, fillHole);
        loosePile = nullptr;
    } else {
        const float load = dirtInBlade;
        const float capacity = maxDirtInBlade;
        // Without a prefab the load is still emptied at the end, but no pile appears; the error is
        // logged once.
        if (!looseDirtPrefab) {
            if (!warnedNoPrefab_)
                Log::Error("CubePlow on '{}': no looseDirtPrefab; {} dirt dropped without a pile", gameObject()->name(),
                           load);
            warnedNoPrefab_ = true;
        } else if (GameObject* made = Instantiate(*looseDirtPrefab.Get())) {
            PlacePile(made->transform(), fillHole);
            if (auto* dirt = made->GetComponent<PushableDirt>()) {
                // The scale is the filled share of the blade: 25 of 100 gives 0.25. With a
                // capacity of zero or less there is no share to compute, so 1 is used.
                dirt->SetScale(capacity > 0.0f ? load / capacity : 1.0f, dirtInBlade);
                dirt->pickedup = false;
            } else {
                Log::Error("CubePlow on '{}': the dropped pile '{}' has no PushableDirt", gameObject()->name(),
                           made->name());
            }
            if (auto* body = made->GetComponent<Rigidbody>()) body->SetVelocity(Vector3::Zero());
        }
    }
    dirtInBlade = 0.0f;
}

void CubePlow::Reset() {
    dirtInBlade = 0.0f;
    ShowEmpty(dirtAnimator.Get());
    loosePile = nullptr;
    SetDigParticles(false);
    if (PileIntake* intake = pileIntake.Get()) intake->Clear();
}
