/*
 * Keeps typed preferences in a map behind one mutex and mirrors them to a JSON file. Load runs
 * once from the constructor and accepts the file whole or not at all; a file it refuses is moved
 * aside. Getters go through Find and setters through Set, which marks the store dirty only on a
 * real change. Save turns the map back into JSON and clears the mark once the write has succeeded.
 */
#include "engine/platform/PreferenceStore.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <system_error>

namespace engine {
namespace {

// File layout:
//   { "format": 1, "values": { "<key>": { "type": "int" | "float" | "string", "value": ... } } }
// Storing the type keeps an int an int (and a float a float) across a save and load.
constexpr int kFormatVersion = 1;

// Not a valid file; the message says why.
struct CorruptFile {
    // Worded to follow "is " or "is corrupt: " in the log line that Load builds.
    std::string reason;
    bool notJson = false;  // the text does not read as JSON at all
};

// The shortest decimal that reads back as exactly `value`, so the file says 0.1, not
// 0.10000000149011612. Falls back to the exact double when the short form would not round-trip.
double FloatForJson(float value) {
    // For 0.1f the text is "0.1", which parses to the double 0.1; cast back to float that equals
    // the value, so 0.1 is written.
    const std::string shortest = fmt::format("{}", value);
    const double parsed = std::strtod(shortest.c_str(), nullptr);
    return static_cast<float>(parsed) == value ? parsed : static_cast<double>(value);
}

// The JSON library holds non-negative integers as unsigned, so these are compared as uint64 first;
// a huge one would turn negative if read as int64. 2147483647 fits and 2147483648 does not.
// Numbers with a fraction, and anything that is not a number, are refused.
bool FitsInt(const nlohmann::json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (!value.is_number_integer()) return false;
    const auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

// A free name beside `file` to move a bad file to: name.corrupt, then name.corrupt.1, ...
std::filesystem::path AsideName(const std::filesystem::path& file) {
    std::filesystem::path candidate = file;
    candidate += ".corrupt";
    std::error_code error;
    // symlink_status does not follow links, so a dangling link also counts as a taken name. With
    // .corrupt and .corrupt.1 present, n=1 gives .corrupt.1, which is taken, and n=2 gives
    // .corrupt.2, which is returned.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(candidate, error)); ++n) {
        candidate = file;
        candidate += fmt::format(".corrupt.{}", n);
    }
    return candidate;
}

}  // namespace

// Load takes no lock: no other thread can have the object while it is being constructed.
PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void PreferenceStore::Load() {
    std::error_code statError;
    // A dangling link counts as present here, so it is reported and moved aside rather than taken
    // for a missing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, statError))) return;

    std::string problem;
    std::string readError;
    if (const auto text = ReadTextFile(file_, &readError)) {
        try {
            std::string parseProblem;
            const nlohmann::json root = ParseJson(*text, &parseProblem);
            // CorruptFile never leaves this function. It carries each fault to the handlers below,
            // so that they all end in the same move aside and log line.
            if (root.is_discarded()) throw CorruptFile{parseProblem, true};
            if (!root.is_object()) throw CorruptFile{"the top level is not an object"};
            const auto format = root.find("format");
            if (format == root.end() || !format->is_number_integer() || format->get<int>() != kFormatVersion) {
                throw CorruptFile{"unknown or missing format version"};
            }
            const auto values = root.find("values");
            if (values == root.end() || !values->is_object()) throw CorruptFile{"\"values\" is not an object"};

            // Filled apart from values_, so one bad entry rejects the whole file and never leaves
            // half of it loaded.
            std::map<std::string, Value, std::less<>> loaded;
            for (const auto& [key, entry] : values->items()) {
                // For an entry that is not an object both iterators become end(), and the one test
                // below covers that case as well as a missing member.
                const auto type = entry.is_object() ? entry.find("type") : entry.end();
                const auto value = entry.is_object() ? entry.find("value") : entry.end();
                if (type == entry.end() || value == entry.end() || !type->is_string()) {
                    throw CorruptFile{fmt::format("entry \"{}\" has no type or value", key)};
                }
                const std::string& typeName = type->get_ref<const std::string&>();
                // An "int" of 1.5 or 3000000000 matches no branch and ends in the throw below.
                if (typeName == "int" && FitsInt(*value)) {
                    // A whole number is accepted for "float" too, so a hand-written 1 loads as
                    // 1.0f.
                    loaded.emplace(key, value->get<int>());
                } else if (typeName == "float" && value->is_number()) {
                    loaded.emplace(key, static_cast<float>(value->get<double>()));
                } else if (typeName == "string" && value->is_string()) {
                    loaded.emplace(key, value->get<std::string>());
                } else {
                    // Names the key and the type but not the value, which may be a token.
                    throw CorruptFile{fmt::format("entry \"{}\" has a bad {} value", key, typeName)};
                }
            }
            // dirty_ stays false, so loading alone never causes a write.
            values_ = std::move(loaded);
            return;
        } catch (const nlohmann::json::exception& error) {
            // Not error.what(): it quotes the file's text, which may hold a token.
            problem = "is " + DescribeJsonError(error);
        } catch (const CorruptFile& error) {
            problem = error.notJson ? "is " + error.reason : fmt::format("is corrupt: {}", error.reason);
        }
    } else {
        problem = fmt::format("cannot be read: {}", readError);
    }

    // Once the move succeeds, the next Save creates a new file and the refused contents stay
    // available beside it.
    const std::filesystem::path aside = AsideName(file_);
    std::error_code renameError;
    std::filesystem::rename(file_, aside, renameError);
    if (renameError) {
        Log::Error("Preferences file {} {}; could not move it aside ({}); starting with defaults", file_.string(),
                   problem, renameError.message());
    } else {
        Log::Error("Preferences file {} {}; moved it to {} and started with defaults", file_.string(), problem,
                   aside.filename().string());
    }
}

template <typename T>
const T* PreferenceStore::Find(std::string_view key) const {
    // The caller must hold mutex_, and the returned pointer into values_ is good only while it
    // does. The map's std::less<> lets a string_view be looked up without building a string.
    const auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    const T* value = std::get_if<T>(&it->second);
    if (value == nullptr) Log::Debug("Preference \"{}\" holds another type; returning the default", key);
    return value;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    const std::string* value = Find<std::string>(key);
    // The copy is made before the lock is released, so later changes to the entry cannot reach the
    // caller's string.
    return value ? *value : std::string(defaultValue);
}

void PreferenceStore::Set(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // Variants compare by type as well as value: setting 1.0f over an int 1 is a change, while
    // setting the same int again returns without marking the store dirty.
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else if (it->second != value) {
        it->second = std::move(value);
    } else {
        return;
    }
    dirty_ = true;
}

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
    // Refused before Set for another reason too: NaN differs from itself, so storing it again
    // would count as a change each time.
    if (!std::isfinite(value)) {
        Log::Warn("Preference \"{}\" not set: {} cannot be stored", key, value);
        return;
    }
    Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // Deleting an absent key is no change and so leads to no write.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool PreferenceStore::IsDirty() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

bool PreferenceStore::Save() {
    // Held until the file is written. A change made by another thread therefore waits and marks
    // the store dirty afterwards, instead of being lost when dirty_ is cleared below. Getters wait
    // as well.
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;

    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) {
            values[key] = {{"type", "int"}, {"value", *i}};
        } else if (const float* f = std::get_if<float>(&value)) {
            values[key] = {{"type", "float"}, {"value", FloatForJson(*f)}};
        } else {
            // Only the string alternative is left here, so std::get cannot throw.
            values[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
        }
    }
    const nlohmann::json root = {{"format", kFormatVersion}, {"values", std::move(values)}};

    // A bare file name has no parent path and needs no folder.
    if (file_.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(file_.parent_path(), error);
        if (error) {
            Log::Error("Could not save preferences: cannot create folder {}: {}", file_.parent_path().string(),
                       error.message());
            return false;
        }
    }
    // Invalid UTF-8 in a string is replaced rather than making dump() throw.
    const std::string text = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!WriteFileAtomically(file_, text)) return false;
    dirty_ = false;
    return true;
}

}  // namespace engine
