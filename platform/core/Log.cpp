/*
 * Formats each message as one line with a UTC time and a level, and hands it to the sink or,
 * without one, to stderr. One mutex guards both the sink and the output, so lines from different
 * workers do not mix.
 */
#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace devplatform::log {
namespace {

// Created on first use, so logging works even while other static objects are being built.
std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void(std::string_view)>& Sink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

void Write(const char* level, std::string_view message) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    std::string line = std::string(stamp) + " " + level + " " + std::string(message);
    // Held while the sink runs: a sink that logs or calls SetSink would lock the same mutex again
    // and hang.
    std::lock_guard lock(Mutex());
    if (Sink()) {
        Sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

void Info(std::string_view message) { Write("info", message); }
void Error(std::string_view message) { Write("error", message); }

void SetSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(Mutex());
    Sink() = std::move(sink);
}

}  // namespace devplatform::log
