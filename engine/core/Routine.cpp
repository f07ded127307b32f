/*
 * Resumes a coroutine from one wait to the next, owns its frame, and turns an escaped exception
 * into text that can be read once the routine has ended.
 */
#include "engine/core/Routine.h"

#include <exception>

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown exception";
    }
    // Callers take an empty text to mean that no exception occurred, so an empty what() is
    // replaced.
    if (error.empty()) error = "exception without a message";
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The handle is the frame's owner, so the frame held until now must go before the handle
        // is overwritten.
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

bool Routine::MoveNext() {
    if (Done()) return false;
    handle_.resume();
    return !handle_.done();
}

const std::string& Routine::Error() const {
    static const std::string none;
    return handle_ ? handle_.promise().error : none;
}

}  // namespace engine
