/*
 * Turns a run's input into text and back, and connects recording and replay to a running engine.
 * The recorder gathers input events, screen sizes and, unless the frame length is fixed, frame
 * lengths into one list stamped with frame numbers, which Save() writes to a file. Parse()
 * rebuilds that list from the text and refuses what it doesn't understand. The replayer then hands
 * the list to the input system frame by frame, while its clock repeats the frame lengths. Both
 * sides have to number frames alike and the list has to stay in frame order, because the replayer
 * only walks forward.
 */
#include "engine/automation/InputRecording.h"

#include <fmt/format.h>
#include <charconv>
#include <map>
#include <sstream>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

// Makes text safe to stand as one word on one line: a line break inside it would otherwise end the
// event, as the format has one event per line. Words() undoes it, so an escape added here has to
// be added there too.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\b')
            out += "\\b";
        else
            out += c;
    }
    return out + "\"";
}

// Splits a line into words; a quoted word keeps its spaces and escapes.
bool Words(const std::string& line, std::vector<std::string>& out) {
    size_t i = 0;
    while (i < line.size()) {
        // A carriage return counts as space, so files with Windows line ends read the same.
        if (line[i] == ' ' || line[i] == '\r' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        // A quote opens quoted text only at the start of a word; inside an unquoted word it is an
        // ordinary character.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    c = line[i++];
                    // An escaped character other than n and b stands for itself, which covers the
                    // quote and the backslash.
                    c = c == 'n' ? '\n' : c == 'b' ? '\b' : c;
                }
                word += c;
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\r' && line[i] != '\t') word += line[i++];
        }
        // Two quotes with nothing between them still give a word, an empty one, so callers have to
        // allow for that.
        out.push_back(std::move(word));
    }
    return true;
}

// Succeeds only if the whole word is a number that fits the type: "12x" and an empty word fail,
// and so does "-1" for an unsigned type. from_chars ignores the locale, so a decimal point is read
// the same everywhere.
template <class T>
bool Number(const std::string& word, T& out) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

// Writes one event as a line that ParseEvent() reads back; the two have to change together.
// Floating-point values are printed with as many digits as it takes to read back the identical
// value, so a replay gets the very same frame lengths and positions.
std::string EventText(const RecordedEvent& e) {
    switch (e.kind) {
        case RecordedEvent::Kind::FrameLength:
            return fmt::format("{} dt {}", e.frame, e.dt);
        case RecordedEvent::Kind::Screen:
            return fmt::format("{} screen {} {}", e.frame, e.width, e.height);
        case RecordedEvent::Kind::Input:
            break;
    }
    const InputEvent& in = e.input;
    switch (in.kind) {
        case InputEvent::Kind::Key:
            // Key names are written without quotes, so a name with a space in it would not be read
            // back: the parser expects exactly four words.
            return fmt::format("{} key {} {}", e.frame, KeyCodeName(in.key), in.down ? "down" : "up");
        case InputEvent::Kind::Touch:
            return fmt::format("{} touch {} {} {} {}", e.frame, in.finger, in.position.x, in.position.y,
                               in.down ? "down" : "up");
        case InputEvent::Kind::Axis:
            return fmt::format("{} axis {} {}", e.frame, Quote(in.name), in.value);
        case InputEvent::Kind::Text:
            return fmt::format("{} text {}", e.frame, Quote(in.name));
    }
    return {};
}

// Reads the words of one line into `e`. Input events leave e.kind alone and count on its initial
// value, so the caller has to pass a new event. On false the event may be half filled and is to be
// dropped.
bool ParseEvent(const std::vector<std::string>& w, RecordedEvent& e) {
    if (w.size() < 3 || !Number(w[0], e.frame)) return false;
    const std::string& kind = w[1];
    InputEvent& in = e.input;
    auto downUp = [&](const std::string& word) {
        if (word != "down" && word != "up") return false;
        in.down = word == "down";
        return true;
    };
    if (kind == "key" && w.size() == 4) {
        in.kind = InputEvent::Kind::Key;
        in.key = KeyCodeFromName(w[2]);
        // A name that maps to no key is refused, so a misspelt key fails the load instead of being
        // replayed as nothing.
        return in.key != KeyCode::None && downUp(w[3]);
    }
    if (kind == "touch" && w.size() == 6) {
        in.kind = InputEvent::Kind::Touch;
        return Number(w[2], in.finger) && Number(w[3], in.position.x) && Number(w[4], in.position.y) && downUp(w[5]);
    }
    if (kind == "axis" && w.size() == 4) {
        in.kind = InputEvent::Kind::Axis;
        in.name = w[2];
        return Number(w[3], in.value);
    }
    if (kind == "text" && w.size() == 3) {
        in.kind = InputEvent::Kind::Text;
        in.name = w[2];
        return true;
    }
    if (kind == "dt" && w.size() == 3) {
        e.kind = RecordedEvent::Kind::FrameLength;
        // A length of zero is allowed for a single frame, unlike the fixed length in the header,
        // which has to be positive.
        return Number(w[2], e.dt) && e.dt >= 0.0;
    }
    if (kind == "screen" && w.size() == 4) {
        e.kind = RecordedEvent::Kind::Screen;
        return Number(w[2], e.width) && Number(w[3], e.height) && e.width > 0 && e.height > 0;
    }
    return false;
}

// Repeats the recorded frame lengths (by the frame they were recorded for).
class ReplayClock final : public Clock {
public:
    explicit ReplayClock(std::map<uint64_t, double> lengths) : lengths_(std::move(lengths)) {}
    double NextFrameDelta() override {
        // The clock is asked before the frame count moves on, so the length belongs to the frame
        // after the current one. RecordingClock adds the same 1; if the two differed, each length
        // would be replayed on the wrong frame.
        const uint64_t frame = Engine::Current().time().frameCount + 1;
        auto it = lengths_.find(frame);
        // A frame without a recorded length repeats the last one used, or 1/60 s if there has been
        // none yet.
        if (it != lengths_.end()) last_ = it->second;
        return last_;
    }

private:
    std::map<uint64_t, double> lengths_;
    double last_ = 1.0 / 60.0;
};

// Passes the frame lengths through and notes each one.
class RecordingClock final : public Clock {
public:
    RecordingClock(std::unique_ptr<Clock> inner, InputRecording& recording)
        : inner_(std::move(inner)), recording_(recording) {}
    double NextFrameDelta() override {
        const double dt = inner_->NextFrameDelta();
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::FrameLength;
        e.frame = Engine::Current().time().frameCount + 1;
        e.dt = dt;
        recording_.events.push_back(e);
        return dt;
    }

private:
    std::unique_ptr<Clock> inner_;
    // Refers to the recording inside the InputRecorder, which therefore has to outlive this clock.
    InputRecording& recording_;
};

}  // namespace

// The first five lines have a fixed order that Parse() checks by line number. Version and scene
// are written without quotes and have to be single, non-empty words, or the result can't be read
// back.
std::string InputRecording::Write() const {
    std::string out = fmt::format("tessvale-input {}\nversion {}\nseed {}\nframe-dt {}\nscene {}\n", kFormat, version,
                                  seed, frameDt ? fmt::format("{}", *frameDt) : std::string("variable"), scene);
    if (!level.empty()) out += fmt::format("level {}\n", Quote(level));
    if (!bindings.empty()) out += fmt::format("bindings {}\n", Quote(bindings));
    for (const RecordedEvent& e : events) out += EventText(e) + "\n";
    // An empty hash is written as "-", because the parser wants four words on this line.
    out += fmt::format("end {} state {}\n", frames, stateHash.empty() ? "-" : stateHash);
    return out;
}

// Gives either a complete recording or nothing, with the line and the reason in `error`. A text
// that stops early is refused too, as the end line has to be there.
std::optional<InputRecording> InputRecording::Parse(const std::string& text, std::string& error) {
    InputRecording r;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool ended = false;
    auto fail = [&](const std::string& why) {
        error = fmt::format("line {}: {}", number, why);
        return std::nullopt;
    };
    const char* headers[] = {"tessvale-input", "version", "seed", "frame-dt", "scene"};
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> w;
        if (!Words(line, w)) return fail("a quoted text is not closed");
        if (w.empty() || w[0][0] == '#') continue;
        if (ended) return fail("nothing may follow the end line");
        if (number <= 5) {
            if (w[0] != headers[number - 1] || w.size() != 2)
                return fail(fmt::format("expected '{} ...' (is this an input recording?)", headers[number - 1]));
            int format = 0;
            switch (number) {
                case 1:
                    if (!Number(w[1], format) || format != kFormat)
                        return fail(fmt::format("format {} is not known (this build reads format {})", w[1], kFormat));
                    break;
                case 2:
                    r.version = w[1];
                    break;
                case 3:
                    if (!Number(w[1], r.seed)) return fail("the seed is not a number");
                    break;
                case 4:
                    if (w[1] != "variable") {
                        double dt = 0.0;
                        if (!Number(w[1], dt) || dt <= 0.0) return fail("the frame length is not a positive number");
                        r.frameDt = dt;
                    }
                    break;
                case 5:
                    r.scene = w[1];
                    break;
            }
            continue;
        }
        // Accepted once and before the first event. A second or later one falls through to
        // ParseEvent(), which refuses it because its first word is not a frame number.
        if (w[0] == "level" && r.events.empty() && r.level.empty()) {
            if (w.size() != 2 || w[1].empty()) return fail("expected 'level NAME'");
            r.level = w[1];
            continue;
        }
        if (w[0] == "bindings" && r.events.empty() && r.bindings.empty()) {
            if (w.size() != 2 || w[1].empty()) return fail("expected 'bindings TEXT'");
            r.bindings = w[1];
            continue;
        }
        if (w[0] == "end") {
            if (w.size() != 4 || w[2] != "state" || !Number(w[1], r.frames))
                return fail("expected 'end FRAMES state HASH'");
            r.stateHash = w[3] == "-" ? "" : w[3];
            ended = true;
            continue;
        }
        RecordedEvent e;
        if (!ParseEvent(w, e)) return fail(fmt::format("not an event: '{}'", line));
        // Equal frames are fine and keep their order in the file. Going back is refused because
        // Feed() never returns to an event it has passed.
        if (!r.events.empty() && e.frame < r.events.back().frame) return fail("frames go backwards");
        r.events.push_back(std::move(e));
    }
    if (number < 5) return fail("the header is incomplete");
    if (!ended) return fail("the recording has no end line (was the run cut short?)");
    return r;
}

// The callback holds a plain pointer to this object, so the recorder has to stay alive and in
// place for as long as input is queued.
InputRecorder::InputRecorder(InputSystem& input, InputRecording header, std::string file)
    : recording_(std::move(header)), input_(input), file_(std::move(file)) {
    input_.onEventQueued = [this](uint64_t frame, const InputEvent& event) {
        // An axis holds its value: setting the same one again changes nothing and is left out.
        if (event.kind == InputEvent::Kind::Axis) {
            // try_emplace adds the axis if it is new and otherwise returns the entry it has, so
            // the first value is recorded even if it is 0. Values 0.5, 0.5, 0 give two events, 0.5
            // and 0.
            auto [it, added] = axes_.try_emplace(event.name, event.value);
            if (!added && it->second == event.value) return;
            it->second = event.value;
        }
        RecordedEvent e;
        e.frame = frame;
        e.input = event;
        recording_.events.push_back(std::move(e));
    };
}

InputRecorder::~InputRecorder() = default;

// With a fixed frame length the header already says all there is to know, so the clock goes back
// as it came. Otherwise it is wrapped, and each length it gives is added to the events.
std::unique_ptr<Clock> InputRecorder::Wrap(std::unique_ptr<Clock> clock) {
    if (recording_.frameDt) return clock;
    return std::make_unique<RecordingClock>(std::move(clock), recording_);
}

// Records the screen size when it differs from the last one seen, so a run that is never resized
// doesn't carry one event per frame.
void InputRecorder::BeginFrame() {
    const Vector2Int size = CurrentScreenSize();
    if (size.x == lastWidth_ && size.y == lastHeight_) return;
    lastWidth_ = size.x;
    lastHeight_ = size.y;
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::Screen;
    // Uses the count as it stands, without the 1 that the clocks add, so this has to run once the
    // count has reached the frame.
    e.frame = Engine::Current().time().frameCount;
    e.width = size.x;
    e.height = size.y;
    recording_.events.push_back(e);
}

// `frames` is the last frame that ran: with 100, an event queued for frame 101 is dropped. The
// replay ends at the same number, so such an event could not be delivered anyway.
bool InputRecorder::Save(uint64_t frames, const std::string& stateHash, std::string& error) {
    recording_.frames = frames;
    recording_.stateHash = stateHash;
    // Events of frames that never ran (queued during the last one) are left out.
    std::erase_if(recording_.events, [&](const RecordedEvent& e) { return e.frame > frames; });
    if (!WriteFileAtomically(file_, recording_.Write(), &error)) return false;
    Log::Info("Input recording of {} frames written to {}", frames, file_);
    return true;
}

// The feed holds a plain pointer to this object, so the replayer has to stay alive and in place
// while the input system can call it.
InputReplayer::InputReplayer(InputSystem& input, InputRecording recording) : recording_(std::move(recording)) {
    input.SetFeed([this](uint64_t frame, InputSystem& in) { Feed(frame, in); });
}

std::unique_ptr<Clock> InputReplayer::MakeClock() {
    if (recording_.frameDt) return std::make_unique<FixedClock>(*recording_.frameDt);
    // The clock gets its own table of lengths and doesn't depend on the replayer afterwards. If a
    // frame has two lengths, the later one counts.
    std::map<uint64_t, double> lengths;
    for (const RecordedEvent& e : recording_.events)
        if (e.kind == RecordedEvent::Kind::FrameLength) lengths[e.frame] = e.dt;
    return std::make_unique<ReplayClock>(std::move(lengths));
}

void InputReplayer::Feed(uint64_t frame, InputSystem& input) {
    // This frame's events in the order they were queued, and its screen size, before
    // anything reads input or lays out the interface.
    for (; next_ < recording_.events.size() && recording_.events[next_].frame <= frame; ++next_) {
        const RecordedEvent& e = recording_.events[next_];
        // Events of frames that have already gone by are passed over, not delivered late. Frame
        // lengths fall through as well, since the clock from MakeClock() takes care of them.
        if (e.frame != frame) continue;
        if (e.kind == RecordedEvent::Kind::Input) {
            input.InjectFromFeed(e.input);
        } else if (e.kind == RecordedEvent::Kind::Screen && Engine::HasCurrent()) {
            // Without platform services there is no screen to set, and the event is skipped.
            if (auto* services = Engine::Current().GetSubsystem<PlatformServices>()) {
                services->device().screen.width = e.width;
                services->device().screen.height = e.height;
            }
        }
    }
}

// Asks the engine to quit once the frame count reaches the recorded number. The flag keeps that to
// a single request, even if frames still run before the engine stops.
void InputReplayer::EndFrame() {
    if (finished_) return;
    if (Engine::Current().time().frameCount >= recording_.frames) {
        finished_ = true;
        Engine::Current().Quit();
    }
}

}  // namespace engine
