/*
 * Converts between RGB and HSV by cutting the hue circle into six sextants, with red, green and
 * blue at 0, 2 and 4. Both directions wrap the hue with Mathf::Repeat.
 */
#include "engine/core/math/Color.h"

#include <cmath>

namespace engine {

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    const float maxC = Mathf::Max(Mathf::Max(rgb.r, rgb.g), rgb.b);
    const float minC = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
    const float delta = maxC - minC;
    v = maxC;
    // Black or grey input leaves here, because the divisions by maxC and delta below need both to
    // be positive.
    if (maxC <= 0.0f || delta <= 0.0f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = delta / maxC;
    float hue;  // in sextants, [0, 6)
    if (rgb.r >= maxC) {
        hue = (rgb.g - rgb.b) / delta;  // between yellow and magenta
    } else if (rgb.g >= maxC) {
        hue = 2.0f + (rgb.b - rgb.r) / delta;  // between cyan and yellow
    } else {
        hue = 4.0f + (rgb.r - rgb.g) / delta;  // between magenta and cyan
    }
    // Reds leaning to blue have a negative hue: (1, 0, 0.5) gives -0.5 sextants, which wraps to
    // about 0.917.
    h = Mathf::Repeat(hue / 6.0f, 1.0f);
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color c{v, v, v, 1.0f};
    if (s > 0.0f) {
        // With h = 0.25 and s = v = 1, hue is 1.5, sector 1 and f 0.5, giving (0.5, 1, 0).
        const float hue = Mathf::Repeat(h, 1.0f) * 6.0f;
        const int sector = Mathf::Min(static_cast<int>(std::floor(hue)), 5);
        const float f = hue - static_cast<float>(sector);
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
            case 0:
                c = {v, t, p, 1.0f};
                break;
            case 1:
                c = {q, v, p, 1.0f};
                break;
            case 2:
                c = {p, v, t, 1.0f};
                break;
            case 3:
                c = {p, q, v, 1.0f};
                break;
            case 4:
                c = {t, p, v, 1.0f};
                break;
            default:
                c = {v, p, q, 1.0f};
                break;
        }
    }
    if (!hdr) {
        c.r = Mathf::Clamp01(c.r);
        c.g = Mathf::Clamp01(c.g);
        c.b = Mathf::Clamp01(c.b);
    }
    return c;
}

}  // namespace engine
