#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The device's key/value preferences: int, float and string values, kept in a JSON file.
// The file is loaded at construction; a missing file means no values, and a corrupt or
// unreadable one is logged, moved aside (name.corrupt, name.corrupt.1, ...) and replaced by
// defaults. Changes stay in memory until Save(), which writes atomically and only when
// something changed. Values are never logged (some keys hold tokens). Thread-safe.
class PreferenceStore {
public:
    explicit PreferenceStore(std::filesystem::path file);

    // A key stored with a different type reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    void SetInt(std::string_view key, int value);
    // Non-finite values cannot be stored in JSON; they are refused with a warning.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file if anything changed since the last load or save. Returns false (and
    // stays dirty, so a later Save retries) when writing fails.
    bool Save();

    bool IsDirty() const;
    const std::filesystem::path& FilePath() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void Set(std::string_view key, Value value);
    template <typename T>
    const T* Find(std::string_view key) const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace engine
