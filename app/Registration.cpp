#include "app/Registration.h"

#include "engine/core/ComponentRegistry.h"
#include "tasks/Task.h"

void RegisterAllComponents(engine::ComponentRegistry& registry) { RegisterTaskComponents(registry); }
