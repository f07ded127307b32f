/*
 * Sends log messages through one shared spdlog logger whose only sink masks secrets, then fans
 * each line out to stderr and the attached sinks. Level changes and attach or detach take the
 * state's mutex and recompute the levels, while writing takes only the locks of the sinks. The
 * logger checks a message's level on entry, and each sink behind the masking is checked again.
 */
#include "engine/core/Log.h"

#include "engine/core/Secrets.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <string>
#include <vector>

namespace engine::Log {
namespace {

constexpr const char* kLoggerName = "tessvale";
constexpr const char* kPattern = "[%H:%M:%S.%e] [%^%l%$] %v";

spdlog::level::level_enum ToSpdlog(LogLevel level) { return static_cast<spdlog::level::level_enum>(level); }

// Masks each message once, then hands it to the real sinks. Sitting in front of every other
// sink means no caller, not even one using spdlog directly, can skip the masking.
class MaskingSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    void Add(std::shared_ptr<spdlog::sinks::sink> sink) {
        // The base class holds this same mutex while it calls sink_it_ and flush_, so the list
        // cannot change in the middle of a message.
        std::lock_guard lock(mutex_);
        sinks_.push_back(std::move(sink));
    }

    bool Remove(const std::shared_ptr<spdlog::sinks::sink>& sink) {
        std::lock_guard lock(mutex_);
        const auto it = std::find(sinks_.begin(), sinks_.end(), sink);
        if (it == sinks_.end()) return false;
        sinks_.erase(it);
        return true;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        const std::string masked = MaskSecrets(std::string_view(msg.payload.data(), msg.payload.size()));
        // The copy's payload only points into masked, so masked has to outlive the loop below.
        spdlog::details::log_msg copy = msg;
        copy.payload = spdlog::string_view_t(masked.data(), masked.size());
        for (auto& sink : sinks_) {
            if (sink->should_log(copy.level)) sink->log(copy);
        }
    }

    void flush_() override {
        for (auto& sink : sinks_) sink->flush();
    }

    void set_pattern_(const std::string& pattern) override {
        for (auto& sink : sinks_) sink->set_pattern(pattern);
    }

    void set_formatter_(std::unique_ptr<spdlog::formatter> formatter) override {
        // A formatter has a single owner, so each sink gets its own clone.
        for (auto& sink : sinks_) sink->set_formatter(formatter->clone());
    }

private:
    std::vector<std::shared_ptr<spdlog::sinks::sink>> sinks_;
};

struct LogState {
    std::mutex mutex;  // guards level changes and attach/detach
    std::shared_ptr<MaskingSink> masking = std::make_shared<MaskingSink>();
    std::shared_ptr<spdlog::sinks::sink> output = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<spdlog::logger> logger;
    LogLevel level = LogLevel::Info;
    int attached = 0;

    LogState() {
        output->set_pattern(kPattern);
        masking->Add(output);
        logger = std::make_shared<spdlog::logger>(kLoggerName, masking);
        logger->flush_on(spdlog::level::warn);
        ApplyLevels();
        // Replace any logger of the same name so that nothing bypasses the masking sink.
        spdlog::drop(kLoggerName);
        // Registering throws while the name is taken, so the drop has to come first.
        spdlog::register_logger(logger);
        spdlog::set_default_logger(logger);
    }

    // Attached sinks see everything, so the logger only filters when none is attached.
    void ApplyLevels() {
        // At Warn with one sink attached, the logger passes an Info line, stderr drops it and the
        // attached sink gets it if its own level allows. The state's mutex is not recursive, so
        // callers take it and this does not.
        output->set_level(ToSpdlog(level));
        logger->set_level(attached > 0 ? spdlog::level::trace : ToSpdlog(level));
    }
};

// Never destroyed, so code running during static destruction can still log.
LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

}  // namespace

void SetLevel(LogLevel level) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.level = level;
    state.ApplyLevels();
}

LogLevel GetLevel() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.level;
}

std::optional<LogLevel> ParseLevel(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, LogLevel>, 7> kNames{{
        {"trace", LogLevel::Trace},
        {"debug", LogLevel::Debug},
        {"info", LogLevel::Info},
        {"warn", LogLevel::Warn},
        {"error", LogLevel::Error},
        {"critical", LogLevel::Critical},
        {"off", LogLevel::Off},
    }};
    std::string lower(name);
    // The unsigned char parameter matters: tolower is undefined for most negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [text, level] : kNames) {
        if (lower == text) return level;
    }
    return std::nullopt;
}

bool SetLevelByName(std::string_view name) {
    const std::optional<LogLevel> level = ParseLevel(name);
    if (!level) return false;
    SetLevel(*level);
    return true;
}

// Needs no state lock, as the logger pointer is never replaced and its level is atomic.
bool ShouldLog(LogLevel level) { return State().logger->should_log(ToSpdlog(level)); }

void Write(LogLevel level, std::string_view message) {
    // The string view overload logs the text as it is, so braces in it are not read as
    // placeholders.
    State().logger->log(ToSpdlog(level), spdlog::string_view_t(message.data(), message.size()));
}

std::shared_ptr<spdlog::logger> Logger() { return State().logger; }

void AttachSink(std::shared_ptr<spdlog::sinks::sink> sink) {
    if (!sink) return;
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // A sink attached twice is listed and counted twice, is handed each line twice and needs two
    // detaches.
    state.masking->Add(std::move(sink));
    ++state.attached;
    state.ApplyLevels();
}

void DetachSink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // The stderr output is listed from the start but not counted, so it is refused here; an
    // unknown sink also leaves the count alone.
    if (!sink || sink == state.output || !state.masking->Remove(sink)) return;
    --state.attached;
    state.ApplyLevels();
}

namespace detail {
void ReportFormatError(std::string_view format, const std::exception& error) {
    // The bad format string goes in as an argument, so its braces are printed and not parsed
    // again.
    Write(LogLevel::Error, fmt::format("Bad log format string \"{}\": {}", format, error.what()));
}
}  // namespace detail

}  // namespace engine::Log
