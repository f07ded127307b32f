#!/usr/bin/env python3
"""Writes the pictures of the menu, intro and tutorial scenes as small PNGs, deterministically:
the guide's four flip-book frames (a site foreman in a hard hat, waving) and the tutorial's
hint signs (a board with a pictogram: drive on, blade down, fill the hole, the end flag).

    python3 tools/textures/make_scene_pictures.py [output folder]

The default output folder is assets/Resources/Textures. Only the standard library is used.
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_render_demo_assets import write_png  # noqa: E402


def cover(d, soft=1.0):
    """Coverage of a pixel whose centre is `d` pixels from an edge (negative inside)."""
    return min(max(0.5 - d / soft, 0.0), 1.0)


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def box(x, y, cx, cy, hw, hh, r=0.0):
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def segment(x, y, ax, ay, bx, by, r):
    """Distance to a thick line from a to b (a capsule of radius r)."""
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t) - r


def triangle(x, y, pts):
    """Signed distance to a convex triangle (negative inside), approximate at the corners."""
    (ax, ay), (bx, by), (qx, qy) = pts
    if (bx - ax) * (qy - ay) - (by - ay) * (qx - ax) < 0:   # either winding
        pts = [pts[0], pts[2], pts[1]]
    d = -1e9
    for i in range(3):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % 3]
        nx, ny = by - ay, -(bx - ax)
        n = math.hypot(nx, ny)
        d = max(d, ((x - ax) * nx + (y - ay) * ny) / n)
    return d


def paint(width, height, layers):
    """Layers of (distance function, colour) drawn in order over a clear background."""
    pixels = []
    for j in range(height):
        for i in range(width):
            x, y = i + 0.5, j + 0.5
            r = g = b = a = 0.0
            for dist, colour in layers:
                c = cover(dist(x, y))
                if c <= 0.0:
                    continue
                cr, cg, cb = colour
                na = c + a * (1.0 - c)
                r = (cr * c + r * a * (1.0 - c)) / na
                g = (cg * c + g * a * (1.0 - c)) / na
                b = (cb * c + b * a * (1.0 - c)) / na
                a = na
            pixels.append((int(round(r)), int(round(g)), int(round(b)), int(round(255 * a))))
    return pixels


SKIN = (236, 190, 150)
HAT = (250, 196, 40)
VEST = (246, 124, 40)
STRIPE = (240, 240, 220)
SHIRT = (70, 110, 170)
TROUSERS = (52, 64, 90)
INK = (34, 42, 58)
WHITE = (250, 250, 245)


def guide_frame(wave, width=128, height=192):
    """The foreman, his right arm raised and turned by `wave` degrees from upright."""
    cx = width / 2
    hand_len = 42
    angle = math.radians(wave)
    sx, sy = cx + 22, 86                     # shoulder (y grows downwards)
    hx, hy = sx + hand_len * math.sin(angle), sy - hand_len * math.cos(angle)
    layers = [
        (lambda x, y: box(x, y, cx - 11, 160, 9, 26, 4), TROUSERS),
        (lambda x, y: box(x, y, cx + 11, 160, 9, 26, 4), TROUSERS),
        (lambda x, y: box(x, y, cx - 12, 186, 12, 5, 3), INK),
        (lambda x, y: box(x, y, cx + 12, 186, 12, 5, 3), INK),
        (lambda x, y: segment(x, y, cx - 22, 88, cx - 30, 128, 7), SHIRT),
        (lambda x, y: circle(x, y, cx - 30, 130, 7), SKIN),
        (lambda x, y: box(x, y, cx, 108, 24, 30, 10), VEST),
        (lambda x, y: box(x, y, cx, 112, 24, 3), STRIPE),
        (lambda x, y: box(x, y, cx, 126, 24, 3), STRIPE),
        (lambda x, y: segment(x, y, sx, sy, hx, hy, 7), SHIRT),
        (lambda x, y: circle(x, y, hx, hy, 8), SKIN),
        (lambda x, y: circle(x, y, cx, 56, 21), SKIN),
        (lambda x, y: circle(x, y, cx - 7, 54, 2.6), INK),
        (lambda x, y: circle(x, y, cx + 7, 54, 2.6), INK),
        # A smile: a thick arc below the eyes.
        (lambda x, y: max(abs(circle(x, y, cx, 58, 9)) - 1.6, 62 - y), INK),
        (lambda x, y: max(circle(x, y, cx, 46, 23), y - 44), HAT),
        (lambda x, y: box(x, y, cx, 44, 28, 3.5, 3), HAT),
    ]
    return paint(width, height, layers)


BOARD = (246, 150, 44)


def sign(kind, size=128):
    """A rounded orange board with a white pictogram and a dark rim."""
    c = size / 2
    layers = [(lambda x, y: box(x, y, c, c, 60, 60, 16), INK),
              (lambda x, y: box(x, y, c, c, 55, 55, 12), BOARD)]
    if kind == "Drive":      # an arrow pointing on, up the board
        layers += [(lambda x, y: box(x, y, c, c + 14, 10, 24), WHITE),
                   (lambda x, y: triangle(x, y, [(c, 26), (c + 30, 64), (c - 30, 64)]), WHITE)]
    elif kind == "Blade":    # the blade bar with an arrow down onto it
        layers += [(lambda x, y: box(x, y, c, 90, 36, 8, 3), WHITE),
                   (lambda x, y: box(x, y, c, 44, 7, 16), WHITE),
                   (lambda x, y: triangle(x, y, [(c, 76), (c + 20, 54), (c - 20, 54)]), WHITE)]
    elif kind == "Hole":     # a pile above a hole
        layers += [(lambda x, y: max(circle(x, y, c, 62, 24), y - 62), WHITE),
                   (lambda x, y: box(x, y, c, 88, 36, 9, 4), INK),
                   (lambda x, y: triangle(x, y, [(c, 82), (c + 12, 70), (c - 12, 70)]), WHITE)]
    elif kind == "Flag":     # the end point's flag
        layers += [(lambda x, y: box(x, y, c - 22, c + 4, 4, 38), WHITE),
                   (lambda x, y: triangle(x, y, [(c - 18, 30), (c + 34, 48), (c - 18, 66)]), WHITE)]
    return paint(size, size, layers)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Resources", "Textures")
    os.makedirs(folder, exist_ok=True)
    for i, wave in enumerate((10, 30, 50, 30)):
        write_png(os.path.join(folder, f"Guide{i}.png"), 128, 192, guide_frame(wave))
    for kind in ("Drive", "Blade", "Hole", "Flag"):
        write_png(os.path.join(folder, f"Sign{kind}.png"), 128, 128, sign(kind))


if __name__ == "__main__":
    main()
