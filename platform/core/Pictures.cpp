/*
 * Paints badge medals and sponsor banners pixel by pixel and encodes them as PNG bytes. The
 * library's constructor only ties each name to a drawing function; Find looks a name up, runs its
 * function the first time and hands out a view of the stored bytes. Medal and Banner each make a
 * Canvas, lay shapes on it with Fill and finish with Png. Fill works out how much of a pixel a
 * shape covers and passes that to Blend, so the order of the Fill calls decides what lies on top.
 */
#include "platform/core/Pictures.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace devplatform {
namespace {

struct Rgb {
    float r, g, b;
};

// A t of 0 gives a and 1 gives b. Neither helper clamps; Blend limits the channels when it stores
// them.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width * height * 4), 0) {}

    // Blends `colour` over pixel (x, y) with coverage `alpha` in [0, 1].
    void Blend(int x, int y, Rgb colour, float alpha) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
        alpha = std::min(alpha, 1.0f);
        uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
        // Colours are stored without being multiplied by alpha, hence the division by outA. White
        // at alpha 0.5 over opaque black gives channels of 128 and alpha 255; over an empty pixel
        // it gives channels of 255 and alpha 128.
        const float dstA = float(p[3]) / 255.0f;
        const float outA = alpha + dstA * (1 - alpha);
        auto channel = [&](uint8_t dst, float src) {
            const float value = (src * alpha + float(dst) / 255.0f * dstA * (1 - alpha)) / std::max(outA, 1e-6f);
            return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
        };
        p[0] = channel(p[0], colour.r);
        p[1] = channel(p[1], colour.g);
        p[2] = channel(p[2], colour.b);
        p[3] = uint8_t(std::lround(outA * 255));
    }

    // Covers the pixels of the box [x0, x1) x [y0, y1) for which `inside(x, y)` holds at
    // samples x samples points per pixel, coloured by `shade(x, y)`.
    struct Box {
        int x0, y0, x1, y1;
    };
    // Tests an even grid of points inside each pixel: with samples 4 they sit at 0.125, 0.375,
    // 0.625 and 0.875 each way, and 8 hits of 16 blend at alpha 0.5. The colour is taken once, at
    // the pixel's centre.
    template <typename Inside, typename Shade>
    void Fill(Box box, int samples, Inside inside, Shade shade) {
        const float step = 1.0f / float(samples);
        for (int y = std::max(0, box.y0); y < std::min(height_, box.y1); ++y)
            for (int x = std::max(0, box.x0); x < std::min(width_, box.x1); ++x) {
                int hits = 0;
                for (int sy = 0; sy < samples; ++sy)
                    for (int sx = 0; sx < samples; ++sx)
                        if (inside(float(x) + (float(sx) + 0.5f) * step, float(y) + (float(sy) + 0.5f) * step)) ++hits;
                if (hits) Blend(x, y, shade(float(x) + 0.5f, float(y) + 0.5f), float(hits) / float(samples * samples));
            }
    }
    Box All() const { return {0, 0, width_, height_}; }

    std::string Png() const {
        std::string out;
        // The library takes a plain function pointer, so the lambda captures nothing and reaches
        // `out` through the context pointer.
        stbi_write_png_to_func(
            [](void* context, void* data, int size) {
                static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
            },
            &out, width_, height_, 4, pixels_.data(), width_ * 4);
        return out;
    }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

// A five-pointed star around (cx, cy).
bool InStar(float x, float y, float cx, float cy, float outer, float inner) {
    constexpr float kPi = 3.14159265f;
    std::array<std::pair<float, float>, 10> points{};
    for (int i = 0; i < 10; ++i) {
        // y grows downwards, so starting at -90 degrees puts the first tip on top; steps of 36
        // degrees then alternate outer tips and inner notches.
        const float angle = -kPi / 2 + float(i) * kPi / 5;
        const float radius = i % 2 ? inner : outer;
        points[size_t(i)] = {cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
    }
    bool inside = false;  // even-odd crossing test
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto [xi, yi] = points[i];
        const auto [xj, yj] = points[j];
        // The first test also rules out level edges, so yj - yi is never zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

std::string Medal(Rgb metal, int stars) {
    Canvas canvas(128, 128);
    const float c = 64;
    auto dist = [c](float x, float y) { return std::hypot(x - c, y - c); };
    // Ribbon tails behind the medal.
    const Rgb ribbon{0.16f, 0.30f, 0.62f};
    canvas.Fill(
        {34, 80, 94, 126}, 2,
        [](float x, float y) { return y > 80 && y < 126 && ((x > 34 && x < 54) || (x > 74 && x < 94)); },
        [&](float, float y) { return Scale(ribbon, 1.0f - (y - 80) / 140); });
    // Rim, face with a light from the top left, and the stars of its rank.
    canvas.Fill(
        {8, 8, 120, 120}, 4, [&](float x, float y) { return dist(x, y) < 54; },
        [&](float x, float y) { return Scale(metal, 0.62f + 0.1f * (y - c) / 54); });
    canvas.Fill(
        {17, 17, 111, 111}, 4, [&](float x, float y) { return dist(x, y) < 45; },
        [&](float x, float y) {
            // Light falls off along the diagonal: 1.0 at (32, 32), about 0.88 at the centre and
            // about 0.75 at (96, 96).
            const float light = 1.0f - 0.35f * (x + y - 2 * c + 64) / 180;
            return Mix(Scale(metal, light), Rgb{1, 1, 1}, 0.12f);
        });
    const float spacing = 26;
    for (int i = 0; i < stars; ++i) {
        // Centres the row on the medal: three stars land at x 38, 64 and 90, two at 51 and 77.
        const float sx = c + (float(i) - float(stars - 1) / 2) * spacing;
        const float size = stars == 1 ? 30 : 15;
        const Canvas::Box box{int(sx - size) - 1, int(c - size) - 1, int(sx + size) + 2, int(c + size) + 4};
        canvas.Fill(
            box, 4, [&](float x, float y) { return InStar(x, y, sx, c + 2, size, size * 0.42f); },
            [&](float, float) {
                return Mix(metal, Rgb{1, 1, 1}, 0.55f);
            });
    }
    return canvas.Png();
}

// A sponsor's banner (wide) or picture (square): a gradient, hazard stripes and a dozer blade.
std::string Banner(Rgb colour, int width, int height, int variant) {
    Canvas canvas(width, height);
    const Rgb dark = Scale(colour, 0.45f);
    canvas.Fill(
        canvas.All(), 1, [](float, float) { return true; },
        [&](float, float y) { return Mix(colour, dark, y / float(height)); });
    const float stripeTop = float(height) * 0.82f;
    const Canvas::Box stripes{0, int(stripeTop), width, height};
    canvas.Fill(
        stripes, 2, [&](float x, float y) { return y > stripeTop && int((x + y) / 24) % 2 == 0; },
        [](float, float) {
            return Rgb{0.98f, 0.80f, 0.10f};
        });
    // Takes the bands the yellow pass left out: x + y = 30 falls in band 1, dark, while 10 falls
    // in band 0, yellow.
    canvas.Fill(
        stripes, 2, [&](float x, float y) { return y > stripeTop && int((x + y) / 24) % 2 == 1; },
        [](float, float) {
            return Rgb{0.10f, 0.10f, 0.10f};
        });
    // The blade: a curved plate, and a pile of dirt in front of it.
    const float bx = float(width) * (variant == 1 ? 0.22f : 0.5f), by = float(height) * 0.5f;
    const float bw = float(std::min(width, height)) * 0.34f, bh = bw * 0.55f;
    canvas.Fill(
        {int(bx - bw) - 1, int(by - bh) - 1, int(bx + bw) + 2, int(by + bh) + 2}, 3,
        [&](float x, float y) {
            // u and v run from -1 to 1 across the plate. At its sides the top edge drops to v =
            // -0.75 and the bottom edge rises to 0.85, which gives the curve.
            const float u = (x - bx) / bw, v = (y - by) / bh;
            return std::fabs(u) < 1 && v > -1 + 0.25f * u * u && v < 1 - 0.15f * u * u;
        },
        [&](float, float y) {
            return Mix(Rgb{0.95f, 0.62f, 0.12f}, Rgb{0.65f, 0.38f, 0.05f}, (y - by + bh) / (2 * bh));
        });
    canvas.Fill(
        {int(bx + bw * 1.1f) - 1, int(by - bh * 0.2f) - 1, int(bx + bw * 2.7f) + 2, int(by + bh) + 2}, 3,
        [&](float x, float y) {
            // An ellipse cut flat near its foot. In the 512 square it would span x from about 447
            // to 726, so Fill clips it at the canvas edge.
            const float u = (x - bx - bw * 1.9f) / (bw * 0.8f), v = (y - by - bh * 0.4f) / (bh * 0.6f);
            return u * u + v * v < 1 && y < by + bh * 0.9f;
        },
        [](float, float) {
            return Rgb{0.45f, 0.30f, 0.18f};
        });
    return canvas.Png();
}

}  // namespace

PictureLibrary::PictureLibrary() {
    pictures_["badges/bronzeBadge.png"].draw = [] { return Medal({0.80f, 0.50f, 0.25f}, 1); };
    pictures_["badges/silverBadge.png"].draw = [] { return Medal({0.75f, 0.77f, 0.80f}, 2); };
    pictures_["badges/goldBadge.png"].draw = [] { return Medal({0.95f, 0.76f, 0.20f}, 3); };
    const std::pair<const char*, Rgb> sponsors[] = {
        {"ridgeline", {0.85f, 0.42f, 0.15f}}, {"harbor", {0.15f, 0.40f, 0.70f}}, {"mesa", {0.20f, 0.55f, 0.30f}}};
    for (const auto& [name, colour] : sponsors) {
        // The lambda keeps its own copy of the colour because it runs long after this loop and its
        // array are gone.
        const Rgb c = colour;
        pictures_[std::string("ads/") + name + "-1.png"].draw = [c] { return Banner(c, 512, 256, 1); };
        pictures_[std::string("ads/") + name + "-2.png"].draw = [c] { return Banner(c, 512, 512, 2); };
    }
}

std::optional<std::string_view> PictureLibrary::Find(std::string_view name) const {
    const auto it = pictures_.find(name);
    if (it == pictures_.end()) return std::nullopt;
    const Picture& picture = it->second;
    // Callers that arrive during the first drawing wait for it. If drawing throws, the flag stays
    // unset and the next call tries again. The bytes never change afterwards, so the returned view
    // stays valid as long as the library lives.
    std::call_once(picture.drawn, [&] { picture.png = picture.draw(); });
    return std::string_view(picture.png);
}

std::vector<std::string> PictureLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, png] : pictures_) names.push_back(name);
    return names;
}

}  // namespace devplatform
