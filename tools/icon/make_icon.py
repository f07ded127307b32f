#!/usr/bin/env python3
"""Draws the game's desktop icon (a yellow dozer on a dirt mound under a sky) as a 256x256 PNG.

Pure Python (zlib only), same bytes every run, so the icon needs no image program or outside art.
Usage: make_icon.py OUT.png
"""
import struct
import sys
import zlib

SIZE = 256


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def pixel(x, y):
    """RGBA of one pixel: transparent corners, sky, mound, dozer body, cab, tracks, blade."""
    if not inside_round_rect(x, y, 8, 8, 247, 247, 40):
        return (0, 0, 0, 0)
    # Tracks: dark rounded band with light rollers.
    if inside_round_rect(x, y, 56, 168, 196, 200, 16):
        for cx in (74, 102, 130, 158, 180):
            if (x - cx) ** 2 + (y - 184) ** 2 <= 64:
                return (150, 150, 150, 255)
        return (40, 40, 44, 255)
    # Blade: a tall plate in front (left) with a dark edge.
    if 30 <= x <= 48 and 120 <= y <= 204:
        return (90, 90, 96, 255) if x < 34 or y > 198 else (200, 160, 30, 255)
    if 48 < x <= 64 and 150 <= y <= 160:  # the arm holding it
        return (60, 60, 64, 255)
    # Body and cab.
    if inside_round_rect(x, y, 62, 128, 200, 170, 8):
        return (245, 190, 30, 255)
    if inside_round_rect(x, y, 110, 76, 176, 130, 8):
        if inside_round_rect(x, y, 120, 86, 166, 120, 4):
            return (150, 200, 230, 255)  # window
        return (245, 190, 30, 255)
    if 184 <= x <= 192 and 100 <= y <= 128:  # exhaust
        return (50, 50, 54, 255)
    # Ground: a dirt mound in front of the blade, then the ground line.
    if y >= 204 or (x - 20) ** 2 / 900.0 + (y - 210) ** 2 / 2500.0 <= 1.0:
        return (120, 80, 45, 255) if (x // 12 + y // 12) % 2 else (135, 92, 52, 255)
    # Sky, lighter towards the horizon.
    t = y / SIZE
    return (int(90 + 100 * t), int(150 + 70 * t), int(230 + 20 * t), 255)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUT.png")
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(sys.argv[1], "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
