/*
 * Answers a component's questions about its object by asking the owning GameObject, and passes
 * changes of the enabled flag on to it. The forwarding accessors need an attached component;
 * IsActiveAndEnabled accepts a detached one.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace engine {

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Without a started, active object only the flag changes, and no activation or deactivation
    // follows.
    if (!gameObject_ || !gameObject_->lifecycleStarted_ || !gameObject_->activeInHierarchy()) return;
    if (value)
        gameObject_->ActivateComponent(this);
    else
        gameObject_->DeactivateComponent(this);
}

void SceneLoaderAccess::SetEnabledSilently(Component* component, bool enabled) { component->enabled_ = enabled; }

}  // namespace engine
