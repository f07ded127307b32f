#pragma once
// A map that a field-by-field serialiser can write: the pairs are mirrored into two lists,
// `keys` and `vals`, before writing, and the map is rebuilt from them after reading.
// The map keeps insertion order, so the lists come out in the order the pairs were added.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Orvane::Net {

// A small map that enumerates its pairs in insertion order (header tables hold a handful).
template <class K, class V>
class InsertionOrderedMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    InsertionOrderedMap() = default;
    InsertionOrderedMap(std::initializer_list<value_type> pairs) {
        for (const auto& pair : pairs) emplace(pair.first, pair.second);
    }

    // Adds the pair unless the key is present; returns whether it was added.
    bool emplace(const K& key, const V& value) {
        if (find(key) != end()) return false;
        entries_.emplace_back(key, value);
        return true;
    }
    V& operator[](const K& key) {
        auto it = find(key);
        if (it != end()) return it->second;
        return entries_.emplace_back(key, V{}).second;
    }
    iterator find(const K& key) {
        return std::find_if(begin(), end(), [&](const value_type& pair) { return pair.first == key; });
    }
    const_iterator find(const K& key) const {
        return std::find_if(begin(), end(), [&](const value_type& pair) { return pair.first == key; });
    }
    bool contains(const K& key) const { return find(key) != end(); }
    iterator erase(const_iterator it) { return entries_.erase(it); }
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::vector<value_type> entries_;
};

template <class K, class V>
class SerializableDictionay {
public:
    using Map = InsertionOrderedMap<K, V>;

    Map dict;  // the map itself; never written
    std::vector<K> keys;
    std::vector<V> vals;

    SerializableDictionay() = default;

    // Copies every pair of `d` in its enumeration order.
    template <class M>
    explicit SerializableDictionay(const M& d) {
        for (const auto& [key, value] : d) {
            dict.emplace(key, value);
            keys.push_back(key);
            vals.push_back(value);
        }
    }

    void OnBeforeSerialize() {
        keys.clear();
        vals.clear();
        for (const auto& [key, value] : dict) {
            keys.push_back(key);
            vals.push_back(value);
        }
    }

    // Pairs beyond the shorter list are dropped; a repeated key keeps its first value.
    void OnAfterDeserialize() {
        const std::size_t count = std::min(keys.size(), vals.size());
        for (std::size_t i = 0; i < count; ++i) dict.emplace(keys[i], vals[i]);
    }

    // {"keys":[…],"vals":[…]}
    nlohmann::ordered_json ToJson() {
        OnBeforeSerialize();
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["keys"] = keys;
        json["vals"] = vals;
        return json;
    }

    // Reads the JSON form; false (and the dictionary left empty) when it is not that shape.
    bool FromJson(const nlohmann::ordered_json& json) {
        *this = SerializableDictionay();
        if (!json.is_object()) return false;
        try {
            if (auto it = json.find("keys"); it != json.end()) keys = it->template get<std::vector<K>>();
            if (auto it = json.find("vals"); it != json.end()) vals = it->template get<std::vector<V>>();
        } catch (const nlohmann::json::exception&) {
            *this = SerializableDictionay();
            return false;
        }
        OnAfterDeserialize();
        return true;
    }
};

}  // namespace Orvane::Net
