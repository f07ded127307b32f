#pragma once

#include "engine/core/Log.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

struct CapturedLogLine {
    LogLevel level;
    std::string text;  // the message alone, already masked, without time or level prefix
};

// While alive, records every message of the "tessvale" logger at every level, whatever
// Log::SetLevel says. Several captures may be alive at once; each sees every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    std::vector<CapturedLogLine> Entries() const;
    // Lines logged at exactly `level`.
    std::vector<std::string> Lines(LogLevel level) const;

    bool Contains(std::string_view substring) const;
    // Number of lines containing `substring`.
    std::size_t Count(std::string_view substring) const;
    void Clear();

    class Sink;

private:
    std::shared_ptr<Sink> sink_;
};

}  // namespace engine::testing
