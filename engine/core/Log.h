#pragma once

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
}  // namespace spdlog

namespace engine {

// Same order and values as spdlog's levels.
enum class LogLevel { Trace, Debug, Info, Warn, Error, Critical, Off };

// The engine logger, named "tessvale", writing to stderr. It is created on first use and is
// also spdlog's default logger. Every message goes through MaskSecrets before any sink sees
// it, including messages sent straight to the spdlog logger.
namespace Log {

// Level of the stderr output (default Info).
void SetLevel(LogLevel level);
LogLevel GetLevel();

// Parses "trace", "debug", "info", "warn", "error", "critical" or "off" (any case).
std::optional<LogLevel> ParseLevel(std::string_view name);
// For the --log-level option: applies the named level, or returns false and changes nothing.
bool SetLevelByName(std::string_view name);

// True when a message at `level` reaches at least one sink.
bool ShouldLog(LogLevel level);
// Logs an already formatted message.
void Write(LogLevel level, std::string_view message);

// The underlying spdlog logger, for code that needs spdlog directly.
std::shared_ptr<spdlog::logger> Logger();

// Extra sinks (tests use one to capture lines). They sit behind the masking step and receive
// every level, whatever SetLevel says; the stderr output keeps its own level.
void AttachSink(std::shared_ptr<spdlog::sinks::sink> sink);
void DetachSink(const std::shared_ptr<spdlog::sinks::sink>& sink);

namespace detail {
void ReportFormatError(std::string_view format, const std::exception& error);

template <typename... Args>
void Format(LogLevel level, fmt::format_string<Args...> format, Args&&... args) {
    if (!ShouldLog(level)) return;
    try {
        Write(level, fmt::format(format, std::forward<Args>(args)...));
    } catch (const std::exception& error) {  // only reachable with fmt::runtime format strings
        const fmt::string_view text = format;
        ReportFormatError(std::string_view(text.data(), text.size()), error);
    }
}
}  // namespace detail

template <typename... Args>
void Trace(fmt::format_string<Args...> format, Args&&... args) {
    detail::Format(LogLevel::Trace, format, std::forward<Args>(args)...);
}
template <typename... Args>
void Debug(fmt::format_string<Args...> format, Args&&... args) {
    detail::Format(LogLevel::Debug, format, std::forward<Args>(args)...);
}
template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    detail::Format(LogLevel::Info, format, std::forward<Args>(args)...);
}
template <typename... Args>
void Warn(fmt::format_string<Args...> format, Args&&... args) {
    detail::Format(LogLevel::Warn, format, std::forward<Args>(args)...);
}
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    detail::Format(LogLevel::Error, format, std::forward<Args>(args)...);
}
template <typename... Args>
void Critical(fmt::format_string<Args...> format, Args&&... args) {
    detail::Format(LogLevel::Critical, format, std::forward<Args>(args)...);
}

}  // namespace Log
}  // namespace engine
