#!/usr/bin/env python3
"""Writes the game's material and interface pictures as small PNGs, deterministically.

Soil layers, tread, target-view pictures, the interface panel, buttons, icons and badges,
in bright toy colours. The PNG writer and tileable noise come from the render demo's
generator, so both make pictures the same way.

    python3 tools/textures/make_game_textures.py [output folder]

The default output folder is assets/Resources/Textures.
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_render_demo_assets import clamp8, fbm, hash01, write_png  # noqa: E402

# ---------------------------------------------------------------- materials

# Soil layers, top to bottom: topsoil, clay, sand with gravel, rock.
LAYERS = (
    ("DirtLayer0", (150, 100, 60), 0.93, 11),
    ("DirtLayer1", (196, 120, 70), 0.96, 23),
    ("DirtLayer2", (222, 184, 120), 0.85, 37),
    ("DirtLayer3", (140, 132, 128), 0.80, 41),
)


def soil(colour, pebble_threshold, seed, size=64):
    px = []
    for y in range(size):
        for x in range(size):
            v = 0.82 + 0.3 * fbm(x, y, size, seed)
            if hash01(x // 3, y // 3, seed + 9) > pebble_threshold:
                v *= 0.8 if hash01(x // 3, y // 3, seed + 4) > 0.5 else 1.15  # dark and light pebbles
            grain = (hash01(x, y, seed + 5) - 0.5) * 0.08
            px.append(tuple(clamp8(c * (v + grain)) for c in colour) + (255,))
    return px


def grass(size=64, seed=51):
    px = []
    for y in range(size):
        for x in range(size):
            n = fbm(x, y, size, seed)
            blade = hash01(x, y // 3, seed + 3)
            flower = hash01(x // 2, y // 2, seed + 8) > 0.992
            if flower:
                px.append((255, 236, 90, 255))
                continue
            g = 0.85 + 0.25 * n + (blade - 0.5) * 0.15
            px.append((clamp8(96 * g), clamp8(190 * g), clamp8(70 * g), 255))
    return px


def tread(size=64):
    """A rubber track: dark plates with raised cleats, tiling along V (the track scrolls it)."""
    px = []
    for y in range(size):
        for x in range(size):
            plate = (y % 16) / 16.0
            cleat = 0.25 < plate < 0.55
            edge = x < 4 or x >= size - 4
            v = 70 if cleat else 48
            if edge:
                v = 60
            if abs(plate - 0.25) < 0.04 or abs(plate - 0.55) < 0.04:
                v = 95  # a highlight on the cleat's edge
            v += (hash01(x, y, 7) - 0.5) * 8
            px.append((clamp8(v), clamp8(v), clamp8(v * 1.05), 255))
    return px


# ---------------------------------------------------------------- shapes

def rounded_box(px, py, hw, hh, r):
    """Signed distance to a rounded rectangle centred on the origin."""
    qx, qy = abs(px) - hw + r, abs(py) - hh + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def coverage(d):
    """Antialiased inside-ness of a signed distance in pixels."""
    return max(0.0, min(1.0, 0.5 - d))


def picture(size, shade):
    """shade(x, y) -> (r, g, b, a) with floats 0..1 at pixel centres, y down."""
    px = []
    for y in range(size):
        for x in range(size):
            r, g, b, a = shade(x + 0.5, y + 0.5)
            px.append((clamp8(r * 255), clamp8(g * 255), clamp8(b * 255), clamp8(a * 255)))
    return px


def over(top, bottom):
    """Composites one straight-alpha colour over another."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)) + (a,)


def panel(size=64):
    """A white rounded panel with a soft blue rim (stretched with fixed corners)."""
    c = size / 2

    def shade(x, y):
        d = rounded_box(x - c, y - c, c - 2, c - 2, 14)
        rim = coverage(d) - coverage(d + 4)
        body = (1.0, 1.0, 1.0, coverage(d + 4) * 0.96)
        return over((0.35, 0.62, 0.95, rim), body)

    return picture(size, shade)


def button(face, size=64):
    """A glossy rounded button with a darker base edge."""
    c = size / 2
    dark = tuple(v * 0.72 for v in face)

    def shade(x, y):
        base = rounded_box(x - c, y - c + 2, c - 3, c - 5, 16)
        top = rounded_box(x - c, y - c - 1, c - 3, c - 6, 15)
        colour = over(face + (coverage(top),), dark + (coverage(base),))
        gloss = 0.35 * coverage(rounded_box(x - c, y - c * 0.62, c - 10, c * 0.22, 8))
        return over((1.0, 1.0, 1.0, gloss * colour[3]), colour)

    return picture(size, shade)


def icon(kind, size=64):
    """White glyphs on transparent (buttons tint them)."""
    c = size / 2

    def inside(x, y):
        u, v = (x - c) / c, (y - c) / c
        if kind == "Pause":
            return max(coverage(rounded_box(x - c * 0.7, y - c, c * 0.14, c * 0.5, 3)),
                       coverage(rounded_box(x - c * 1.3, y - c, c * 0.14, c * 0.5, 3)))
        if kind == "Play":
            # A triangle pointing right.
            d = max(-u - 0.35, abs(v) * 1.15 + u * 0.66 - 0.42)
            return coverage(d * c)
        if kind in ("Sound", "Mute"):
            body = coverage(rounded_box(x - c * 0.62, y - c, c * 0.16, c * 0.2, 2))
            horn = coverage(max(-u - 0.3, abs(v) - 0.22 - (u + 0.3) * 0.9, u + 0.05) * c)
            shape = max(body, horn)
            if kind == "Sound":
                r = math.hypot(u, v)
                for ring in (0.32, 0.55):
                    if u > 0.12:
                        shape = max(shape, coverage((abs(r - ring) - 0.05) * c))
            else:
                for sx in (1, -1):
                    d = abs((u - 0.42) * sx - v) / math.sqrt(2) - 0.05
                    if abs(u - 0.42) < 0.22 and abs(v) < 0.22:
                        shape = max(shape, coverage(d * c))
            return shape
        if kind == "Restart":
            r = math.hypot(u, v)
            angle = math.atan2(v, u)
            ring = coverage((abs(r - 0.5) - 0.1) * c) if angle > -1.2 or angle < -2.6 else 0.0
            head = coverage(max(abs(u - 0.12) - 0.2 + (v + 0.5) * 0.0, abs(v + 0.5) - 0.2 + abs(u - 0.12) * 0.9) * c) if u > -0.1 else 0.0
            return max(ring, head)
        if kind == "Home":
            roof = coverage(max(abs(u) * 0.9 - 0.66 - v, v + 0.02) * c)
            house = coverage(rounded_box(x - c, y - c * 1.3, c * 0.42, c * 0.32, 2))
            door = coverage(rounded_box(x - c, y - c * 1.45, c * 0.12, c * 0.2, 2))
            return max(roof, house) * (1 - door)
        if kind == "Close":
            d = min(abs(u - v), abs(u + v)) / math.sqrt(2) - 0.09
            return coverage(max(d, max(abs(u), abs(v)) - 0.5) * c)
        return 0.0

    return picture(size, lambda x, y: (1.0, 1.0, 1.0, inside(x, y)))


def badge(metal, size=128):
    """A round medal with a ribbon-blue rim and a star in the middle."""
    c = size / 2
    light = tuple(min(1.0, v * 1.25) for v in metal)

    def star(u, v):
        angle = math.atan2(u, -v)
        r = math.hypot(u, v)
        sector = (angle % (2 * math.pi / 5)) / (2 * math.pi / 5) - 0.5
        edge = 0.22 + 0.2 * (1 - abs(sector) * 2) ** 2
        return (r - edge) * c

    def shade(x, y):
        u, v = (x - c) / c, (y - c) / c
        r = math.hypot(u, v)
        disc = coverage((r - 0.92) * c)
        rim = coverage((r - 0.92) * c) - coverage((r - 0.8) * c)
        face = over(light + (coverage((r - 0.72) * c) * max(0.0, -v * 0.5 + 0.3),), metal + (disc,))
        face = over((0.2, 0.45, 0.9, rim), face)
        return over((1.0, 1.0, 0.96, coverage(star(u, v)) * 0.95), face)

    return picture(size, shade)


def target_view(size=128):
    """The target view's ground: a bright grid over soft green, where the finished shape
    shows; and a striped hatch for areas to dig."""
    def shade(x, y):
        gx, gy = x % 16, y % 16
        line = 1.0 if gx < 1.5 or gy < 1.5 else 0.0
        base = (0.55, 0.85, 0.6, 0.55)
        return over((1.0, 1.0, 1.0, line * 0.8), base)

    return picture(size, shade)


def dig_hatch(size=64):
    def shade(x, y):
        stripe = ((x + y) % 16) < 7
        return (1.0, 0.78, 0.2, 0.7 if stripe else 0.25)

    return picture(size, shade)


def fill_ghost(size=64):
    """A target view's voxel to fill back: see-through, crossed by small plus signs (the dig
    hatch's counterpart, told apart by its shape)."""
    def shade(x, y):
        gx, gy = x % 16, y % 16
        plus = (abs(gx - 8) < 1.6 and 3 < gy < 13) or (abs(gy - 8) < 1.6 and 3 < gx < 13)
        return (1.0, 1.0, 1.0, 0.9) if plus else (0.55, 0.75, 1.0, 0.28)

    return picture(size, shade)


def dig_marked(size=64):
    """Dirt to dig away in a dig field: topsoil crossed by dark diagonal stripes, so it is told
    from the grass it lies in by its pattern, not only its colour."""
    soil_px = soil(LAYERS[0][1], LAYERS[0][2], LAYERS[0][3], size)
    out = []
    for y in range(size):
        for x in range(size):
            r, g, b, a = soil_px[y * size + x]
            if (x + y) % 16 < 5:
                r, g, b = int(r * 0.35), int(g * 0.35), int(b * 0.35)
            out.append((r, g, b, a))
    return out


# Seven segments (a to g) per digit, each a box in a 0..1 cell: x0, y0, x1, y1 (y down).
SEGMENTS = {"a": (0.2, 0.1, 0.8, 0.22), "b": (0.68, 0.1, 0.8, 0.55), "c": (0.68, 0.45, 0.8, 0.9),
            "d": (0.2, 0.78, 0.8, 0.9), "e": (0.2, 0.45, 0.32, 0.9), "f": (0.2, 0.1, 0.32, 0.55),
            "g": (0.2, 0.44, 0.8, 0.56)}
DIGITS = {1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc", 7: "abc", 8: "abcdefg",
          9: "abcdfg"}


def depth_digit(n, size=64, fill=False):
    """A depth guide's cell: how many voxels the column still has to lose, as a white digit with
    a black rim on dark soil (the number reads whatever the colours look like); with `fill`, how
    many it wants back: a plus sign and a dark digit on pale sand."""
    boxes = [SEGMENTS[k] for k in DIGITS[n]]
    if fill:  # the digit moved right, a plus sign on its left
        boxes = [(0.3 + x0 * 0.7, y0, 0.3 + x1 * 0.7, y1) for x0, y0, x1, y1 in boxes]
        boxes += [(0.06, 0.45, 0.34, 0.55), (0.15, 0.36, 0.25, 0.64)]
    ink, rim, ground = ((0.08, 0.08, 0.08, 1.0), (1.0, 1.0, 1.0, 1.0), (0.86, 0.8, 0.62, 1.0)) if fill else \
        ((1.0, 1.0, 1.0, 1.0), (0.05, 0.05, 0.05, 1.0), (0.3, 0.22, 0.15, 1.0))

    def inside(u, v, grow):
        return any(x0 - grow <= u <= x1 + grow and y0 - grow <= v <= y1 + grow for x0, y0, x1, y1 in boxes)

    def shade(x, y):
        # A voxel's top face takes the picture's columns along +z and its rows along +x: turned
        # so, the digit stands upright to a player driving forward (+z).
        u, v = y / size, 1 - x / size
        if inside(u, v, 0.0):
            return ink
        if inside(u, v, 0.06):
            return rim
        edge = min(u, v, 1 - u, 1 - v)
        return (0.95, 0.85, 0.2, 1.0) if edge < 0.05 else ground

    return picture(size, shade)


def target_area(size=128):
    """A pile's target area, told apart without colour: a bold frame with a dark rim, four
    arrow heads pointing in from the sides and a checker inside (dig targets are hatched
    diagonally instead)."""
    half = size / 2

    def shade(x, y):
        u, v = (x - half) / half, (y - half) / half   # -1..1 (x, y are pixel centres)
        edge = max(abs(u), abs(v))
        if 0.80 <= edge <= 0.94:
            return (1.0, 1.0, 1.0, 1.0)                          # the frame
        if 0.76 <= edge < 0.80 or 0.94 < edge <= 0.98:
            return (0.08, 0.08, 0.08, 0.9)                       # its dark rim
        # Arrow heads: triangles from the frame's middles toward the centre.
        for a, b in ((u, v), (-u, v), (v, u), (-v, u)):
            depth = 0.76 - a                                     # 0 at the frame, growing inwards
            if a < 0.76 and depth <= 0.3 and abs(b) <= 0.3 - depth:
                return (1.0, 1.0, 1.0, 0.95)
        checker = (int((u + 1) * 4) + int((v + 1) * 4)) % 2 == 0
        return (1.0, 1.0, 1.0, 0.42 if checker else 0.1)

    return picture(size, shade)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Resources", "Textures")
    folder = sys.argv[1] if len(sys.argv) > 1 else root
    made = {}
    for name, colour, pebbles, seed in LAYERS:
        made[name] = (64, soil(colour, pebbles, seed))
    made["GrassTop"] = (64, grass())
    made["Tread"] = (64, tread())
    made["TargetView"] = (128, target_view())
    made["TargetDig"] = (64, dig_hatch())
    made["TargetArea"] = (128, target_area())
    made["DigMarked"] = (64, dig_marked())
    made["TargetFill"] = (64, fill_ghost())
    for n in DIGITS:
        made[f"DepthGuide{n}"] = (64, depth_digit(n))
        made[f"FillGuide{n}"] = (64, depth_digit(n, fill=True))
    made["UIPanel"] = (64, panel())
    made["Button"] = (64, button((1.0, 0.78, 0.18)))
    made["ButtonPressed"] = (64, button((0.86, 0.62, 0.1)))
    made["ButtonDisabled"] = (64, button((0.7, 0.7, 0.7)))
    for kind in ("Pause", "Play", "Sound", "Mute", "Restart", "Home", "Close"):
        made["Icon" + kind] = (64, icon(kind))
    made["BadgeGold"] = (128, badge((0.98, 0.78, 0.2)))
    made["BadgeSilver"] = (128, badge((0.78, 0.8, 0.85)))
    made["BadgeBronze"] = (128, badge((0.8, 0.5, 0.25)))
    for name, (size, px) in made.items():
        write_png(os.path.join(folder, name + ".png"), size, size, px)
        print(f"{name}.png {size}x{size}")


if __name__ == "__main__":
    main()
