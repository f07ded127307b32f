#!/usr/bin/env python3
"""Writes the dozer's meshes (".mesh.json" files the engine's MeshFilter reads).

Static parts that share a look are merged into one mesh with vertex colours, so the whole
machine draws in a handful of calls:
  Hull      the frame, engine hood and grille, cab with windows, roof, lamps, exhaust stack,
            fenders, track frames with their sprockets, idlers and road wheels (vertex colours)
  Track     one track loop around sprocket, idler and road wheels; its V runs along the loop
            in texture tiles, so scrolling the tread texture moves the cleats round it
  Blade     the curved moldboard with its cutting edge, end bits and arm brackets
  PushArms  the C-frame: push arms from their trunnions on the frame to the blade's king pin
  Load      the heap of dirt the blade holds (scaled by the load's animation)

Engine space: left-handed, Y up, +Z the dozer's front; front faces wind so that
Cross(b - a, c - a) points outwards. Deterministic: the same files every run.

    python3 tools/dozer/make_dozer_meshes.py [output folder]

The default output folder is assets/Resources/Dozer/Meshes.
"""

import json
import math
import os
import sys

# ---------------------------------------------------------------- palette (linear 0..1)

PAINT = (0.93, 0.66, 0.09, 1.0)  # machine yellow
PAINT_DARK = (0.72, 0.50, 0.07, 1.0)  # shaded trim of the same paint
FRAME = (0.17, 0.17, 0.18, 1.0)  # black frame, grille, cutting edge
STEEL = (0.42, 0.43, 0.45, 1.0)
WORN = (0.60, 0.58, 0.54, 1.0)  # the blade's polished face
GLASS = (0.20, 0.30, 0.40, 1.0)
LAMP = (1.0, 0.96, 0.78, 1.0)
TAIL = (0.85, 0.18, 0.12, 1.0)
BEACON = (1.0, 0.55, 0.10, 1.0)
RUBBER = (0.13, 0.13, 0.14, 1.0)


# ---------------------------------------------------------------- vector helpers

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    length = math.sqrt(dot(a, a))
    return (0.0, 1.0, 0.0) if length == 0 else mul(a, 1.0 / length)


def centroid(points):
    n = float(len(points))
    return (sum(p[0] for p in points) / n, sum(p[1] for p in points) / n, sum(p[2] for p in points) / n)


# ---------------------------------------------------------------- mesh builder

class MeshBuilder:
    def __init__(self):
        self.positions, self.normals, self.uv, self.colors, self.indices = [], [], [], [], []

    def vertex(self, p, n, color, uv=(0.0, 0.0)):
        self.positions.append(p)
        self.normals.append(n)
        self.colors.append(color)
        self.uv.append(uv)
        return len(self.positions) - 1

    def triangle(self, a, b, c, outward):
        """Indices a, b, c wound so that the face looks along `outward`."""
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        if dot(cross(sub(pb, pa), sub(pc, pa)), outward) < 0:
            b, c = c, b
        self.indices += [a, b, c]

    def quad(self, corners, normal, color, uvs=None):
        """A flat quad (corners in order round its edge) facing `normal`."""
        uvs = uvs or [(0, 0), (0, 1), (1, 1), (1, 0)]
        ids = [self.vertex(p, normal, color, t) for p, t in zip(corners, uvs)]
        self.triangle(ids[0], ids[1], ids[2], normal)
        self.triangle(ids[0], ids[2], ids[3], normal)

    def hexahedron(self, c, color):
        """Eight corners: c[0..3] the bottom ring, c[4..7] the top ring above them."""
        middle = centroid(c)
        faces = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
        for f in faces:
            pts = [c[i] for i in f]
            n = norm(cross(sub(pts[2], pts[0]), sub(pts[3], pts[1])))
            if dot(n, sub(centroid(pts), middle)) < 0:
                n = mul(n, -1.0)
            self.quad(pts, n, color)

    def box(self, lo, hi, color):
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        self.hexahedron([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1),
                         (x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], color)

    def prism_x(self, outline, x0, x1, color, smooth=False):
        """A 2D outline in (z, y), convex, extruded along X from x0 to x1: caps and sides."""
        n = len(outline)
        mid = (sum(p[0] for p in outline) / n, sum(p[1] for p in outline) / n)
        for x, nx in ((x0, -1.0), (x1, 1.0)):
            centre = self.vertex((x, mid[1], mid[0]), (nx, 0.0, 0.0), color)
            ring = [self.vertex((x, p[1], p[0]), (nx, 0.0, 0.0), color) for p in outline]
            for i in range(n):
                self.triangle(centre, ring[i], ring[(i + 1) % n], (nx, 0.0, 0.0))
        for i in range(n):
            a, b = outline[i], outline[(i + 1) % n]
            if smooth:
                na = norm((0.0, a[1] - mid[1], a[0] - mid[0]))
                nb = norm((0.0, b[1] - mid[1], b[0] - mid[0]))
            else:
                edge = norm((0.0, (a[1] + b[1]) / 2 - mid[1], (a[0] + b[0]) / 2 - mid[0]))
                na = nb = edge
            ids = [self.vertex((x0, a[1], a[0]), na, color), self.vertex((x1, a[1], a[0]), na, color),
                   self.vertex((x1, b[1], b[0]), nb, color), self.vertex((x0, b[1], b[0]), nb, color)]
            out = norm(add(na, nb))
            self.triangle(ids[0], ids[1], ids[2], out)
            self.triangle(ids[0], ids[2], ids[3], out)

    def cylinder(self, axis, centre, radius, length, color, segments=16):
        """A capped cylinder along the X or Y axis, `centre` at its middle."""
        half = length / 2.0
        ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments))
                for i in range(segments)]
        if axis == "x":
            outline = [(centre[2] + radius * c, centre[1] + radius * s) for c, s in ring]
            self.prism_x(outline, centre[0] - half, centre[0] + half, color, smooth=True)
            return
        # Along Y: sides and two caps.
        cx, cy, cz = centre
        for y, ny in ((cy - half, -1.0), (cy + half, 1.0)):
            mid = self.vertex((cx, y, cz), (0.0, ny, 0.0), color)
            ids = [self.vertex((cx + radius * c, y, cz + radius * s), (0.0, ny, 0.0), color) for c, s in ring]
            for i in range(segments):
                self.triangle(mid, ids[i], ids[(i + 1) % segments], (0.0, ny, 0.0))
        for i in range(segments):
            (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % segments]
            n0, n1 = (c0, 0.0, s0), (c1, 0.0, s1)
            ids = [self.vertex((cx + radius * c0, cy - half, cz + radius * s0), n0, color),
                   self.vertex((cx + radius * c1, cy - half, cz + radius * s1), n1, color),
                   self.vertex((cx + radius * c1, cy + half, cz + radius * s1), n1, color),
                   self.vertex((cx + radius * c0, cy + half, cz + radius * s0), n0, color)]
            out = norm(add(n0, n1))
            self.triangle(ids[0], ids[1], ids[2], out)
            self.triangle(ids[0], ids[2], ids[3], out)

    def to_json(self, with_uv=False, with_colors=True):
        def flat(values, digits=4):
            return [round(v, digits) + 0.0 for item in values for v in item]

        doc = {"version": 1, "positions": flat(self.positions), "normals": flat(self.normals, 3)}
        if with_uv:
            doc["uv"] = flat(self.uv)
        if with_colors:
            doc["colors"] = flat(self.colors, 3)
        doc["submeshes"] = [self.indices]
        return doc


# ---------------------------------------------------------------- the running gear

TRACK_X = 0.8  # the tracks' middles, either side
TRACK_WIDTH = 0.36
TRACK_THICKNESS = 0.06
SPROCKET = ((-1.10, -0.30), 0.26)  # (z, y) centre and the band's inner radius round it
IDLER = ((1.12, -0.47), 0.24)
ROAD_WHEEL_Y = -0.55
ROAD_WHEEL_R = 0.15
ROAD_WHEELS_Z = (-0.78, -0.39, 0.0, 0.39, 0.78)
# The drive scrolls a tread by 1.5 texture tiles a second at full input (DozerUserControl);
# the loop holds as many tiles as makes that the template's top speed (5 mph), so at full
# speed the cleats on the ground stand still under the moving dozer.
TREAD_TILES_PER_SECOND = 1.5
TOP_SPEED = 5.0 / 2.23693629  # metres a second


def track_circles():
    return [SPROCKET, IDLER] + [((z, ROAD_WHEEL_Y), ROAD_WHEEL_R) for z in ROAD_WHEELS_Z]


def convex_hull(points):
    points = sorted(set(points))
    if len(points) < 3:
        return points

    def turn(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in points:
        while len(lower) >= 2 and turn(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(points):
        while len(upper) >= 2 and turn(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]  # counter-clockwise in (z, y)


def track_path(step=0.04):
    """The band's inner line round the wheels, resampled evenly: [(z, y, normal_z, normal_y)].

    It runs forward along the ground and back over the top, so a texture scrolled towards
    lower V moves the ground side back and the top forward, as a track driving forward does."""
    samples = []
    for (cz, cy), r in track_circles():
        for i in range(96):
            a = 2 * math.pi * i / 96
            samples.append((round(cz + r * math.cos(a), 6), round(cy + r * math.sin(a), 6)))
    hull = convex_hull(samples)  # counter-clockwise in (z, y): along the bottom towards +z
    lengths = [0.0]
    for i in range(len(hull)):
        a, b = hull[i], hull[(i + 1) % len(hull)]
        lengths.append(lengths[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    total = lengths[-1]
    count = int(round(total / step))
    path, seg = [], 0
    for k in range(count):
        s = total * k / count
        while lengths[seg + 1] < s:
            seg += 1
        a, b = hull[seg], hull[(seg + 1) % len(hull)]
        t = (s - lengths[seg]) / max(lengths[seg + 1] - lengths[seg], 1e-9)
        path.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    # Outward normals from the neighbours' chord (the hull is convex and counter-clockwise).
    result = []
    for k in range(count):
        pz, py = path[k - 1]
        nz, ny = path[(k + 1) % count]
        tz, ty = nz - pz, ny - py
        length = math.hypot(tz, ty)
        result.append((path[k][0], path[k][1], ty / length, -tz / length))
    return result, total


def make_track():
    """One loop, centred on x = 0 (each track object sits at its side)."""
    m = MeshBuilder()
    path, total = track_path()
    tiles = max(1, round(TREAD_TILES_PER_SECOND * total / TOP_SPEED))
    half = TRACK_WIDTH / 2.0
    count = len(path)
    for k in range(count):
        z0, y0, nz0, ny0 = path[k]
        z1, y1, nz1, ny1 = path[(k + 1) % count]
        v0 = tiles * k / count
        v1 = tiles * (k + 1) / count
        inner0, inner1 = (z0, y0), (z1, y1)
        outer0 = (z0 + nz0 * TRACK_THICKNESS, y0 + ny0 * TRACK_THICKNESS)
        outer1 = (z1 + nz1 * TRACK_THICKNESS, y1 + ny1 * TRACK_THICKNESS)
        n0, n1 = (0.0, ny0, nz0), (0.0, ny1, nz1)
        # Outer face (the cleats), inner face, and the two edges.
        for (p0, p1, s) in ((outer0, outer1, 1.0), (inner0, inner1, -1.0)):
            ids = [m.vertex((-half, p0[1], p0[0]), mul(n0, s), RUBBER, (0.0, v0)),
                   m.vertex((half, p0[1], p0[0]), mul(n0, s), RUBBER, (1.0, v0)),
                   m.vertex((half, p1[1], p1[0]), mul(n1, s), RUBBER, (1.0, v1)),
                   m.vertex((-half, p1[1], p1[0]), mul(n1, s), RUBBER, (0.0, v1))]
            out = mul(norm(add(n0, n1)), s)
            m.triangle(ids[0], ids[1], ids[2], out)
            m.triangle(ids[0], ids[2], ids[3], out)
        for x, nx in ((-half, -1.0), (half, 1.0)):
            n = (nx, 0.0, 0.0)
            m.quad([(x, inner0[1], inner0[0]), (x, outer0[1], outer0[0]),
                    (x, outer1[1], outer1[0]), (x, inner1[1], inner1[0])], n, RUBBER,
                   [(0.0, v0), (0.05, v0), (0.05, v1), (0.0, v1)])
    return m


def toothed_outline(centre, root, tip, teeth):
    """A sprocket's rim in (z, y): `teeth` flat-topped teeth between `root` and `tip`."""
    cz, cy = centre
    points = []
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        w = 2 * math.pi / teeth
        for da, r in ((0.0, root), (0.22 * w, tip), (0.5 * w, tip), (0.72 * w, root)):
            points.append((cz + r * math.cos(a + da), cy + r * math.sin(a + da)))
    return points


def add_running_gear(m, side):
    x = side * TRACK_X
    (sz, sy), sr = SPROCKET
    (iz, iy), ir = IDLER
    # The track frame between sprocket and idler, and the trunnion the push arm hangs on.
    m.box((x - 0.07, -0.50, -0.92), (x + 0.07, -0.30, 0.98), PAINT)
    m.box((x - 0.05, -0.34, 0.95), (x + 0.05, -0.26, iz), PAINT_DARK)
    m.box((side * 0.98 if side > 0 else -1.10, -0.30, 0.78), (1.10 if side > 0 else -0.98, -0.02, 1.02), FRAME)
    # Sprocket: a toothed ring on a hub. Prism sides are its own faces; its hub stands proud.
    outline = toothed_outline((sz, sy), sr - 0.03, sr + 0.02, 11)
    m.prism_x(outline, x - 0.07, x + 0.07, STEEL)
    m.cylinder("x", (x, sy, sz), 0.13, 0.24, PAINT_DARK, segments=14)
    m.cylinder("x", (x + side * 0.125, sy, sz), 0.07, 0.02, FRAME, segments=10)
    # Idler: a plain wheel with a yellow hub.
    m.cylinder("x", (x, iy, iz), ir - 0.005, 0.2, STEEL, segments=20)
    m.cylinder("x", (x, iy, iz), 0.10, 0.26, PAINT_DARK, segments=12)
    # Road wheels: rubber-rimmed pairs on the frame.
    for z in ROAD_WHEELS_Z:
        m.cylinder("x", (x, ROAD_WHEEL_Y, z), ROAD_WHEEL_R - 0.005, 0.26, FRAME, segments=14)
        m.cylinder("x", (x, ROAD_WHEEL_Y, z), 0.075, 0.30, STEEL, segments=10)


# ---------------------------------------------------------------- the body

def make_hull():
    m = MeshBuilder()
    # Belly plate between the tracks, and the front counterweight.
    m.box((-0.56, -0.36, -1.20), (0.56, -0.10, 1.10), FRAME)
    m.box((-0.62, -0.16, 1.04), (0.62, 0.02, 1.16), FRAME)
    # Engine hood: narrower at the top, lower at the front.
    m.hexahedron([(-0.60, -0.10, -0.06), (0.60, -0.10, -0.06), (0.58, -0.10, 1.06), (-0.58, -0.10, 1.06),
                  (-0.53, 0.66, -0.06), (0.53, 0.66, -0.06), (0.50, 0.54, 1.04), (-0.50, 0.54, 1.04)], PAINT)
    # Side vents on the hood.
    for side in (-1, 1):
        for k in range(3):
            y = 0.22 + 0.09 * k
            x = side * (0.585 - 0.0133 * (y + 0.1))
            m.box((x - 0.012, y, 0.30), (x + 0.012, y + 0.035, 0.85), FRAME)
    # Radiator grille: a black panel with bars.
    m.box((-0.44, 0.02, 1.04), (0.44, 0.48, 1.08), FRAME)
    for k in range(5):
        y = 0.07 + 0.085 * k
        m.box((-0.42, y, 1.08), (0.42, y + 0.03, 1.10), STEEL)
    m.box((-0.47, 0.48, 1.02), (0.47, 0.53, 1.09), PAINT_DARK)
    # Headlamps on the hood's front corners.
    for side in (-1, 1):
        m.box((side * 0.30 - 0.08, 0.54, 0.90), (side * 0.30 + 0.08, 0.64, 1.02), FRAME)
        m.box((side * 0.30 - 0.06, 0.555, 1.02), (side * 0.30 + 0.06, 0.625, 1.035), LAMP)
    # Rear body under the cab, the rear plate with its hitch and tail lamps.
    m.box((-0.68, -0.10, -1.30), (0.68, 0.72, -0.05), PAINT)
    m.box((-0.30, -0.08, -1.36), (0.30, 0.16, -1.30), FRAME)
    for side in (-1, 1):
        m.box((side * 0.55 - 0.06, 0.55, -1.32), (side * 0.55 + 0.06, 0.63, -1.30), TAIL)
    # Fenders over the tracks, their front ends sloping down.
    for side in (-1, 1):
        x0, x1 = sorted((side * 0.60, side * 1.00))
        m.box((x0, 0.0, -1.28), (x1, 0.05, 0.70), PAINT)
        m.hexahedron([(x0, 0.0, 0.70), (x1, 0.0, 0.70), (x1, -0.12, 1.02), (x0, -0.12, 1.02),
                      (x0, 0.05, 0.70), (x1, 0.05, 0.70), (x1, -0.07, 1.02), (x0, -0.07, 1.02)], PAINT)
        m.box((x0, -0.02, -1.28), (x1, 0.0, 0.70), PAINT_DARK)
    # Cab: a base, glass all round between posts, a roof with lamps and a beacon.
    m.box((-0.57, 0.72, -1.07), (0.57, 0.88, -0.03), PAINT)
    m.box((-0.53, 0.88, -1.03), (0.53, 1.56, -0.07), GLASS)
    for px in (-0.535, 0.535):
        for pz in (-1.035, -0.065, -0.55):
            m.box((px - 0.035, 0.88, pz - 0.035), (px + 0.035, 1.56, pz + 0.035), PAINT)
    m.box((-0.56, 0.88, -0.10), (0.56, 0.93, -0.035), PAINT)  # the window's lower rail
    m.box((-0.63, 1.56, -1.13), (0.63, 1.65, 0.02), PAINT)
    m.box((-0.60, 1.65, -1.10), (0.60, 1.68, -0.01), PAINT_DARK)
    for side in (-1, 1):
        m.box((side * 0.42 - 0.07, 1.60, 0.02), (side * 0.42 + 0.07, 1.67, 0.07), FRAME)
        m.box((side * 0.42 - 0.05, 1.61, 0.07), (side * 0.42 + 0.05, 1.66, 0.08), LAMP)
    m.cylinder("y", (-0.35, 1.72, -0.85), 0.05, 0.08, BEACON, segments=10)
    # Exhaust stack with its cap, and the air intake beside it.
    m.cylinder("y", (0.40, 0.98, 0.45), 0.05, 0.76, FRAME, segments=12)
    m.cylinder("y", (0.40, 1.38, 0.45), 0.065, 0.05, FRAME, segments=12)
    m.cylinder("y", (-0.32, 0.72, 0.55), 0.07, 0.26, STEEL, segments=12)
    m.cylinder("y", (-0.32, 0.87, 0.55), 0.09, 0.05, FRAME, segments=12)
    for side in (-1, 1):
        add_running_gear(m, side)
    return m


# ---------------------------------------------------------------- the blade and arms

BLADE_HALF_WIDTH = 1.15
BLADE_BOTTOM, BLADE_TOP = -0.35, 0.35
BLADE_BACK = 0.09  # the flat back's z (the blade's -Z looks ahead of the dozer)


def moldboard_z(y):
    """The curved face: hollow in the middle, its lip and cutting edge reaching forward."""
    u = (y - 0.02) / 0.37
    return -0.09 + 0.12 * (1.0 - u * u)


def make_blade():
    m = MeshBuilder()
    rows = [BLADE_BOTTOM + (BLADE_TOP - BLADE_BOTTOM) * i / 12 for i in range(13)]
    w = BLADE_HALF_WIDTH
    # The face, one strip per row, smooth down its curve.
    for a, b in zip(rows, rows[1:]):
        za, zb = moldboard_z(a), moldboard_z(b)
        na = norm((0.0, (moldboard_z(a + 0.01) - moldboard_z(a - 0.01)) / 0.02, -1.0))
        nb = norm((0.0, (moldboard_z(b + 0.01) - moldboard_z(b - 0.01)) / 0.02, -1.0))
        ids = [m.vertex((-w, a, za), na, WORN), m.vertex((w, a, za), na, WORN),
               m.vertex((w, b, zb), nb, WORN), m.vertex((-w, b, zb), nb, WORN)]
        out = norm(add(na, nb))
        m.triangle(ids[0], ids[1], ids[2], out)
        m.triangle(ids[0], ids[2], ids[3], out)
    # The back, top and bottom.
    m.quad([(-w, BLADE_BOTTOM, BLADE_BACK), (w, BLADE_BOTTOM, BLADE_BACK), (w, BLADE_TOP, BLADE_BACK),
            (-w, BLADE_TOP, BLADE_BACK)], (0.0, 0.0, 1.0), PAINT)
    for y, ny in ((BLADE_TOP, 1.0), (BLADE_BOTTOM, -1.0)):
        z = moldboard_z(y)
        m.quad([(-w, y, z), (w, y, z), (w, y, BLADE_BACK), (-w, y, BLADE_BACK)], (0.0, ny, 0.0), PAINT)
    # End bits: the side plates follow the curve.
    outline = [(moldboard_z(y) - 0.015, y) for y in rows] + [(BLADE_BACK + 0.01, BLADE_TOP),
                                                               (BLADE_BACK + 0.01, BLADE_BOTTOM)]
    hull = convex_hull(outline)
    for side in (-1, 1):
        x0, x1 = sorted((side * w, side * (w + 0.035)))
        m.prism_x(hull, x0, x1, PAINT)
    # The cutting edge along the bottom of the face, and a top rail.
    ze = moldboard_z(BLADE_BOTTOM)
    m.box((-w, BLADE_BOTTOM - 0.02, ze - 0.03), (w, BLADE_BOTTOM + 0.07, ze + 0.03), FRAME)
    m.box((-w, BLADE_TOP - 0.04, moldboard_z(BLADE_TOP) - 0.02), (w, BLADE_TOP + 0.02, BLADE_BACK), PAINT_DARK)
    # Ribs and the push arms' brackets on the back.
    for x in (-0.6, 0.0, 0.6):
        m.box((x - 0.03, BLADE_BOTTOM + 0.04, BLADE_BACK), (x + 0.03, BLADE_TOP - 0.04, BLADE_BACK + 0.05), PAINT_DARK)
    m.box((-0.18, -0.14, BLADE_BACK), (0.18, 0.06, BLADE_BACK + 0.12), FRAME)  # the king pin's socket
    return m


ARM_X = 1.04  # outside the tracks
ARM_Y = -0.2  # the arms' line in the blade pivot's space (the colliders' height)
ARM_FRONT = -0.72  # where they meet the cross bar (pivot space; -Z is ahead)
ARM_FRONT_Y = -0.5  # and how low: the blade hangs below the pivot
BLADE_MIDDLE = (-0.45, -1.1)  # (y, z) of the blade's twist axis in pivot space


def make_push_arms():
    """In the blade pivot's space: a C-frame from the trunnions at the pivot, round to the
    middle of the blade's back, where the blade twists on a king pin."""
    m = MeshBuilder()
    for side in (-1, 1):
        x = side * ARM_X
        m.hexahedron([(x - 0.06, ARM_Y - 0.11, 0.05), (x + 0.06, ARM_Y - 0.11, 0.05),
                      (x + 0.05, ARM_FRONT_Y - 0.07, ARM_FRONT), (x - 0.05, ARM_FRONT_Y - 0.07, ARM_FRONT),
                      (x - 0.06, ARM_Y + 0.09, 0.05), (x + 0.06, ARM_Y + 0.09, 0.05),
                      (x + 0.05, ARM_FRONT_Y + 0.06, ARM_FRONT), (x - 0.05, ARM_FRONT_Y + 0.06, ARM_FRONT)], PAINT)
        m.cylinder("x", (x, ARM_Y, 0.02), 0.09, 0.16, FRAME, segments=12)
    m.box((-ARM_X - 0.05, ARM_FRONT_Y - 0.07, ARM_FRONT - 0.1), (ARM_X + 0.05, ARM_FRONT_Y + 0.06, ARM_FRONT), PAINT)
    y, z = BLADE_MIDDLE
    m.box((-0.14, y - 0.1, ARM_FRONT - 0.1 - 0.16), (0.14, y + 0.06, ARM_FRONT - 0.1), PAINT_DARK)
    m.cylinder("y", (0.0, y + 0.1, ARM_FRONT - 0.18), 0.05, 0.2, FRAME, segments=12)
    return m


# ---------------------------------------------------------------- the load on the blade

DIRT_DARK = (0.47, 0.34, 0.25, 1.0)
DIRT_MID = (0.60, 0.43, 0.29, 1.0)
DIRT_TOP = (0.74, 0.56, 0.38, 1.0)


def lumps(x, y, z):
    """Smooth, repeatable bumps over the unit sphere."""
    return (0.55 * math.sin(3.1 * x + 1.3) * math.sin(2.7 * z + 0.4) + 0.3 * math.sin(5.3 * y + 2.1 * x)
            + 0.25 * math.sin(4.1 * z - 3.3 * y + 0.7))


def blend(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def make_load():
    """A lumpy heap of dirt about the unit sphere's size (0.5 m radius before the load's scale),
    lighter on top and darker where it meets the blade and the ground. The "DirtBuildup" still
    scales its parent; uv wraps the dirt texture round it."""
    m = MeshBuilder()
    rings, segments = 14, 28
    grid = []
    for i in range(rings + 1):
        theta = math.pi * i / rings
        row = []
        for j in range(segments + 1):
            phi = 2 * math.pi * j / segments
            d = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
            r = 0.5 * (1.0 + 0.16 * lumps(*d))
            if d[1] > 0.3:  # a crest off to one side of the top
                r *= 1.0 + 0.25 * (d[1] - 0.3) * (1.0 + d[0])
            p = mul(d, r)
            p = (p[0], max(p[1], -0.32), p[2])  # flattened where it rests
            row.append(p)
        grid.append(row)
    ids = []
    for i in range(rings + 1):
        row = []
        for j in range(segments + 1):
            p = grid[i][j]
            # Normals from the neighbours on the grid.
            a = grid[min(i + 1, rings)][j]
            b = grid[max(i - 1, 0)][j]
            c = grid[i][(j + 1) % segments]
            e = grid[i][(j - 1) % segments]
            n = norm(cross(sub(c, e), sub(a, b)))
            if dot(n, p) < 0:
                n = mul(n, -1.0)
            if i in (0, rings):
                n = (0.0, 1.0 if i == 0 else -1.0, 0.0)
            height = (p[1] + 0.32) / 0.9
            colour = blend(DIRT_DARK, DIRT_MID, height * 2.0) if height < 0.5 else blend(DIRT_MID, DIRT_TOP,
                                                                                         (height - 0.5) * 2.0)
            row.append(m.vertex(p, n, colour, (2.0 * j / segments, 1.5 * i / rings)))
        ids.append(row)
    for i in range(rings):
        for j in range(segments):
            a, b, c, d = ids[i][j], ids[i][j + 1], ids[i + 1][j + 1], ids[i + 1][j]
            out = norm(add(grid[i][j], grid[i + 1][j + 1]))
            if i > 0:
                m.triangle(a, b, c, out)
            if i < rings - 1:
                m.triangle(a, c, d, out)
    return m


# ---------------------------------------------------------------- output

def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "Resources", "Dozer", "Meshes")
    os.makedirs(out, exist_ok=True)
    meshes = {
        "Hull": make_hull().to_json(),
        "Track": make_track().to_json(with_uv=True, with_colors=False),
        "Blade": make_blade().to_json(),
        "PushArms": make_push_arms().to_json(),
        "Load": make_load().to_json(with_uv=True),
    }
    for name, doc in meshes.items():
        path = os.path.join(out, name + ".mesh.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, separators=(",", ":"))
            f.write("\n")
        print(f"{os.path.relpath(path, root)}: {len(doc['positions']) // 3} vertices, {len(doc['submeshes'][0]) // 3} triangles")


if __name__ == "__main__":
    main()
