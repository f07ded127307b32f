/*
 * Turns math values into text by letting each type's formatter inherit from the formatter of its
 * element type. The inherited parse reads the format spec once and keeps it in the base; format
 * then copies the components into an array and applies that spec to each of them through
 * FormatValues. Bounds and Matrix4x4 build on the vector formatters instead, so those
 * specializations must come first. The stream operators at the end go through the same formatters,
 * which keeps both kinds of output identical.
 */
#pragma once
// fmt (and so spdlog) formatting for the math types, plus std::ostream operator<<
// (used by GoogleTest to print values in failure messages).
//
//   fmt::format("{}", Vector3{1, 2, 3})       -> "(1, 2, 3)"
//   fmt::format("{:.2f}", Vector3{1, 2, 3})   -> "(1.00, 2.00, 3.00)"
//   spdlog::info("pos={} rot={}", pos, rot);
//
// A format spec applies to every component (float spec, or int spec for the integer
// types). Quaternion prints (x, y, z, w);
// Color prints RGBA(r, g, b, a); Bounds prints Center: (..), Extents: (..).

#include <fmt/format.h>

#include <cstddef>
#include <ostream>
#include <type_traits>

#include "engine/core/math/Bounds.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/math/VectorInt.h"

namespace engine::detail {

// Formats N values as "prefix(a, b, ...)" using one parsed element spec.
template <typename T, typename FormatContext, std::size_t N>
auto FormatValues(const fmt::formatter<std::type_identity_t<T>>& f, FormatContext& ctx, const char* prefix,
                  const T (&values)[N]) -> decltype(ctx.out()) {
    // An empty prefix leaves just the opening parenthesis.
    auto out = fmt::format_to(ctx.out(), "{}(", prefix);
    for (std::size_t i = 0; i < N; ++i) {
        if (i != 0) out = fmt::format_to(out, ", ");
        // f.format writes at ctx.out(), so the context must first be moved past the text already
        // written through out.
        ctx.advance_to(out);
        out = f.format(values[i], ctx);
    }
    return fmt::format_to(out, ")");
}

}  // namespace engine::detail

// The base must be the formatter of the array's element type, here float, because FormatValues
// takes it by that type.
template <>
struct fmt::formatter<engine::Vector2> : fmt::formatter<float> {
    template <typename FormatContext>
    auto format(const engine::Vector2& v, FormatContext& ctx) const -> decltype(ctx.out()) {
        const float values[] = {v.x, v.y};
        // T is deduced from the array alone: type_identity_t keeps this formatter's own type out
        // of the deduction, where Vector2 would conflict with float. The array length supplies N.
        return engine::detail::FormatValues(*this, ctx, "", values);
    }
};

template <>
struct fmt::formatter<engine::Vector3> : fmt::formatter<float> {
    template <typename FormatContext>
    auto format(const engine::Vector3& v, FormatContext& ctx) const -> decltype(ctx.out()) {
        const float values[] = {v.x, v.y, v.z};
        return engine::detail::FormatValues(*this, ctx, "", values);
    }
};

template <>
struct fmt::formatter<engine::Vector4> : fmt::formatter<float> {
    template <typename FormatContext>
    auto format(const engine::Vector4& v, FormatContext& ctx) const -> decltype(ctx.out()) {
        const float values[] = {v.x, v.y, v.z, v.w};
        return engine::detail::FormatValues(*this, ctx, "", values);
    }
};

// Prints the raw components, not Euler angles, so the identity rotation shows as (0, 0, 0, 1).
template <>
struct fmt::formatter<engine::Quaternion> : fmt::formatter<float> {
    template <typename FormatContext>
    auto format(const engine::Quaternion& q, FormatContext& ctx) const -> decltype(ctx.out()) {
        const float values[] = {q.x, q.y, q.z, q.w};
        return engine::detail::FormatValues(*this, ctx, "", values);
    }
};

template <>
struct fmt::formatter<engine::Color> : fmt::formatter<float> {
    template <typename FormatContext>
    auto format(const engine::Color& c, FormatContext& ctx) const -> decltype(ctx.out()) {
        const float values[] = {c.r, c.g, c.b, c.a};
        return engine::detail::FormatValues(*this, ctx, "RGBA", values);
    }
};

// The spec travels through the Vector3 formatter to all six floats. A box at the origin with size
// (2, 2, 2) prints Extents: (1, 1, 1), half its size.
template <>
struct fmt::formatter<engine::Bounds> : fmt::formatter<engine::Vector3> {
    template <typename FormatContext>
    auto format(const engine::Bounds& b, FormatContext& ctx) const -> decltype(ctx.out()) {
        auto out = fmt::format_to(ctx.out(), "Center: ");
        ctx.advance_to(out);
        // The call names the base because this class's own format hides the inherited one and
        // accepts only Bounds.
        out = fmt::formatter<engine::Vector3>::format(b.center, ctx);
        out = fmt::format_to(out, ", Extents: ");
        ctx.advance_to(out);
        return fmt::formatter<engine::Vector3>::format(b.extents, ctx);
    }
};

// One spec, held by the Vector4 base, serves all sixteen elements.
template <>
struct fmt::formatter<engine::Matrix4x4> : fmt::formatter<engine::Vector4> {
    // Printed row by row: [(row0), (row1), (row2), (row3)].
    template <typename FormatContext>
    auto format(const engine::Matrix4x4& m, FormatContext& ctx) const -> decltype(ctx.out()) {
        auto out = fmt::format_to(ctx.out(), "[");
        for (int r = 0; r < 4; ++r) {
            if (r != 0) out = fmt::format_to(out, ", ");
            // Repeated for every row, since the bracket or separator has just been written outside
            // the context.
            ctx.advance_to(out);
            out = fmt::formatter<engine::Vector4>::format(m.GetRow(r), ctx);
        }
        return fmt::format_to(out, "]");
    }
};

// Based on int, so integer specs apply: {:02x} prints (255, 128, 0, 255) as RGBA(ff, 80, 00, ff).
// A precision such as .2f is rejected.
template <>
struct fmt::formatter<engine::Color32> : fmt::formatter<int> {
    template <typename FormatContext>
    auto format(const engine::Color32& c, FormatContext& ctx) const -> decltype(ctx.out()) {
        // Widening to int makes the array match the formatter<int> base; an array of bytes would
        // deduce another T.
        const int values[] = {c.r, c.g, c.b, c.a};
        return engine::detail::FormatValues(*this, ctx, "RGBA", values);
    }
};

// Takes integer specs, so {:03d} prints (1, 2) as (001, 002).
template <>
struct fmt::formatter<engine::Vector2Int> : fmt::formatter<int> {
    template <typename FormatContext>
    auto format(const engine::Vector2Int& v, FormatContext& ctx) const -> decltype(ctx.out()) {
        const int values[] = {v.x, v.y};
        return engine::detail::FormatValues(*this, ctx, "", values);
    }
};

template <>
struct fmt::formatter<engine::Vector3Int> : fmt::formatter<int> {
    template <typename FormatContext>
    auto format(const engine::Vector3Int& v, FormatContext& ctx) const -> decltype(ctx.out()) {
        const int values[] = {v.x, v.y, v.z};
        return engine::detail::FormatValues(*this, ctx, "", values);
    }
};

namespace engine {

// These operators live in the namespace of their types so that argument-dependent lookup finds
// them from other namespaces. They stream one finished string: the stream's precision does not
// reach the components, and a setw pads the whole text.
inline std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << fmt::format("{}", v); }
inline std::ostream& operator<<(std::ostream& os, const Vector3& v) { return os << fmt::format("{}", v); }
inline std::ostream& operator<<(std::ostream& os, const Vector4& v) { return os << fmt::format("{}", v); }
inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) { return os << fmt::format("{}", q); }
inline std::ostream& operator<<(std::ostream& os, const Color& c) { return os << fmt::format("{}", c); }
inline std::ostream& operator<<(std::ostream& os, const Color32& c) { return os << fmt::format("{}", c); }
inline std::ostream& operator<<(std::ostream& os, const Bounds& b) { return os << fmt::format("{}", b); }
inline std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) { return os << fmt::format("{}", m); }
inline std::ostream& operator<<(std::ostream& os, const Vector2Int& v) { return os << fmt::format("{}", v); }
inline std::ostream& operator<<(std::ostream& os, const Vector3Int& v) { return os << fmt::format("{}", v); }

}  // namespace engine
