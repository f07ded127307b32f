/*
 * Turns the text of an input script into a list of steps, or into one error with the number of the
 * first bad line. A line is split into words, a parser object walks over them with a cursor, and a
 * command-by-command function fills the step from what it reads. The readers report trouble by
 * returning false, so a command's grammar is mostly a chain of `&&` that stops at the first
 * missing or malformed word. Key names and axis ranges are checked here, but whether a scene or
 * object exists is left to the run.
 */
#include "engine/automation/Script.h"

#include <fmt/format.h>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

// A line split into words; double quotes keep spaces, \" and \\ escape inside them, and
// `#` outside quotes starts a comment.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    // A quote opens a quoted word only at the start of a word: `Canvas/"Target View"` splits into
    // `Canvas/"Target` and `View"`, so the whole path has to be quoted.
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The carriage return counts as a blank so that files with CRLF line ends parse like the
        // others.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                // An escaped `n` becomes a line feed and another escaped character stands for
                // itself. A backslash that ends the line has nothing to escape and is kept; the
                // text then fails as not closed.
                if (q == '\\' && i < line.size()) {
                    const char escaped = line[i++];
                    word += escaped == 'n' ? '\n' : escaped;
                } else {
                    word += q;
                }
            }
            if (!closed) {
                error = "a quoted text is not closed";
                return false;
            }
            // Pushed even when empty: `""` is a word of its own and can fill an argument.
            words.push_back(std::move(word));
        } else {
            // A `#` ends a bare word even without a space before it: `30f#note` gives `30f` and
            // the rest is a comment. A name that holds `#` needs quotes.
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') ++i;
            words.emplace_back(line.substr(start, i - start));
        }
    }
    return true;
}

// Cursor over one line's words. A reader does not put its word back on failure, so after a false
// only error() is of use. It refers to the step and must not outlive it.
class LineParser {
public:
    LineParser(std::vector<std::string> words, ScriptStep& step) : words_(std::move(words)), step_(step) {}

    // Returns false so that callers can write `return Fail(...)`. The first reason is kept and
    // later ones are ignored.
    bool Fail(std::string reason) {
        if (error_.empty()) error_ = std::move(reason);
        return false;
    }
    const std::string& error() const { return error_; }
    bool More() const { return next_ < words_.size(); }
    // Valid only while More() is true; the callers test that first.
    const std::string& Peek() const { return words_[next_]; }

    bool Word(const char* what, std::string& out) {
        if (!More()) return Fail(fmt::format("{} is missing", what));
        out = words_[next_++];
        return true;
    }
    // The whole word has to be a number: on `12px` from_chars stops at the `p` and the end check
    // fails. The finite check is there because from_chars accepts `inf` and `nan`.
    bool Number(const char* what, float& out) {
        std::string word;
        if (!Word(what, word)) return false;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
        if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(out))
            return Fail(fmt::format("{} '{}' is not a number", what, word));
        return true;
    }
    bool Point(const char* what, Vector2& out) { return Number(what, out.x) && Number(what, out.y); }
    // "2s", "0.5s" (game-clock seconds) or "30f" (frames).
    bool Duration(const char* what, ScriptDuration& out) {
        std::string word;
        if (!Word(what, word)) return false;
        const char unit = word.empty() ? '\0' : word.back();
        double amount = 0.0;
        const char* end = word.data() + word.size() - 1;
        // The unit is left out of the parsed range: for `0.5s` from_chars sees `0.5` and has to
        // stop exactly at the `s`.
        const auto [stop, ec] = std::from_chars(word.data(), end, amount);
        // `!(amount >= 0.0)` turns away NaN as well as negative amounts; `amount < 0.0` would let
        // NaN through.
        if ((unit != 's' && unit != 'f') || word.size() < 2 || ec != std::errc() || stop != end || !(amount >= 0.0))
            return Fail(fmt::format("{} '{}' is not a duration (like 2s, 0.5s or 30f)", what, word));
        // `30f` gives {30, true}, while `1.5f` fails here.
        if (unit == 'f' && amount != std::floor(amount))
            return Fail(fmt::format("{} '{}' is not a whole number of frames", what, word));
        out = {amount, unit == 'f'};
        return true;
    }
    bool Key(KeyCode& out) {
        std::string word;
        if (!Word("the key", word)) return false;
        out = KeyCodeFromName(word);
        if (out == KeyCode::None) return Fail(fmt::format("unknown key '{}'", word));
        return true;
    }
    // An optional "KEYWORD DURATION" at the end (for ..., timeout ...).
    bool OptionalDuration(const char* keyword, std::optional<ScriptDuration>& out) {
        // Another word is not an error yet. It stays unread for End() to report: `axis Drive 1 fro
        // 2s` fails with "unexpected 'fro' at the end".
        if (!More() || Peek() != keyword) return true;
        ++next_;
        ScriptDuration d;
        if (!Duration(keyword, d)) return false;
        out = d;
        return true;
    }
    bool Timeout() {
        std::optional<ScriptDuration> timeout;
        if (!OptionalDuration("timeout", timeout)) return false;
        // Without the keyword the step keeps its default timeout of 10 seconds.
        if (timeout) step_.timeout = *timeout;
        return true;
    }
    // Refuses surplus words instead of dropping them, which also catches an unquoted path with a
    // space: `tap Canvas/Target View` fails on 'View'.
    bool End() {
        if (More()) return Fail(fmt::format("unexpected '{}' at the end", Peek()));
        return true;
    }

private:
    std::vector<std::string> words_;
    size_t next_ = 0;
    ScriptStep& step_;
    std::string error_;
};

using Kind = ScriptStep::Kind;

// Sets the step's kind and the fields that kind uses. Wait, KeyHold, Drag and Pinch get a duration
// here or fail, because the runner dereferences it without a test; a new timed command has to keep
// to that.
bool ParseStep(LineParser& p, ScriptStep& s) {
    std::string command;
    if (!p.Word("the command", command)) return false;
    if (command == "wait") {
        if (!p.More()) return p.Fail("wait needs a duration, or scene, load, active, text or tappable");
        // Looks ahead without taking the word, since a plain `wait 2s` still needs it for
        // Duration().
        const std::string what = p.Peek();
        if (what == "scene" || what == "load" || what == "active" || what == "text" || what == "tappable") {
            std::string skip;
            p.Word("", skip);
            if (what == "scene" || what == "load") {
                s.kind = what == "scene" ? Kind::WaitScene : Kind::WaitLoad;
                if (!p.Word("the scene name", s.target)) return false;
            } else if (what == "active" || what == "tappable") {
                s.kind = what == "active" ? Kind::WaitActive : Kind::WaitTappable;
                if (!p.Word("the object path", s.target)) return false;
            } else {
                s.kind = Kind::WaitText;
                if (!p.Word("the object path", s.target) || !p.Word("the text", s.text)) return false;
            }
            return p.Timeout() && p.End();
        }
        s.kind = Kind::Wait;
        ScriptDuration d;
        if (!p.Duration("the wait", d)) return false;
        s.duration = d;
        return p.End();
    }
    if (command == "tap") {
        s.kind = Kind::Tap;
        return p.Word("the object path", s.target) && p.End();
    }
    if (command == "type") {
        s.kind = Kind::Type;
        return p.Word("the input field's path", s.target) && p.Word("the text", s.text) && p.End();
    }
    if (command == "key") {
        std::string action;
        if (!p.Word("press, down, up or hold", action)) return false;
        if (action == "press")
            s.kind = Kind::KeyPress;
        else if (action == "down")
            s.kind = Kind::KeyDown;
        else if (action == "up")
            s.kind = Kind::KeyUp;
        else if (action == "hold")
            s.kind = Kind::KeyHold;
        else
            return p.Fail(fmt::format("key '{}': expected press, down, up or hold", action));
        if (!p.Key(s.key)) return false;
        // The other actions take no duration, so `key press W 2s` fails in End().
        if (s.kind == Kind::KeyHold) {
            ScriptDuration d;
            if (!p.Duration("the hold", d)) return false;
            s.duration = d;
        }
        return p.End();
    }
    if (command == "axis") {
        s.kind = Kind::Axis;
        if (!p.Word("the axis name", s.target) || !p.Number("the axis value", s.value)) return false;
        if (s.value < -1.0f || s.value > 1.0f) return p.Fail("an axis value lies in -1..1");
        // Without `for` the duration stays unset, and the runner then leaves the axis at this
        // value when the step is done.
        return p.OptionalDuration("for", s.duration) && p.End();
    }
    if (command == "stick") {
        s.kind = Kind::Stick;
        std::string side;
        if (!p.Word("left or right", side)) return false;
        if (side != "left" && side != "right") return p.Fail(fmt::format("stick '{}': expected left or right", side));
        s.rightStick = side == "right";
        if (!p.Point("the stick position", s.to)) return false;
        // Each component is checked on its own, so the corner 1 1 is allowed although that vector
        // is longer than 1.
        if (std::fabs(s.to.x) > 1.0f || std::fabs(s.to.y) > 1.0f) return p.Fail("a stick position lies in -1..1");
        return p.OptionalDuration("for", s.duration) && p.End();
    }
    if (command == "touch") {
        s.kind = Kind::Touch;
        return p.Point("the point", s.from) && p.End();
    }
    if (command == "drag") {
        s.kind = Kind::Drag;
        ScriptDuration d;
        if (!p.Point("the start", s.from) || !p.Point("the end", s.to) || !p.Duration("the drag's length", d))
            return false;
        s.duration = d;
        return p.End();
    }
    if (command == "pinch") {
        s.kind = Kind::Pinch;
        ScriptDuration d;
        if (!p.Point("the centre", s.from) || !p.Number("the start spread", s.value) ||
            !p.Number("the end spread", s.value2) || !p.Duration("the pinch's length", d))
            return false;
        s.duration = d;
        return p.End();
    }
    if (command == "expect") {
        std::string what;
        if (!p.Word("text, scene, object or no object", what)) return false;
        if (what == "text") {
            s.kind = Kind::ExpectText;
            return p.Word("the object path", s.target) && p.Word("the text", s.text) && p.End();
        }
        if (what == "scene") {
            s.kind = Kind::ExpectScene;
            return p.Word("the scene name", s.target) && p.End();
        }
        if (what == "object") {
            s.kind = Kind::ExpectObject;
            return p.Word("the object path", s.target) && p.End();
        }
        if (what == "no") {
            std::string object;
            if (!p.Word("'object'", object)) return false;
            if (object != "object") return p.Fail("expected 'expect no object PATH'");
            s.kind = Kind::ExpectNoObject;
            return p.Word("the object path", s.target) && p.End();
        }
        return p.Fail(fmt::format("expect '{}': expected text, scene, object or no object", what));
    }
    if (command == "screenshot") {
        s.kind = Kind::Screenshot;
        return p.Word("the file", s.target) && p.End();
    }
    if (command == "quit") {
        s.kind = Kind::Quit;
        return p.End();
    }
    return p.Fail(fmt::format("unknown command '{}'", command));
}

}  // namespace

// Stops at the first bad line and drops the steps gathered so far, so the caller gets a whole
// script or none. Text without any step is valid and gives an empty list.
std::optional<Script> ParseScript(std::string_view text, std::string name, ScriptParseError& error) {
    Script script;
    script.name = std::move(name);
    int lineNumber = 0;
    size_t start = 0;
    // `<=` makes the text after the last newline a line too, even when empty. With three
    // characters, a letter, a newline and a letter, start goes 0, 2, 4 and the loop ends after two
    // lines.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        std::vector<std::string> words;
        std::string splitError;
        if (!SplitWords(line, words, splitError)) {
            error = {lineNumber, splitError};
            return std::nullopt;
        }
        // Skipped lines have already been counted, so line numbers match the file. The skip must
        // come before the trimming below: on a blank line the search would give npos and substr
        // would throw.
        if (words.empty()) continue;
        ScriptStep step;
        step.line = lineNumber;
        const size_t first = line.find_first_not_of(" \t");
        step.source = std::string(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
        // The parser and ParseStep write to the same step, so it is moved into the list only after
        // both are done with it.
        LineParser parser(std::move(words), step);
        if (!ParseStep(parser, step)) {
            error = {lineNumber, parser.error()};
            return std::nullopt;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace engine
