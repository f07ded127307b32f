/*
 * Collects log messages in memory through an spdlog sink that stays attached to the logger for the
 * capture's lifetime. Messages enter in sink_it_, and the queries work on a snapshot, so the
 * sink's lock is held only while the lines are copied.
 */
#include "engine/testing/LogCapture.h"

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <mutex>

namespace engine::testing {

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<CapturedLogLine> Snapshot() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

protected:
    // base_sink already holds mutex_ when it calls this. Locking again here would deadlock, while
    // Snapshot and Clear are called from outside and must lock themselves.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is only a view that ends with the call, so the text is copied. The cast
        // needs LogLevel to number its levels as spdlog does.
        lines_.push_back({static_cast<LogLevel>(msg.level), std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}

private:
    std::vector<CapturedLogLine> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Log::AttachSink(sink_); }

LogCapture::~LogCapture() { Log::DetachSink(sink_); }

std::vector<CapturedLogLine> LogCapture::Entries() const { return sink_->Snapshot(); }

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> texts;
    for (auto& line : sink_->Snapshot()) texts.push_back(std::move(line.text));
    return texts;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
    std::vector<std::string> texts;
    for (auto& line : sink_->Snapshot()) {
        if (line.level == level) texts.push_back(std::move(line.text));
    }
    return texts;
}

bool LogCapture::Contains(std::string_view substring) const { return Count(substring) > 0; }

// Counts lines, not occurrences: a line "aaa" adds one for "a". An empty substring matches every
// line.
std::size_t LogCapture::Count(std::string_view substring) const {
    const auto lines = sink_->Snapshot();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const CapturedLogLine& line) {
        return line.text.find(substring) != std::string::npos;
    }));
}

void LogCapture::Clear() { sink_->Clear(); }

}  // namespace engine::testing
