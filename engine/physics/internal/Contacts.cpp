/*
 * Turns the touching pairs of each step into Enter, Stay and Exit callbacks. A step runs
 * BeginStep, then Add and AddSample for its contacts, then EndStep, which compares current_ with
 * previous_ and queues the differences in events_, and finally Deliver, which calls both parties.
 * A collider that leaves between steps has its pairs moved from previous_ to queuedExits_, so
 * their exits go out with the next delivery.
 */
#include "engine/physics/internal/Contacts.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine::physics_detail {

ContactParty ContactTracker::PartyOf(Collider* collider) {
    return {Ref<Collider>(collider), Ref<Rigidbody>(collider->attachedRigidbody()),
            Ref<GameObject>(collider->gameObject())};
}

void ContactTracker::BeginStep() { current_.clear(); }

PairRecord& ContactTracker::Add(Collider* a, Collider* b, bool trigger, bool& isNew) {
    const uint64_t ia = a->InstanceId(), ib = b->InstanceId();
    // Sorting the ids makes (a, b) and (b, a) share one record: ids 9 and 4 give {4, 9} either
    // way, and collider 4 becomes the first party.
    const Key key = ia < ib ? Key{ia, ib} : Key{ib, ia};
    auto [it, inserted] = current_.try_emplace(key);
    isNew = inserted;
    // Only the first sighting in a step fills the parties and the trigger flag; later calls for
    // the pair get the same record back. The reference stays valid while more pairs are added,
    // because unordered_map does not move its elements when it grows.
    if (inserted) {
        Collider* first = ia < ib ? a : b;
        Collider* second = ia < ib ? b : a;
        it->second.first = PartyOf(first);
        it->second.second = PartyOf(second);
        it->second.trigger = trigger;
        // Creation serials serve only for sorting events. Which collider is first depends on the
        // instance ids, so the two orders may differ.
        const uint64_t sa = a->CreationSerial(), sb = b->CreationSerial();
        it->second.order = {std::min(sa, sb), std::max(sa, sb)};
    }
    return it->second;
}

void ContactTracker::AddSample(PairRecord& record, Collider* a, ContactSample sample) {
    // The caller's normal points towards its own a, the stored one towards the first party. If a
    // has id 9 and b id 4, a is second, so (0, 1, 0) is stored as (0, -1, 0).
    if (record.first.collider.Get() != a) sample.normal = -sample.normal;
    record.samples.push_back(sample);
}

void ContactTracker::EndStep() {
    // Delivered in the order the colliders were made in, never in the hash tables' order (nor
    // by handle slots, which earlier runs in the process reuse), so contacts reach the game
    // the same way on every run.
    auto byOrder = [](const auto& x, const auto& y) { return x.second->order < y.second->order; };
    std::vector<std::pair<Key, PairRecord*>> pairs;
    pairs.reserve(current_.size());
    for (auto& [key, record] : current_) pairs.emplace_back(key, &record);
    std::sort(pairs.begin(), pairs.end(), byOrder);
    // The record is copied, not moved, because the pair stays in the map and its later Exit needs
    // the parties and samples.
    for (const auto& [key, record] : pairs)
        events_.push_back({previous_.count(key) ? Phase::Stay : Phase::Enter, *record});
    std::vector<std::pair<Key, PairRecord*>> ended;
    for (auto& [key, record] : previous_)
        if (!current_.count(key)) ended.emplace_back(key, &record);
    std::sort(ended.begin(), ended.end(), byOrder);
    // Moving is fine here: the old map is discarded just below. An Exit therefore carries the
    // contacts of the last step in which the pair touched.
    for (const auto& [key, record] : ended) events_.push_back({Phase::Exit, std::move(*record)});
    previous_.swap(current_);
    current_.clear();
}

void ContactTracker::ColliderRemoved(const Collider* collider) {
    // Keys are collected first, since erasing during the loop would invalidate its iterator, and
    // then sorted so that exits queue in creation order.
    std::vector<std::pair<std::pair<uint64_t, uint64_t>, Key>> gone;
    for (const auto& [key, record] : previous_)
        if (record.first.collider.Get() == collider || record.second.collider.Get() == collider)
            gone.emplace_back(record.order, key);
    std::sort(gone.begin(), gone.end());
    for (const auto& [order, key] : gone) {
        auto it = previous_.find(key);
        queuedExits_.push_back({Phase::Exit, std::move(it->second)});
        // Once erased, the pair cannot be reported as ended again by EndStep, and a new touch
        // counts as Enter.
        previous_.erase(it);
    }
}

void ContactTracker::Clear() {
    current_.clear();
    previous_.clear();
    events_.clear();
    queuedExits_.clear();
}

void ContactTracker::Deliver() {
    std::vector<Event> events;
    // The queues are emptied into a local list before any callback runs, so a callback that
    // removes a collider can queue exits without disturbing this loop; those wait for the next
    // delivery. Exits queued by removals go ahead of the step's own events.
    events.swap(queuedExits_);
    events.insert(events.end(), std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
    for (const Event& event : events) {
        DeliverTo(event, true);
        DeliverTo(event, false);
    }
}

namespace {

// Live, active, and not below an object whose destruction is pending.
bool Receives(const GameObject* object) {
    if (!object || !object->activeInHierarchy()) return false;
    for (const Transform* t = object->transform(); t; t = t->parent())
        if (t->gameObject()->IsDestroyed()) return false;
    return true;
}

// Calls `call` on every live, enabled component of the object whose type hears contacts
// (re-checked after each call, since a callback may destroy the object or add components).
template <class F>
void ForEachReceiver(const Ref<GameObject>& objectRef, F&& call) {
    GameObject* object = objectRef.Get();
    if (!Receives(object)) return;
    // Indexed, with the size read again each time, because a callback that adds a component may
    // reallocate the list.
    for (size_t i = 0; i < object->components().size(); ++i) {
        Component* component = object->components()[i].get();
        if (component->IsDestroyed() || !component->enabled() || !component->HearsContacts()) continue;
        call(component);
        object = objectRef.Get();
        if (!Receives(object)) return;
    }
}

}  // namespace

void ContactTracker::DeliverTo(const Event& event, bool toFirst) {
    const ContactParty& self = toFirst ? event.record.first : event.record.second;
    const ContactParty& other = toFirst ? event.record.second : event.record.first;

    // The collider's own object hears it, and so does its rigid body's object.
    Ref<GameObject> receivers[2] = {self.object, nullptr};
    // The body's object is added only when it differs from the collider's own, otherwise its
    // components would hear the event twice.
    if (Rigidbody* body = self.rigidbody.Get(); body && body->gameObject() != self.object.Get())
        receivers[1] = Ref<GameObject>(body->gameObject());

    if (event.record.trigger) {
        for (const auto& receiver : receivers) {
            if (!receiver) continue;
            ForEachReceiver(receiver, [&](Component* c) {
                Collider* otherCollider = other.collider.Get();
                // Checked for each component, because an earlier callback may have destroyed the
                // other collider.
                if (!otherCollider) return;  // never hand out a dead collider
                switch (event.phase) {
                    case Phase::Enter:
                        c->OnTriggerEnter(otherCollider);
                        break;
                    case Phase::Stay:
                        c->OnTriggerStay(otherCollider);
                        break;
                    case Phase::Exit:
                        c->OnTriggerExit(otherCollider);
                        break;
                }
            });
        }
        return;
    }

    Collision collision;
    collision.collider = other.collider;
    collision.rigidbody = other.rigidbody;
    // The other side is represented by its body's object if it has a live body, otherwise by the
    // collider's own object.
    collision.gameObject = other.rigidbody ? Ref<GameObject>(other.rigidbody->gameObject()) : other.object;
    // Records are kept from the first party's view, so the second sees vectors negated. A normal
    // of (0, 1, 0) with impulse 5 adds (0, 5, 0) for the first and (0, -5, 0) for the second.
    const float sign = toFirst ? 1.0f : -1.0f;
    collision.relativeVelocity = event.record.relativeVelocity * sign;
    for (const ContactSample& sample : event.record.samples) {
        ContactPoint point;
        point.point = sample.point;
        point.normal = sample.normal * sign;
        point.separation = sample.separation;
        point.thisCollider = self.collider;
        point.otherCollider = other.collider;
        collision.contacts.push_back(point);
        collision.impulse += point.normal * sample.impulse;
    }
    for (const auto& receiver : receivers) {
        if (!receiver) continue;
        ForEachReceiver(receiver, [&](Component* c) {
            switch (event.phase) {
                case Phase::Enter:
                    c->OnCollisionEnter(collision);
                    break;
                case Phase::Stay:
                    c->OnCollisionStay(collision);
                    break;
                case Phase::Exit:
                    c->OnCollisionExit(collision);
                    break;
            }
        });
    }
}

}  // namespace engine::physics_detail
