#!/usr/bin/env python3
"""Writes the render demo's textures (small PNGs) and its scene, deterministically.

Run from the repository root: python3 tools/make_render_demo_assets.py
Only the standard library is used; the pictures are procedural noise and shapes.
"""
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def write_png(path, width, height, pixels):
    """pixels: list of (r, g, b, a) rows top to bottom."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(bytes(pixels[y * width + x]))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def hash01(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, y, cell, seed, size):
    """Tileable value noise with period `size`."""
    gx, gy = x / cell, y / cell
    x0, y0 = int(math.floor(gx)), int(math.floor(gy))
    fx, fy = gx - x0, gy - y0
    period = size // cell

    def corner(i, j):
        return hash01((x0 + i) % period, (y0 + j) % period, seed)

    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    top = corner(0, 0) * (1 - sx) + corner(1, 0) * sx
    bottom = corner(0, 1) * (1 - sx) + corner(1, 1) * sx
    return top * (1 - sy) + bottom * sy


def fbm(x, y, size, seed):
    return (value_noise(x, y, 16, seed, size) * 0.5 + value_noise(x, y, 8, seed + 1, size) * 0.3 +
            value_noise(x, y, 4, seed + 2, size) * 0.2)


def clamp8(v):
    return max(0, min(255, int(round(v))))


def dirt(size=64, seed=3):
    """Near-white grain with darker pebbles: materials tint it to each soil layer."""
    px = []
    for y in range(size):
        for x in range(size):
            n = fbm(x, y, size, seed)
            v = 200 + 55 * n
            if hash01(x // 3, y // 3, seed + 9) > 0.93:
                v *= 0.78  # pebbles
            grain = (hash01(x, y, seed + 5) - 0.5) * 14
            px.append((clamp8(v + grain), clamp8(v * 0.97 + grain), clamp8(v * 0.93 + grain), 255))
    return px


def grass(size=64, seed=11):
    px = []
    for y in range(size):
        for x in range(size):
            n = fbm(x, y, size, seed)
            blade = hash01(x, y // 2, seed + 3)
            g = 170 + 60 * n + (blade - 0.5) * 26
            px.append((clamp8(g * 0.78), clamp8(g), clamp8(g * 0.62), 255))
    return px


def marker(size=128):
    """A rounded square outline with corner ticks, white on transparent (tinted per use)."""
    px = []
    half = size / 2
    for y in range(size):
        for x in range(size):
            dx, dy = abs(x + 0.5 - half) / half, abs(y + 0.5 - half) / half
            # Rounded-square distance.
            k = 8.0
            d = (dx ** k + dy ** k) ** (1.0 / k)
            ring = max(0.0, 1.0 - abs(d - 0.86) / 0.07)
            inner = 0.22 if d < 0.8 else 0.0
            a = min(1.0, ring * 1.6) + inner
            px.append((255, 255, 255, clamp8(min(1.0, a) * 255)))
    return px


def write_textures():
    tex = os.path.join(ROOT, "Resources", "Textures")
    write_png(os.path.join(tex, "Dirt.png"), 64, 64, dirt())
    write_png(os.path.join(tex, "Grass.png"), 64, 64, grass())
    write_png(os.path.join(tex, "TargetMarker.png"), 128, 128, marker())


def obj(name, position, components, rotation=None, scale=None, tag=None, children=None):
    entry = {"name": name, "position": position}
    if tag:
        entry["tag"] = tag
    if rotation:
        entry["rotation"] = rotation
    if scale:
        entry["scale"] = scale
    entry["components"] = components
    if children:
        entry["children"] = children
    return entry


def shape(mesh, material, cast=True):
    return [{"type": "MeshFilter", "mesh": mesh},
            {"type": "MeshRenderer", "materials": [material], "castShadows": cast}]


def voxel(material):
    return [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": [material], "voxel": True}]


INK = [0.16, 0.2, 0.27, 1]
ROW_COLOURS = [[0.93, 0.96, 1.0, 1], [0.96, 0.97, 0.94, 1]]
JOBS = ["Dig the first hole", "Push the dirt pile", "Fill the trench", "Level the yard", "Clear the path",
        "Build the ramp"]


def element(name, position, rect, components, children=None):
    """An interface element; `rect` is (anchorMin, anchorMax, pivot, sizeDelta)."""
    amin, amax, pivot, size = rect
    entry = {"name": name, "position": position,
             "components": [{"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot,
                             "sizeDelta": size}] + components}
    if children is not None:
        entry["children"] = children
    return entry


def fill(size=(0, 0)):
    return ([0, 0], [1, 1], [0.5, 0.5], list(size))


def sliced(color, sprite, border):
    return {"type": "Image", "color": color, "sprite": "UI/" + sprite, "imageType": 1, "border": [border] * 4}


def text(value, size, color, alignment, wrap):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": alignment, "wrap": wrap,
            "raycastTarget": False}


def demo_canvas():
    """A title panel, a scrolling job list, a button and a name field."""
    title = element("Title Panel", [40, -40, 0], ([0, 1], [0, 1], [0, 1], [600, 160]),
                    [sliced([1, 1, 1, 0.9], "Panel", 22)], [
                        element("Title", [0, 0, 0], fill((-56, -36)), [text("Tessvale", 64, INK, 0, True)]),
                        element("Subtitle", [0, 0, 0], fill((-56, -36)),
                                [text("Render demo \u2022 a field of voxels", 28, [0.4, 0.46, 0.55, 1], 6, True)])])
    rows = [element(f"Row {i + 1}", [0, -82 * i, 0], ([0, 1], [1, 1], [0.5, 1], [-8, 70]),
                    [sliced(ROW_COLOURS[i % 2], "Pill", 15)],
                    [element("Label", [0, 0, 0], fill((-44, 0)),
                             [text(f"Level {i + 1} \u2022 {job}", 28, INK, 3, False)])])
            for i, job in enumerate(JOBS)]
    viewport = element("Viewport", [0, -42, 0], fill((-32, -116)), [
        {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "RectMask2D"},
        {"type": "ScrollRect", "content": "Canvas/Jobs Panel/Viewport/Content", "viewport": "Canvas/Jobs Panel/Viewport"}],
        [element("Content", [0, 0, 0], ([0, 1], [1, 1], [0.5, 1], [0, 480]), [], rows)])
    jobs = element("Jobs Panel", [-40, 60, 0], ([1, 0.5], [1, 0.5], [1, 0.5], [480, 560]),
                   [sliced([1, 1, 1, 0.9], "Panel", 22)], [
                       element("Header", [0, -22, 0], ([0, 1], [1, 1], [0.5, 1], [-48, 60]),
                               [text("Today's jobs", 36, INK, 3, True)]),
                       viewport])
    start = element("Start Button", [-40, 40, 0], ([1, 0], [1, 0], [1, 0], [380, 112]),
                    [sliced([1.0, 0.74, 0.22, 1], "Button", 28), {"type": "Button", "pressedColor": [0.85, 0.8, 0.75, 1]}],
                    [element("Label", [0, 2, 0], fill(), [text("Start digging", 40, [0.24, 0.16, 0.04, 1], 4, True)])])
    name = element("Name Field", [40, 40, 0], ([0, 0], [0, 0], [0, 0], [520, 92]), [
        sliced([1, 1, 1, 0.92], "Panel", 22),
        {"type": "InputField", "characterLimit": 20, "textComponent": "Canvas/Name Field/Text",
         "placeholder": "Canvas/Name Field/Placeholder", "normalColor": [1, 1, 1, 1]}], [
        element("Placeholder", [0, 0, 0], fill((-48, 0)), [text("Your name\u2026", 32, [0.6, 0.64, 0.7, 1], 3, False)]),
        element("Text", [0, 0, 0], fill((-48, 0)), [text("", 32, INK, 3, False)])])
    return {"name": "Canvas", "components": [
        {"type": "Canvas", "sortOrder": 0},
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
        "children": [title, jobs, start, name]}


def write_demo_scene():
    objects = [
        obj("Main Camera", [-4, 11, -20], [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 400,
                                               "backgroundColor": [0.64, 0.8, 0.94, 1]}],
            rotation=[24, 10, 0], tag="MainCamera"),
        obj("Sun", [0, 20, 0], [{"type": "Light", "lightType": 1, "intensity": 1.05, "color": [1, 0.95, 0.86, 1],
                                 "shadows": 2, "shadowStrength": 0.7}], rotation=[42, -128, 0]),
        obj("Ground", [0, -0.5, 0], shape("Plane", "Materials/Grass", cast=False), scale=[40, 1, 40]),
    ]
    # A block of soil three layers deep with a trench dug out of its top and a hole through it.
    layers = ["Materials/DirtDark", "Materials/DirtMid", "Materials/DirtTop"]
    field = []
    for y in range(3):
        for z in range(20):
            for x in range(20):
                if y == 2 and 6 <= x <= 13 and 9 <= z <= 11:
                    continue  # trench
                if y >= 1 and 15 <= x <= 17 and 3 <= z <= 5:
                    continue  # hole
                field.append(obj("Voxel {}_{}_{}".format(x, y, z), [x, y, z], voxel(layers[y])))
    objects.append({"name": "Voxel Field", "position": [-10, 0, -4], "components": [], "children": field})
    # Loose dirt pushed off the block (off the grid: drawn as instanced cubes).
    for i, (x, z, r) in enumerate([(-11.9, 2.2, 17), (-12.1, 3.6, 40), (-11.7, 4.9, 65), (-13.0, 5.6, 8)]):
        objects.append(obj("Loose Dirt {}".format(i), [x, 0.0, z], shape("Cube", "Materials/DirtTop"), rotation=[0, r, 0]))
    # A toy dozer stand-in facing the block, and a few props.
    dozer = [
        obj("Body", [0, 0.6, 0], shape("Cube", "Materials/DozerYellow"), scale=[2.1, 0.8, 3.0]),
        obj("Track L", [-1.25, 0.35, 0], shape("Cube", "Materials/Rubber"), scale=[0.5, 0.7, 3.4]),
        obj("Track R", [1.25, 0.35, 0], shape("Cube", "Materials/Rubber"), scale=[0.5, 0.7, 3.4]),
        obj("Cab", [0, 1.45, -0.5], shape("Cube", "Materials/DozerYellow"), scale=[1.5, 0.9, 1.3]),
        obj("Blade", [0, 0.5, 2.0], shape("Cube", "Materials/Steel"), scale=[3.1, 1.0, 0.2]),
        obj("Exhaust", [0.6, 1.6, 0.7], shape("Cylinder", "Materials/Steel"), scale=[0.15, 0.4, 0.15]),
        obj("Exhaust Smoke", [0.6, 2.05, 0.7], [{"type": "ParticleSystem", "emissionRate": 18, "startLifetime": 2.6,
                                                 "startSpeed": 1.5, "startSize": 0.55, "endSize": 3.4, "coneAngle": 14,
                                                 "startColor": [0.3, 0.3, 0.33, 0.8], "endColor": [0.8, 0.8, 0.84, 0]}]),
        obj("Dust", [0, 0.1, 2.4], [{"type": "ParticleSystem", "emissionRate": 16, "startLifetime": 1.8, "startSpeed": 1.0,
                                      "startSize": 0.9, "endSize": 2.6, "coneAngle": 65, "shapeRadius": 1.2,
                                      "startColor": [0.88, 0.78, 0.62, 0.6], "endColor": [0.82, 0.72, 0.56, 0],
                                      "bursts": [{"time": 0.0, "count": 14}]}]),
    ]
    objects.append(obj("Dozer", [-15.5, -0.5, 3.5], [], rotation=[0, 90, 0], children=dozer))
    objects += [
        obj("Cone", [12, 0, 6], shape("Capsule", "Materials/Orange"), scale=[0.6, 0.5, 0.6]),
        obj("Ball", [12.5, 0, 2], shape("Sphere", "Materials/Blue")),
        obj("Post", [13, 0.5, -2], shape("Cylinder", "Materials/Steel"), scale=[0.3, 1, 0.3]),
        obj("Target Area", [6, -0.47, -8.5], [{"type": "SpriteRenderer", "sprite": "Textures/TargetMarker",
                                                "color": [1, 0.55, 0.15, 0.95], "size": [4, 4]}], rotation=[90, 0, 0]),
        demo_canvas(),
    ]
    path = os.path.join(ROOT, "Scenes", "RenderDemo.scene.json")
    with open(path, "w") as f:
        f.write('{\n  "objects": [\n')
        # One object per line keeps the file readable and diffable.
        lines = []
        for o in objects:
            if o["name"] == "Voxel Field":
                kids = ",\n        ".join(json.dumps(c, separators=(",", ":")) for c in o["children"])
                lines.append('    {"name": "Voxel Field", "position": [-10, 0, -4], "children": [\n        ' + kids + "\n    ]}")
            else:
                lines.append("    " + json.dumps(o, separators=(", ", ": ")))
        f.write(",\n".join(lines))
        f.write("\n  ]\n}\n")


if __name__ == "__main__":
    write_textures()
    write_demo_scene()
