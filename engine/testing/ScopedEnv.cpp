/*
 * Saves one environment variable's state, then overrides it; overlapping overrides of the same
 * name must end in reverse order.
 */
#include "engine/testing/ScopedEnv.h"

#include <cstdlib>

namespace engine::testing {
namespace {
void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}
}  // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    // Copied before Apply can invalidate getenv's pointer; an unset variable leaves previous_
    // empty, so the destructor unsets it again.
    if (const char* current = std::getenv(name_.c_str())) previous_ = current;
    Apply(name_, value);
}

ScopedEnv::~ScopedEnv() { Apply(name_, previous_); }

}  // namespace engine::testing
