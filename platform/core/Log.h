#pragma once
// The service's log: one line per message on stderr, with the time, safe to call from any
// worker. Nothing here masks: callers never pass passwords, tokens or keys.

#include <functional>
#include <string>
#include <string_view>

namespace devplatform::log {

void Info(std::string_view message);
void Error(std::string_view message);
// Sends lines somewhere else (tests capture them); an empty function restores stderr.
void SetSink(std::function<void(std::string_view line)> sink);

}  // namespace devplatform::log
