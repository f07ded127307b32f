#!/usr/bin/env python3
"""Writes the interface sprites (rounded panels and buttons, a soft shadow) as small PNGs,
deterministically. They are white, so an Image's colour tints them; draw them sliced with
the border given in each comment.

Run from the repository root: python3 tools/ui/make_ui_sprites.py
Only the standard library is used.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_render_demo_assets import write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Resources", "UI")


def rounded_distance(x, y, size, radius):
    """Signed distance from a pixel centre to a rounded square's edge (negative inside)."""
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return math.hypot(x - cx, y - cy) - radius


def rounded(size, radius, shade=0.0):
    """A white rounded square with an anti-aliased edge; `shade` darkens the lower part a
    little, so buttons read as raised."""
    pixels = []
    for y in range(size):
        for x in range(size):
            d = rounded_distance(x + 0.5, y + 0.5, size, radius)
            a = min(max(0.5 - d, 0.0), 1.0)
            v = 1.0 - shade * max(0.0, (y + 0.5) / size - 0.55) / 0.45
            c = int(round(255 * v))
            pixels.append((c, c, c, int(round(255 * a))))
    return pixels


def shadow(size, radius, blur):
    """A soft dark blot to lay under panels."""
    pixels = []
    inner = radius + blur
    for y in range(size):
        for x in range(size):
            d = rounded_distance(x + 0.5, y + 0.5, size, inner) + blur
            t = min(max(d / blur, 0.0), 1.0)
            a = (1.0 - t) ** 2
            pixels.append((0, 0, 0, int(round(255 * a))))
    return pixels


def main():
    write_png(os.path.join(OUT, "Panel.png"), 64, 64, rounded(64, 18))          # border 22
    write_png(os.path.join(OUT, "Button.png"), 64, 64, rounded(64, 24, 0.12))   # border 28
    write_png(os.path.join(OUT, "Pill.png"), 32, 32, rounded(32, 16))           # border 15
    write_png(os.path.join(OUT, "Shadow.png"), 96, 96, shadow(96, 18, 16))      # border 40


if __name__ == "__main__":
    main()
