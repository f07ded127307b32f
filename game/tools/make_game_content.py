#!/usr/bin/env python3
"""Writes the game's level templates (assets/Resources/Levels) from short descriptions, and
the "Game" scene (assets/Scenes); make_feedback_scene.py writes "Feedback".

Every level lies along +Z from its start point at the origin: ground slabs with a
drop-off all round (a fail zone below the ground), an end point, and any of: loose dirt
piles, target areas for them, holes to fill (each with its own fail zone), "Damageable"
crates, and steps for the autoplay driver (game/AutoplayDriver.h).

Autoplay steps are children named "<Kind> N", numbered from 1 in one sequence whatever their
kind: "BotWaypoint N" (drive there), "BotDrop N" (carry the pile so it lands there, reverse to
drop it and back off) and "BotReverse N" (back up there); after the last the driver heads for
the end point. The blade scoops a pile it drives into and the level ends the moment the blade
enters the end point, so on pile levels the steps drop each pile in its area beside the line
to the end point and lead the dozer into the end point down a lane clear of it.

    python3 game/tools/make_game_content.py
"""

import json
import math
import struct
import zlib
from pathlib import Path

from target_marks import dashed_outline

ASSETS = Path(__file__).resolve().parents[2] / "assets"
ROOT = ASSETS / "Resources" / "Levels"
PARTS = ROOT / "Parts"                      # voxel templates the dig levels build from
MAPS = ASSETS / "Resources" / "Textures"    # dig pattern maps
STREAMING = ASSETS / "StreamingAssets"      # level terrain files


def cube(name, position, scale, material, extra=None, tag=None, children=None, rotation=None):
    entry = {"name": name, "position": position, "scale": scale,
             "components": [{"type": "MeshFilter", "mesh": "Cube"},
                            {"type": "MeshRenderer", "materials": [material]}] + (extra or [])}
    if tag:
        entry["tag"] = tag
    if rotation:
        entry["rotation"] = rotation
    if children:
        entry["children"] = children
    return entry


class Level:
    def __init__(self, name):
        self.name = name
        self.children = []
        self.count = {}
        self.briefing = None    # a localization key for what the level asks beyond its tasks
        self.flag = None        # the end point's footprint on the ground
        self.keep_clear = []    # footprints the flag must not touch: target areas, piles

    def footprint(self, what, x, z, size_x, size_z):
        return (what, x - size_x / 2, x + size_x / 2, z - size_z / 2, z + size_z / 2)

    def check_flag(self, margin=0.25):
        """Refuses a level whose end flag overlaps a target area or a pile: the level ends the
        moment the blade enters the end point, so a flag on an area ends it with the pile still
        in the blade."""
        if self.flag is None:
            return
        _, fx0, fx1, fz0, fz1 = self.flag
        for what, x0, x1, z0, z1 in self.keep_clear:
            if fx0 < x1 + margin and x0 - margin < fx1 and fz0 < z1 + margin and z0 - margin < fz1:
                raise SystemExit(f"{self.name}: the end flag overlaps {what}; move it clear")

    def unique(self, base):
        self.count[base] = self.count.get(base, 0) + 1
        return f"{base} {self.count[base]}"

    def path(self, *names):
        return "/".join((self.name,) + names)

    def ground(self, x, z, width, length):
        """A slab whose top is at y = 0, centred on (x, z)."""
        self.children.append(cube(self.unique("Ground"), [x, -0.5, z], [width, 1, length], "Materials/Grass",
                                  [{"type": "BoxCollider"}], tag="GroundCollider"))

    def drop_off(self):
        self.children.append({"name": "Drop-off", "tag": "FailCollider", "position": [0, -4, 15],
                              "components": [{"type": "BoxCollider", "isTrigger": True, "size": [120, 2, 120]}]})

    def start(self, x=0, z=0, yaw=0):
        self.children.append({"name": "Start", "position": [x, 1.0, z], "rotation": [0, yaw, 0]})

    def end(self, x, z, yaw=0):
        """The end point: a 3 x 1.5 m trigger (3 m across the dozer's way unless turned by `yaw`)."""
        across, along = (3.0, 1.5) if yaw % 180 == 0 else (1.5, 3.0)
        self.flag = self.footprint("the end flag", x, z, across, along)
        end = {"name": "End Point", "position": [x, 1.0, z],
               "components": [{"type": "EndPoint"},
                              {"type": "BoxCollider", "isTrigger": True, "size": [3, 2, 1.5]}],
               "children": [{"name": "Flag", "position": [0, -0.95, 0], "scale": [3, 0.1, 1.5],
                             "components": [{"type": "MeshFilter", "mesh": "Cylinder"},
                                            {"type": "MeshRenderer", "materials": ["Materials/Orange"]}]}]}
        if yaw:
            end["rotation"] = [0, yaw, 0]
        self.children.append(end)

    def pile(self, x, z, dirt=10.0, detectors=2, indicator=True):
        name = self.unique("Pile")
        self.keep_clear.append(self.footprint(name, x, z, 0.9, 0.9))
        offsets = [[-0.3, 0, 0], [0.3, 0, 0], [0, 0, -0.3], [0, 0, 0.3]][:detectors]
        children = [{"name": "Contact", "tag": "looseDirt",
                     "components": [{"type": "BoxCollider", "isTrigger": True, "size": [1.0, 0.7, 1.0]}]}]
        for i, offset in enumerate(offsets):
            children.append({"name": f"Detector {i + 1}", "tag": "TargetDetector", "position": offset,
                             "components": [{"type": "SphereCollider", "radius": 0.1}]})
        if indicator:
            children.append(cube("Indicator", [0, 1.2, 0], [0.25, 0.5, 0.25], "Materials/Blue"))
        mesh = {"name": "Mound", "scale": [0.9, 0.6, 0.9],
                "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                               {"type": "MeshRenderer", "materials": ["Materials/DirtMid"]}]}
        self.children.append({"name": name, "tag": "looseDirt", "position": [x, 0.35, z],
                              "components": [{"type": "Rigidbody", "mass": 150, "drag": 0.5},
                                             {"type": "BoxCollider", "size": [0.9, 0.6, 0.9]},
                                             {"type": "PushableDirt", "amountOfDirt": dirt,
                                              "targetDectectionColliders": [self.path(name, f"Detector {i + 1}")
                                                                            for i in range(len(offsets))],
                                              "uiObject": self.path(name, "Indicator") if indicator else None}],
                              "children": [mesh] + children})
        return name

    def target_area(self, x, z, pile=None, any_count=None, size=3.0):
        name = self.unique("Target Area")
        self.keep_clear.append(self.footprint(name, x, z, size, size))
        task = {"type": "PushTargetArea", "uiObject": self.path(name, "Marker")}
        if any_count is not None:
            task.update({"anyObject": True, "targetCollidersCount": any_count})
        else:
            task["neededObject"] = self.path(pile)
        self.children.append({"name": name, "position": [x, 0.02, z], "rotation": [90, 0, 0],
                              "components": [task,
                                             {"type": "BoxCollider", "isTrigger": True, "center": [0, 0, -0.5],
                                              "size": [size, size, 1.0]},
                                             {"type": "SpriteRenderer", "sprite": "Textures/TargetArea",
                                              "size": [size, size]}],
                              "children": [cube("Marker", [0, 0, -2.0], [0.3, 0.3, 0.6], "Materials/Orange")]})

    def hole(self, x, z, width=3.0, length=2.0, max_dirt=10):
        """A hole in the ground: the caller leaves the gap in the ground slabs."""
        name = self.unique("Hole")
        fill_clip = {"name": "Fill", "length": 1,
                     "tracks": [{"path": "Dirt", "property": "localPosition",
                                 "keys": [{"time": 0, "value": [0, -1.4, 0, 0]}, {"time": 1, "value": [0, -0.5, 0, 0]}]}]}
        self.children.append({
            "name": name, "tag": "FillHole", "position": [x, -2.0, z],
            "components": [{"type": "BoxCollider", "center": [0, -0.25, 0], "size": [width, 0.5, length]},
                           {"type": "FillHole", "maxDirt": max_dirt, "filledState": self.path(name, "Filled"),
                            "instructionObject": self.path(name, "Hint"), "dirtFillAnimator": self.path(name)},
                           {"type": "Animator", "clips": [fill_clip],
                            "layers": [{"name": "Base", "states": [{"name": "FillHoleAnimation", "clip": "Fill", "speed": 0}]}]}],
            "children": [
                {"name": "FailZone", "tag": "FailCollider", "position": [0, 1.0, 0],
                 "components": [{"type": "BoxCollider", "isTrigger": True, "size": [width - 0.4, 1.0, length - 0.4]}]},
                cube("Filled", [0, 1.5, 0], [width, 1.0, length], "Materials/DirtTop", [{"type": "BoxCollider"}]),
                cube("Dirt", [0, -1.4, 0], [width * 0.95, 0.2, length * 0.95], "Materials/DirtMid"),
                cube("Floor", [0, -0.25, 0], [width, 0.5, length], "Materials/DirtDark"),
                cube("Hint", [0, 3.5, 0], [0.4, 0.8, 0.4], "Materials/Blue"),
            ]})

    def gate(self, x_hinge, z, length, swing_to=100):
        """A gate leaf across the road, hinged at (x_hinge, z) on a post and reaching `length`
        metres along +X (negative: along -X): the dozer pushes it open. Friction in its hinge
        (JointFriction) brings it to rest soon after the push, and its speed is capped
        (LimitSpeed), so a hard shove does not fling it round; it swings up to `swing_to`
        degrees either way."""
        name = self.unique("Gate")
        sign = 1 if length > 0 else -1
        span = abs(length)
        # The leaf hangs on its post, a kinematic body that travels with the level (a hinge to
        # the world would stay where the level was made, below its resting place).
        post = f"{name} Post"
        self.children.append(cube(post, [x_hinge - sign * 0.25, 0.8, z], [0.3, 1.6, 0.3], "Materials/Steel",
                                  [{"type": "Rigidbody", "isKinematic": True}, {"type": "BoxCollider"}]))
        self.children.append({
            "name": name, "position": [x_hinge + length / 2, 0.75, z],
            "components": [{"type": "Rigidbody", "mass": 120, "angularDrag": 0.5},
                           {"type": "BoxCollider", "size": [span, 1.0, 0.12]},
                           {"type": "HingeJoint", "connectedBody": self.path(post), "axis": [0, 1, 0],
                            "anchor": [-length / 2, 0, 0], "useLimits": True,
                            "limits": {"min": -swing_to, "max": swing_to}},
                           {"type": "JointFriction", "Friction": 60},
                           {"type": "LimitSpeed", "m_Topspeed": 1.5}],
            "children": [cube("Top Rail", [0, 0.4, 0], [span, 0.12, 0.12], "Materials/Orange"),
                         cube("Bottom Rail", [0, -0.35, 0], [span, 0.12, 0.12], "Materials/Orange"),
                         cube("Brace", [0, 0.02, 0], [span * 0.98, 0.1, 0.08], "Materials/Steel",
                              rotation=[0, 0, 8])]
            + [cube(f"Bar {i + 1}", [span * (i / 4 - 0.5), 0.02, 0], [0.1, 0.8, 0.1], "Materials/Orange")
               for i in range(5)]})

    def pond(self, x, z, width, length):
        """Water in a gap the caller leaves in the ground: a fail zone just under its surface."""
        self.children.append({"name": self.unique("Pond"), "tag": "FailCollider", "position": [x, -0.6, z],
                              "components": [{"type": "BoxCollider", "isTrigger": True,
                                              "size": [width - 0.2, 0.6, length - 0.2]}],
                              "children": [cube("Water", [0, 0.3, 0], [width, 0.05, length], "Materials/Water"),
                                           cube("Bed", [0, -1.2, 0], [width, 0.4, length], "Materials/DirtDark")]})

    def hay_bale(self, x, z):
        """A soft round bale: solid, no damage, dented where the blade comes near (Deformable,
        handed the blade's deformers by SceneDeformers); the dents stay."""
        self.children.append({"name": self.unique("Hay Bale"), "position": [x, 0.45, z], "scale": [1.1, 0.9, 1.1],
                              "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                                             {"type": "MeshRenderer", "materials": ["Materials/Straw"]},
                                             {"type": "MeshCollider"},
                                             {"type": "Deformable", "_restore": False, "_deformMagnifier": 0.25,
                                              "_effectRange": 0.5, "_deformerMinDistance": 2.0, "fadeSpeed": 3.0},
                                             {"type": "SceneDeformers"}]})

    def crate(self, x, z):
        self.children.append(cube(self.unique("Crate"), [x, 0.4, z], [0.8, 0.8, 0.8], "Materials/Orange",
                                  [{"type": "Rigidbody", "mass": 60}, {"type": "BoxCollider"}], tag="Damageable"))

    def bot_step(self, kind, x, z):
        """The autoplay driver's next step (numbered in one sequence over all kinds): "BotWaypoint"
        drive there, "BotDrop" carry the pile there and drop it, "BotReverse" back up there."""
        self.count["BotStep"] = self.count.get("BotStep", 0) + 1
        self.children.append({"name": f"{kind} {self.count['BotStep']}", "position": [x, 0, z]})

    def waypoint(self, x, z):
        self.bot_step("BotWaypoint", x, z)

    def bot_drop(self, x, z):
        self.bot_step("BotDrop", x, z)

    def bot_reverse(self, x, z):
        self.bot_step("BotReverse", x, z)

    def bot_twist(self, x, z):
        self.bot_step("BotTwist", x, z)

    def posts(self, z, gap, half_width=5.0, size=0.3, spacing=0.9):
        """A row of "Damageable" posts across the road at `z` with one opening of `gap` metres
        (between the posts' faces) in the middle."""
        x = gap / 2 + size / 2
        while x < half_width:
            for side in (-1, 1):
                self.children.append(cube(self.unique("Post"), [side * x, 0.5, z], [size, 1.0, size], "Materials/Steel",
                                          [{"type": "BoxCollider"}], tag="Damageable"))
            x += spacing

    def bot_deliver(self, x, z, heading=(0, 1), side=-1.05, lane=1.1, short=1.0, line_up=None, past=3.0):
        """Bot steps that drop the carried pile in the target area at (x, z) and then reach the end
        point there, the dozer heading along `heading`. The level ends as soon as the blade
        enters the end point, and driving into the dropped pile scoops it again: so the pile is
        dropped `short` of the area's centre and `side` metres to the dozer's right (negative:
        left), and the dozer backs off and drives into the end point down a lane `lane` metres
        to its right, clear of the pile. With `line_up`, a waypoint that far short of the drop
        point lines the dozer up with it first."""
        hx, hz = heading
        rx, rz = hz, -hx                        # the dozer's right

        def at(ahead, right):
            return x + hx * ahead + rx * right, z + hz * ahead + rz * right
        if line_up is not None:
            self.waypoint(*at(-short - line_up, side))
        self.bot_drop(*at(-short, side))
        self.waypoint(*at(-5, lane))
        self.waypoint(*at(past, lane))

    def write(self):
        self.check_flag()
        base = {"type": "LevelBase", "dozerStartPos": self.path("Start"), "fallTween": self.name}
        if self.briefing:
            base["briefingKey"] = self.briefing
        root = {"name": self.name,
                "components": [base,
                               {"type": "TweenPosition", "from": [0, 0, 0], "to": [0, -25, 0], "duration": 1.5,
                                "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}}],
                "children": self.children}
        (ROOT / f"{self.name}.prefab.json").write_text(json.dumps(root, indent=1) + "\n")

    # ---- dig levels ----

    def dig_pattern(self, x, z, rows, map_name, cell=0.4):
        """A VoxelsFromTexture dig field whose bottom-left voxel centre is at (x, z): one voxel
        of `cell` metres per map pixel, '#' to dig (black), '.' to keep. `rows` run from the
        far end (the picture's top) to the near end, as the player sees it from the start."""
        write_map(map_name, rows)
        self.children.append({"name": self.unique("Dig Field"), "position": [x, VOXEL_Y, z],
                              "components": [{"type": "VoxelsFromTexture", "voxelPrefab_Base": "Levels/Parts/KeepVoxel",
                                              "voxelPrefab_Target": "Levels/Parts/DigVoxel",
                                              "terrainMap": f"Textures/{map_name}",
                                              "terrainScale": [cell, VOXEL_HEIGHT, cell]}]})

    def cube_terrain(self, file_name):
        """A CubeTerrainGenerator building the block of streaming assets/<file_name>.xml; the
        file's origin point places the play grid."""
        self.children.append({"name": "Cube Terrain", "components": [
            {"type": "CubeTerrainGenerator", "terrainObjectPrefab": "Levels/Parts/CubeVoxel",
             "bedrockObjectPrefab": "Levels/Parts/Bedrock",
             "terrainOriginPoint": self.path("Cube Terrain", "Play Grid"),
             "editorTerrainOriginPoint": self.path("Cube Terrain", "Target Grid"),
             "currentTerrainFilename": file_name, "filename": file_name,
             "layerTextures": ["Textures/DirtLayer0"], "editorLayerTextures": ["Textures/TargetDig"]}],
            "children": [{"name": "Play Grid"}, {"name": "Target Grid", "active": False}]})

    def tile_terrain(self, file_name, depth):
        """A TerrainController serving streaming assets/<file_name>.xml as a tile terrain, graded
        by a TileTerrainTask, with a button that shows the target view."""
        name = "Tile Terrain"
        layers = [f"Textures/DirtLayer{j}" for j in range(depth)]
        self.children.append({"name": name, "components": [
            {"type": "TerrainController", "terrainObjectPrefab": "Levels/Parts/CubeVoxel",
             "bedrockObjectPrefab": "Levels/Parts/Bedrock", "terrainOriginPoint": self.path(name, "Origin"),
             "currentTerrainFilename": file_name, "layerTextures": layers,
             "targetViewTextures": layers + ["Textures/TargetDig"], "targetFillTexture": "Textures/TargetFill",
             "depthGuideTextures": [f"Textures/DepthGuide{n}" for n in range(1, 10)],
             "fillGuideTextures": [f"Textures/FillGuide{n}" for n in range(1, 10)]},
            {"type": "TileTerrainTask"}],
            "children": [{"name": "Origin"}]})
        self.children.append(canvas("Target View", [
            button("Toggle", [150, -200, 0], (260, 80), "Target view", self.path(name), "TerrainController",
                   "ToggleTargetView", anchor=(0, 1), font=30)], sort_order=5))


    def paint_lane(self, z0, length, width, band, threshold=0.1):
        """A painted-terrain lane from z0 to z0 + length, `width` metres across: its picture
        starts as unworked ground and the target wants the blade's brown band `band` = (near,
        far) metres into the lane, 2.4 m across (the span the painting blade covers). The
        canvas trigger is shortened at both ends by the blade's reach, so painting starts and
        stops where the band does, and reaches 0.3 m above the ground: the lowered blade's
        volume meets it, the raised one's (0.5 m up) does not. Also switches the dozer to its painting blade."""
        name = "Painted Lane"
        px = PAINT_PIXELS_PER_METRE
        w, l = int(width * px), int(length * px)
        half = 1.2
        base = [[PAINT_GROUND] * w for _ in range(l)]
        target = [row[:] for row in base]
        for r in range(l):
            z = (l - 0.5 - r) / px          # the picture's top row is the lane's far end
            if band[0] <= z <= band[1]:
                for c in range(w):
                    if abs((c + 0.5) / px - width / 2) <= half:
                        target[r][c] = PAINT_DUG
        (MAPS / "PaintLaneBase.png").write_bytes(png(w, l, base))
        (MAPS / "PaintLaneTarget.png").write_bytes(png(w, l, target))
        reach = PAINT_REACH
        trigger_near, trigger_far = band[0] + reach, band[1] - reach
        sx, sz = width / 10.0, length / 10.0   # the plane mesh is 10 x 10 m
        self.children.append({
            "name": name, "tag": "Terrain", "layer": 2, "position": [0, 0.02, z0 + length / 2], "scale": [sx, 1, sz],
            "components": [{"type": "MeshFilter", "mesh": "Plane"},
                           {"type": "MeshRenderer", "materials": ["Materials/PaintedGround"]},
                           {"type": "BoxCollider", "isTrigger": True,
                            "center": [0, -0.12, ((trigger_near + trigger_far) / 2 - length / 2) / sz],
                            "size": [10, 0.8, (trigger_far - trigger_near) / sz]},
                           {"type": "PaintCanvas", "baseTexture": "Textures/PaintLaneBase",
                            "brushPixels": round(2 * PAINT_BRUSH_RADIUS * px, 3)},
                           {"type": "DiggableTerrain", "targetTexture": "Textures/PaintLaneTarget",
                            "pixelCorrectnessThreshold": threshold},
                           {"type": "TerrainTextureModifier"}]})
        self.children.append({"name": "Painting Blade", "components": [{"type": "PaintingBladeSwitch"}]})
        self.children.append(dashed_outline("Band Outline", -half, z0 + band[0], half, z0 + band[1]))

    def heightmap_ridge(self, x0, z0, size, ridge_z, ridge_half, ridge_height, resolution=65, base=1.0, depth=4.0):
        """A heightmap terrain `size` metres square from (x0, z0), its flat top at y = 0 (`base`
        metres above the terrain's floor), with a ridge across the whole width centred at z =
        `ridge_z`: too steep to climb, so the blade must dig through it. The terrain takes
        craters (TerrainDeformer) and tells the blade how hard it pushes (PlowCollider)."""
        heights = []
        for zi in range(resolution):
            z = z0 + size * zi / (resolution - 1)
            bump = 0.0
            if abs(z - ridge_z) < ridge_half:
                bump = ridge_height * math.cos(math.pi / 2 * (z - ridge_z) / ridge_half) ** 2
            heights += [round((base + bump) / depth, 5)] * resolution
        self.children.append({
            "name": "Heightmap", "tag": "Terrain", "position": [x0, -base, z0],
            "components": [{"type": "Terrain", "resolution": resolution, "size": [size, depth, size], "heights": heights,
                            "layers": [{"texture": "Textures/Grass", "tint": [0.5, 0.62, 0.42, 1], "tileSize": [2, 2]},
                                       {"texture": "Textures/Dirt", "tint": [0.74, 0.56, 0.38, 1], "tileSize": [2, 2]}]},
                           {"type": "TerrainCollider", "size": [size, depth, size]},
                           {"type": "TerrainDeformer", "terrainDeformationTextureNum": 1},
                           {"type": "PlowCollider"}]})


# Painted lanes: picture resolution, the unworked and the worked colours (the painting blade's
# brush colour in the Dozer template), the brush's radius, and how far ahead of the blade's
# paint rays its trigger volume reaches (half its depth) plus the brush radius.
PAINT_PIXELS_PER_METRE = 32
PAINT_GROUND = (88, 128, 62, 255)
PAINT_DUG = (92, 64, 41, 255)
PAINT_BRUSH_RADIUS = 0.3
PAINT_REACH = 0.3 + PAINT_BRUSH_RADIUS

# Dig voxels stand on the ground, 0.3 m tall: the lowered blade's volume reaches from a little
# below the ground to above them, the raised one clears them by 0.2 m, and the dozer's track
# guards (0.12 m up) run into them. Blocks with bedrock stand on it, its top 2 cm above the
# ground so the two never fight for the same pixels.
VOXEL_HEIGHT = 0.3
VOXEL_Y = VOXEL_HEIGHT / 2
BEDROCK_TOP = 0.02


def png(width, height, pixels):
    """An 8-bit RGBA PNG; `pixels` are rows of (r, g, b, a) from the top."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_map(name, rows):
    width = len(rows[0])
    assert all(len(r) == width for r in rows), name
    pixels = [[(0, 0, 0, 255) if c == "#" else (255, 255, 255, 255) for c in r] for r in rows]
    (MAPS / f"{name}.png").write_bytes(png(width, len(rows), pixels))


def voxel_template(name, material, tag="Terrain", components=(), collider=True):
    entry = {"name": name, "components": [{"type": "MeshFilter", "mesh": "Cube"},
                                          {"type": "MeshRenderer", "materials": [material]}]
             + ([{"type": "BoxCollider"}] if collider else []) + list(components)}
    if tag:
        entry["tag"] = tag
    return entry


def write_parts():
    PARTS.mkdir(parents=True, exist_ok=True)
    parts = {
        "DigVoxel": voxel_template("DigVoxel", "Materials/DirtToDig", components=[{"type": "SimpleTerrainVoxel"}]),
        "KeepVoxel": voxel_template("KeepVoxel", "Materials/Grass", components=[{"type": "SimpleTerrainVoxel"}]),
        "CubeVoxel": voxel_template("CubeVoxel", "Materials/DirtMid", components=[{"type": "TerrainVoxel"}]),
        # Under the block, down to the ground: seen, never in the way.
        "Bedrock": voxel_template("Bedrock", "Materials/DirtDark", tag=None, collider=False,
                                  components=[{"type": "TerrainVoxel", "unDiggable": True}]),
    }
    for name, entry in parts.items():
        (PARTS / f"{name}.prefab.json").write_text(json.dumps(entry, indent=1) + "\n")


def xml_float(value):
    """A float as the terrain file writes it (short round-trip digits; the values used here are plain)."""
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def write_terrain_file(name, width, length, depth, cell, origin, environment, cubes=None, target=None, height=None):
    """A level terrain file in the game's layout: `width` voxels along the road (world z),
    `length` across it (world x), `depth` layers, cubes of `cell` metres by `height`
    (VOXEL_HEIGHT unless given), with the scenery template `environment` (see ENVIRONMENTS)."""
    assert environment in ENVIRONMENTS, environment
    height = VOXEL_HEIGHT if height is None else height
    count = width * length * depth
    cubes = cubes if cubes is not None else [True] * (count + 1)   # play grid, then the bedrock
    target = target if target is not None else [True] * count

    def flags(tag, values):
        return [f"  <{tag}>"] + [f"    <boolean>{'true' if v else 'false'}</boolean>" for v in values] + [f"  </{tag}>"]
    lines = ['\ufeff<?xml version="1.0" encoding="utf-8"?>',
             '<TerrainData xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
             'xmlns:xsd="http://www.w3.org/2001/XMLSchema">']
    lines += flags("cubes", cubes) + flags("targetState", target)
    lines += [f"  <mapWidth>{width}</mapWidth>", f"  <mapLength>{length}</mapLength>", f"  <mapDepth>{depth}</mapDepth>",
              "  <widthResolution>1</widthResolution>", "  <lengthResolution>1</lengthResolution>",
              "  <depthResolution>1</depthResolution>",
              f"  <widthScale>{xml_float(cell)}</widthScale>", f"  <lengthScale>{xml_float(cell)}</lengthScale>",
              f"  <depthScale>{xml_float(height)}</depthScale>",
              "  <looseDirtObjectPositions />", "  <originPoint>"]
    lines += [f"    <{axis}>{xml_float(round(v, 6))}</{axis}>" for axis, v in zip("xyz", origin)]
    lines += ["  </originPoint>", f"  <levelEnvironmentPrefab>Levels/Environments/{environment}</levelEnvironmentPrefab>",
              "</TerrainData>"]
    STREAMING.mkdir(parents=True, exist_ok=True)
    (STREAMING / f"{name}.xml").write_bytes("\n".join(lines).encode("utf-8"))


def tree(name, x, z, y=0.0, height=2.4):
    return {"name": name, "position": [x, y, z], "children": [
        cube("Trunk", [0, height * 0.25, 0], [0.3, height * 0.5, 0.3], "Materials/Bark"),
        {"name": "Crown", "position": [0, height * 0.62, 0], "scale": [1.6, height * 0.55, 1.6],
         "components": [{"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer", "materials": ["Materials/Leaves"]}]}]}


def rock(name, x, z, y=0.0, size=1.0):
    return {"name": name, "position": [x, y + size * 0.3, z], "scale": [size * 1.3, size * 0.7, size],
            "components": [{"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer", "materials": ["Materials/Rock"]}]}


def terrace(name, x, z, width, length, y, material="Materials/Grass"):
    """A scenery slab with its top at `y`; no collider, so it never meets the dozer."""
    return cube(name, [x, y - 0.5, z], [width, 1.0, length], material)


def orchard(side):
    """Low grass terraces either side of the road with rows of trees, `side` metres out."""
    children = []
    for s in (-1, 1):
        children.append(terrace(f"Terrace {'LR'[s > 0]}", s * (side + 3), 10, 6, 40, -1.6))
        for i, z in enumerate(range(-2, 26, 5)):
            children.append(tree(f"Tree {'LR'[s > 0]}{i + 1}", s * (side + 1.5 + (i % 2) * 2), z, -1.6, 2.2 + (i % 3) * 0.5))
    return children


def quarry(side):
    """Dirt benches either side of the road with boulders, `side` metres out."""
    children = []
    for s in (-1, 1):
        children.append(terrace(f"Bench {'LR'[s > 0]}", s * (side + 3), 10, 6, 40, -2.0, "Materials/QuarryBench"))
        for i, z in enumerate(range(-1, 26, 4)):
            children.append(rock(f"Rock {'LR'[s > 0]}{i + 1}", s * (side + 1.2 + (i % 3) * 1.1), z, -2.0, 0.7 + (i % 4) * 0.25))
    return children


# Scenery templates that terrain files name (levelEnvironmentPrefab); placed with the level.
ENVIRONMENTS = {
    "Orchard": lambda: orchard(7.5),
    "Quarry": lambda: quarry(7.5),
    "WideQuarry": lambda: quarry(36),
}

MATERIALS = {
    "Bark": {"shader": "Lit", "color": [0.36, 0.25, 0.17, 1], "smoothness": 0.05},
    "Leaves": {"shader": "Lit", "color": [0.3, 0.52, 0.26, 1], "mainTexture": "Textures/Grass", "smoothness": 0.05},
    "QuarryBench": {"shader": "Lit", "color": [0.62, 0.56, 0.52, 1], "mainTexture": "Textures/DirtLayer1",
                    "mainTextureScale": [6, 40], "smoothness": 0.05},
    "Rock": {"shader": "Lit", "color": [0.55, 0.53, 0.5, 1], "mainTexture": "Textures/Dirt", "smoothness": 0.1},
    # A Deformable keeps each vertex's dent in its colour: the bales' colours are data.
    "Straw": {"shader": "Lit", "color": [0.86, 0.74, 0.42, 1], "mainTexture": "Textures/Dirt", "smoothness": 0.05,
              "vertexColors": False},
    "Water": {"shader": "Lit", "color": [0.22, 0.42, 0.58, 1], "smoothness": 0.8},
}


def write_environments():
    for name, material in MATERIALS.items():
        (ASSETS / "Resources" / "Materials" / f"{name}.material.json").write_text(json.dumps(material) + "\n")
    folder = ROOT / "Environments"
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in ENVIRONMENTS.items():
        entry = {"name": name, "children": make()}
        (folder / f"{name}.prefab.json").write_text(json.dumps(entry, indent=1) + "\n")


def road_to_hole(name):
    """A 10 m road from z -3 to 22 with a 6 x 2 m gap for a hole across it at z 15 (the caller
    places the hole), a drop-off all round and the start at the origin."""
    level = Level(name)
    level.ground(0, 5.5, 10, 17)    # z -3 .. 14
    level.ground(0, 19, 10, 6)      # z 16 .. 22
    level.ground(-4, 15, 2, 2)      # beside the hole
    level.ground(4, 15, 2, 2)
    level.drop_off()
    level.start()
    return level


def straight_with_path(name, length, width=10.0):
    level = Level(name)
    level.ground(0, length / 2 - 2, width, length + 6)
    level.drop_off()
    level.start()
    return level


def main():
    ROOT.mkdir(parents=True, exist_ok=True)
    write_environments()

    # Easy: push one pile straight into the area at the end.
    level = straight_with_path("EasyStraightPush", 24)
    pile = level.pile(0, 6)
    level.target_area(0, 20, pile)
    level.end(0, 23.5)                     # beyond the area: reached after the pile is left in it
    level.bot_deliver(0, 20, line_up=9, past=3.5)    # the straight line to the area would scoop and carry the pile
    level.write()

    # Easy: a pile already in its area beside the road; crates across the road (damage).
    level = straight_with_path("EasyCrates", 22, width=14)
    pile = level.pile(5, 10, indicator=False)
    level.target_area(5, 10, pile)
    level.crate(0, 9)
    level.crate(-1.2, 9)
    level.end(0, 18)
    level.write()

    # Easy: push the pile into a hole, then drive over the filled hole.
    level = Level("EasyFillHole")
    level.ground(0, 3.5, 10, 13)    # z -3 .. 10
    level.ground(0, 17, 10, 10)     # z 12 .. 22
    level.ground(-4, 11, 2, 2)      # beside the hole
    level.ground(4, 11, 2, 2)
    level.drop_off()
    level.start()
    level.pile(0, 6)
    level.hole(0, 11, width=6, length=2)
    level.end(0, 19)
    level.write()

    # Easy: a dog-leg: drive to the corner, turn right, push the pile into the area at the end.
    level = Level("EasyDogleg")
    level.ground(0, 6, 8, 18)       # x -4 .. 4, z -3 .. 15
    level.ground(8.5, 12, 17, 8)    # x 0 .. 17, z 8 .. 16
    level.drop_off()
    level.start()
    level.waypoint(0, 13.5)  # turns on the spot about a metre and a half short of it, in line with the pile
    pile = level.pile(5, 12.8)
    level.target_area(11, 12.8, pile)
    level.end(15, 12.8, yaw=90)      # beyond the area, across the arm
    level.bot_deliver(11, 12.8, heading=(1, 0), side=-0.95, lane=1.2, short=1.3, past=4.0)
    level.write()

    # Easy: a narrow causeway with drops on both sides: leave the pile in its area at one side
    # of the road, then squeeze past it to the flag at the far end.
    level = straight_with_path("EasyCauseway", 22, width=4.5)
    pile = level.pile(0, 6)
    level.target_area(0, 15, pile)
    level.end(0, 21)
    level.bot_deliver(0, 15, lane=1.0, line_up=5, past=6.5)   # the lane keeps the tracks on the causeway
    level.write()

    # Easy: two piles side by side into one area (any pile, four detectors).
    level = straight_with_path("EasyTwoPiles", 24)
    level.pile(-0.55, 6)
    level.pile(0.55, 6)
    level.target_area(0, 20, any_count=4, size=3.5)
    level.end(0, 23.5)
    # The blade holds one pile: back up to the left so the blade takes the left pile alone, drop
    # it at the area's left edge, back straight down the same lane (clear of the right pile),
    # take the right pile and drop it beside the first; then into the end point down the right.
    level.bot_reverse(-1.7, -3.5)
    level.waypoint(-1.6, 9)
    level.bot_drop(-1.3, 19.3)
    level.bot_reverse(-1.3, -1)
    level.waypoint(0.55, 9)
    level.bot_drop(-0.25, 19.3)
    level.waypoint(1.7, 15)
    level.waypoint(1.7, 24)
    level.write()

    # Hard: an open hole across the road; its pile lies off to the side.
    level = Level("HardOpenHole")
    level.ground(0, 3, 12, 12)      # z -3 .. 9
    level.ground(0, 16.5, 12, 9)    # z 12 .. 21
    level.drop_off()
    level.start()
    level.pile(4.5, 4)
    level.hole(0, 10.5, width=12, length=3)
    level.end(0, 18)
    level.write()

    # Hard: two holes in a row, each with its pile in front.
    level = Level("HardTwoHoles")
    level.ground(0, 2.5, 10, 11)    # z -3 .. 8
    level.ground(0, 13, 10, 6)      # z 10 .. 16
    level.ground(0, 23, 10, 10)     # z 18 .. 28
    for z in (9, 17):
        level.ground(-4, z, 2, 2)
        level.ground(4, z, 2, 2)
    level.drop_off()
    level.start()
    level.pile(0, 4.5)
    level.hole(0, 9, width=6, length=2)
    level.pile(0, 13)
    level.hole(0, 17, width=6, length=2)
    level.crate(-3.5, 22)
    level.end(0, 25)
    level.write()

    # Hard: a slalom round crates, then a pile into the area at the end.
    level = straight_with_path("HardSlalom", 30, width=14)
    level.crate(0, 5.5)
    level.crate(0, 11.5)
    for x, z in ((2.8, 4), (2.8, 7.5), (-2.8, 9.5), (-2.8, 13.5), (-0.3, 16.5)):   # wide of the crates
        level.waypoint(x, z)
    pile = level.pile(0, 20)
    level.target_area(0, 26, pile)
    level.end(0, 29.5)
    level.bot_deliver(0, 26, past=3.5)
    level.write()

    gate_yard()
    dig_levels()
    patch_tiles()
    twist_gap()


# The dozer: its tracks' guards are 2.0 m across, its straight blade 2.3 m, and twisted as far
# as it goes (35 degrees past straight) the blade spans under 2.0 m.
TWIST_GAP = 2.2


def twist_gap():
    """Easy: a row of posts across the road leaves an opening wider than the dozer but narrower
    than its straight blade: twist the blade to fit through, carrying the pile to the hole
    beyond, then drive over the filled hole to the flag."""
    level = Level("EasyTwistGap")
    level.briefing = "TaskTwistBlade"
    level.ground(0, 5.5, 10, 17)    # z -3 .. 14
    level.ground(0, 19, 10, 6)      # z 16 .. 22
    level.ground(-4, 15, 2, 2)      # beside the hole
    level.ground(4, 15, 2, 2)
    level.drop_off()
    level.start()
    level.pile(0, 4)
    level.posts(9, TWIST_GAP)
    level.hole(0, 15, width=6, length=2)
    level.end(0, 20)
    level.bot_twist(0, 6)
    level.waypoint(0, 12)
    level.write()


def gate_yard():
    """Hard: take the pile through a swinging gate (friction in its hinge, its speed capped),
    past a pond (a fail zone) fenced by soft bales that dent where the blade brushes them, onto
    its area, and on to the flag."""
    level = Level("HardGateYard")
    level.ground(0, 4.5, 12, 19)        # z -5 .. 14
    level.ground(-2.5, 17, 7, 6)        # x -6 .. 1, z 14 .. 20: the lane beside the pond
    level.ground(0, 25.5, 12, 11)       # z 20 .. 31
    level.pond(3.5, 17, 5, 6)           # x 1 .. 6, z 14 .. 20
    level.drop_off()
    level.start(-3, 0)
    pile = level.pile(-3, 5)
    level.gate(-5.8, 10, 5.6)
    level.children.append(cube("Fence", [2.9, 0.6, 10], [6.2, 1.2, 0.15], "Materials/Steel", [{"type": "BoxCollider"}]))
    for z in (14.7, 16.2, 17.7, 19.2):
        level.hay_bale(0.4, z)
    level.target_area(-2.5, 24, pile)
    level.end(-3.5, 28.5)
    level.waypoint(-3, 13)              # through the gate, pushing it open
    level.waypoint(-3, 19.5)            # along the lane, clear of the bales
    level.bot_drop(-2.0, 24)
    level.waypoint(-4.6, 21)            # back down the left, clear of the dropped pile
    level.waypoint(-4.6, 27)
    level.write()


def patch_tiles():
    """Hard: a block of tiles sunk level with the road has one tile missing from its top; carry
    the pile onto the gap so it fills it back (a tile takes a loose pile that lands in the gap
    above it), then drive round the block to the flag: an empty blade would cut the tiles."""
    across, along, depth, cell, height = 3, 3, 2, 1.6, 0.3
    x0, z0 = -4.8, 8.8                  # the centre of the block's first tile
    gap = (1, 1)                        # (across, along) of the missing top tile
    count = across * along * depth
    # Voxel order: width index k (along the road) fastest, then depth j, then length i (across).
    cubes = [not (j == 0 and (i, k) == gap) for i in range(across) for j in range(depth) for k in range(along)]
    write_terrain_file("HardPatchTiles", width=along, length=across, depth=depth, cell=cell,
                       origin=[x0, -height / 2, z0], environment="Orchard", cubes=cubes + [True],
                       target=[True] * count, height=height)
    level = Level("HardPatchTiles")
    left, right = x0 - cell / 2, x0 + (across - 0.5) * cell      # x -5.6 .. -0.8
    near, far = z0 - cell / 2, z0 + (along - 0.5) * cell          # z 8 .. 12.8
    level.ground(0, (near - 3) / 2, 12, near + 3)                  # z -3 .. 8
    level.ground(0, (far + 24) / 2, 12, 24 - far)                  # z 12.8 .. 24
    level.ground((-6 + left) / 2, (near + far) / 2, left + 6, far - near)
    level.ground((right + 6) / 2, (near + far) / 2, 6 - right, far - near)
    level.drop_off()
    gap_x, gap_z = x0 + gap[0] * cell, z0 + gap[1] * cell
    level.start(gap_x, 0)
    level.pile(gap_x, 4)
    level.tile_terrain("HardPatchTiles", depth)
    level.end(2.6, 20)
    level.bot_drop(gap_x, gap_z)
    level.waypoint(2.6, 6.5)            # round the block: the empty blade would cut its tiles
    level.waypoint(2.6, 17)
    level.write()


TRENCH = "." + "#" * 7 + "."   # nine voxels of 0.4 m: a 2.8 m trench the 2.3 m blade cuts in one pass


def dig_levels():
    """Levels about digging. The blade holds 100 voxels, so each dig field fits one load."""
    write_parts()

    bent_trench()
    two_loads_to_hole()
    turn_round_fields()

    # Dig: a block of cube terrain from its terrain file (5 voxels across the road, 10 along
    # it), then drop the load into the hole beyond and drive over.
    cell = 0.4
    write_terrain_file("DigCubeBlock", width=10, length=5, depth=1, cell=cell,
                       origin=[-2 * cell, BEDROCK_TOP + VOXEL_Y, 5.0], environment="Orchard")
    level = road_to_hole("DigCubeBlock")
    level.cube_terrain("DigCubeBlock")
    level.hole(0, 15, width=6, length=2, max_dirt=40)
    level.end(0, 20)
    level.write()

    big_cube_block("DigBigBlock")

    # Dig: a tile terrain two layers deep, 9 voxels across the road and 7 along it; dig both
    # layers of the middle seven columns (98 voxels, one load) and keep the edges, then drop
    # the load into the hole beyond and drive over.
    across, along, depth, height = 9, 7, 2, 0.15
    # Voxel order: width index k fastest, then depth j, then length i.
    target = [not (0 < i < across - 1) for i in range(across) for _ in range(depth) for _ in range(along)]
    write_terrain_file("DigTileTrench", width=along, length=across, depth=depth, cell=cell,
                       origin=[-4 * cell, BEDROCK_TOP + 1.5 * height, 5.0], environment="Quarry", target=target,
                       height=height)
    level = road_to_hole("DigTileTrench")
    level.tile_terrain("DigTileTrench", depth)
    level.hole(0, 15, width=6, length=2, max_dirt=40)
    level.end(0, 20)
    level.write()

    # Dig: a painted lane; cut the brown band down its middle with the painting blade, then
    # drop the load into the hole beyond and drive over.
    level = road_to_hole("DigPaintedLane")
    level.paint_lane(4.0, 8.0, 3.0, (1.0, 7.0))
    level.hole(0, 15, width=6, length=2, max_dirt=40)
    level.end(0, 20)
    level.write()

    # Dig: a heightmap field with a ridge across it too steep to climb; push the blade into it
    # to dig through, scoop the pile beyond and drop it into the hole, then drive over.
    level = Level("DigThroughRidge")
    level.heightmap_ridge(-8, -3, 16, ridge_z=6.5, ridge_half=1.25, ridge_height=0.8)
    level.ground(0, 13.5, 10, 1)    # z 13 .. 14
    level.ground(0, 19, 10, 6)      # z 16 .. 22
    level.ground(-4, 15, 2, 2)
    level.ground(4, 15, 2, 2)
    level.drop_off()
    level.start()
    level.pile(0, 10)
    level.hole(0, 15, width=6, length=2, max_dirt=10)
    level.end(0, 20)
    level.write()


# The bent trench, far end first: the swath the lowered blade cuts while the dozer drives
# straight in and swings 25 degrees right at a cutting crawl (the way the autoplay driver
# takes it), one voxel of 0.4 m a character; the rest of the field is kept grass.
BENT_TRENCH = [
    "......########.",
    "......########.",
    ".....########..",
    ".....########..",
    "....########...",
    "...#########...",
    "...########....",
    "..#########....",
    ".#########.....",
    ".#########.....",
    ".########......",
]
BEND_DEGREES = 25    # a bend the dozer takes while cutting, without stopping to turn on the spot


def bent_trench():
    """Easy: a trench that runs straight from the road and bends right part way: steer round
    the bend as the blade cuts, keeping the grass edges, and go on to the flag beyond."""
    level = straight_with_path("DigTrench", 16, width=12)   # room for the flag off the bent line
    level.briefing = "TaskFollowBend"
    turn = math.radians(BEND_DEGREES)
    ahead = (math.sin(turn), math.cos(turn))

    def along(start, metres):
        return (start[0] + ahead[0] * metres, start[1] + ahead[1] * metres)
    bend = (0.0, 4.6)               # the dozer's middle turns here, its blade 2.35 m further on
    level.dig_pattern(-1.6, 5.4, BENT_TRENCH, "DigMapTrench")
    level.end(*along(bend, 9.0), yaw=BEND_DEGREES)
    level.waypoint(*bend)           # reached while the blade is still in the straight part
    level.waypoint(*along(bend, 8.0))   # out of the field along the bent line
    level.write()


TRENCH_ROWS_PER_LOAD = 10    # 70 voxels to dig: a load the blade holds with room for a clipped edge


def two_loads_to_hole():
    """Easy: two trenches side by side and a hole beyond that takes more than one blade load.
    Dig the left trench and drop its load into the hole, back out, line up with the right
    trench and dig it, drop that load too; the hole is full and the dozer drives over it."""
    level = Level("DigTrenchToHole")
    level.briefing = "TaskTwoLoads"
    level.ground(0, 5, 10, 16)      # z -3 .. 13
    level.ground(0, 19, 10, 6)      # z 16 .. 22
    level.ground(-4.5, 14.5, 1, 3)  # beside the hole
    level.ground(4.5, 14.5, 1, 3)
    level.drop_off()
    level.start(-1.8, 0)
    for x in (-1.8, 1.8):           # the trenches' middles: a kept strip 0.8 m wide between them
        level.dig_pattern(x - 1.6, 4.6, [TRENCH] * TRENCH_ROWS_PER_LOAD, "DigMapLongTrench")
    level.hole(0, 14.5, width=8, length=3, max_dirt=110)   # one trench's load is 70
    level.end(0, 20)
    level.waypoint(-1.8, 10.5)      # through the left trench
    level.bot_drop(-1.8, 14.5)      # its load into the hole
    level.bot_reverse(-1.8, 1.0)    # straight back out of the trench
    level.bot_reverse(1.8, -2.0)    # the rear swung over to the right trench's lane
    level.waypoint(1.8, 10.5)       # through the right trench
    level.bot_drop(1.8, 14.5)
    level.write()


def turn_round_fields():
    """Easy: two fields side by side, the flag back beside the start: dig the left field on the
    way out, turn round beyond it and dig the right one on the way back."""
    level = Level("DigTwoFields")
    level.briefing = "TaskTurnRound"
    level.ground(0, 4.5, 10, 21)    # z -6 .. 15: room to turn round beyond the fields
    level.drop_off()
    level.start(-1.8, 0)
    for x in (-1.8, 1.8):
        level.dig_pattern(x - 1.6, 4.0, [TRENCH] * 6, "DigMapShortTrench")
    level.end(1.8, -1.5, yaw=180)
    level.waypoint(-1.8, 10.5)      # out through the left field
    level.waypoint(1.8, 10.5)       # across, turning round
    level.waypoint(1.8, 1.5)        # back through the right field
    level.write()


def big_cube_block(name, side=64, depth=8):
    """A 64 x 64 x 8 block of 1 m cube voxels in four dirt layers, its top layer standing on the
    start ground, so the dozer drives into it and cuts: a lane down the middle is the target.
    Kept out of the pools (a whole game on it would be slow); `--level` opens it."""
    lane = range(side // 2 - 3, side // 2 + 3)      # six columns across the middle of the road
    # Voxel order: width index k (along the road) fastest, then depth j, then length i.
    target = [not (j == 0 and i in lane and k < 40) for i in range(side) for j in range(depth) for k in range(side)]
    write_terrain_file(name, width=side, length=side, depth=depth, cell=1.0, height=1.0,
                       origin=[-side / 2 + 0.5, 0.5, 5.5], environment="WideQuarry", target=target)
    level = Level(name)
    level.ground(0, 1, 10, 8)       # z -3 .. 5, up to the block
    level.children.append({"name": "Drop-off", "tag": "FailCollider", "position": [0, -12, 30],
                           "components": [{"type": "BoxCollider", "isTrigger": True, "size": [160, 2, 160]}]})
    level.start()
    level.cube_terrain(name)
    level.children[-1]["components"][0]["layerTextures"] = [f"Textures/DirtLayer{j}" for j in range(4)]
    level.waypoint(0, 40)
    level.end(0, 66)
    level.write()


# ---- scenes --------------------------------------------------------------------------------

SCENES = Path(__file__).resolve().parents[2] / "assets" / "Scenes"

EASY = ["EasyStraightPush", "EasyCrates", "EasyFillHole", "EasyDogleg", "EasyCauseway", "EasyTwoPiles", "EasyTwistGap"]
HARD = ["HardOpenHole", "HardTwoHoles", "HardSlalom", "HardGateYard", "HardPatchTiles"]
# Dig levels: drawn with the easy ones.
DIG = ["DigTrench", "DigTrenchToHole", "DigTwoFields", "DigCubeBlock", "DigTileTrench", "DigPaintedLane", "DigThroughRidge"]

SOUNDS = [  # name, file, volume, loop
    ("AmbientPark", "AmbientPark", 0.6, True), ("Button Press", "ButtonPress", 1.0, False),
    ("Pause Slide", "PauseSlide", 0.8, False), ("GuideGreet1", "GuideGreet1", 1.0, False),
    ("GuideGreet2", "GuideGreet2", 1.0, False), ("Wind", "Wind", 0.7, False), ("Land", "Land", 1.0, False),
    ("DozerStart", "DozerStart", 1.0, False), ("Fail", "Fail", 1.0, False),
    ("Task Complete", "TaskComplete", 1.0, False), ("Chimes", "Chimes", 0.9, False),
    ("Damage", "Damage", 1.0, False), ("FillHole", "FillHole", 1.0, False),
    ("ScoopDirt", "ScoopDirt", 0.8, False), ("DropDirt", "DropDirt", 0.8, False),
    ("GuideGood", "GuideGood", 1.0, False), ("GuideBad", "GuideBad", 1.0, False),
]


def alpha(start=0.0, end=1.0, duration=0.5):
    return {"type": "TweenAlpha", "from": start, "to": end, "duration": duration}


INK = [0.13, 0.17, 0.24]      # dark slate for text on light panels and sky
PAPER = [0.97, 0.97, 0.95]    # off-white panels
ACCENT = [0.96, 0.62, 0.2]    # soft orange
DUSK = [0.12, 0.14, 0.18]     # dark panels


def ui(name, position, components, children=None, rect=None):
    """An interface element; `rect` is its RectTransform (anchor, size, pivot)."""
    entry = {"name": name, "position": position, "components": ([rect] if rect else []) + components}
    if children:
        entry["children"] = children
    return entry


def rect(anchor=(0.5, 0.5), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (0, 0), anchor_max=(1, 1))


def canvas(name, children, sort_order=0):
    return ui(name, [0, 0, 0], [{"type": "Canvas", "sortOrder": sort_order},
                                {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1920, 1080],
                                 "matchWidthOrHeight": 0.5}], children)


def image(color, a=1.0, sprite=None, border=None, touch=True, corner=None):
    """A tinted image; `corner` sizes a sliced sprite's corners in canvas units (round sticks)."""
    entry = {"type": "Image", "color": color[:3] + [a]}
    if sprite:
        entry["sprite"] = f"UI/{sprite}"
    if border:
        entry.update({"imageType": 1, "border": [border] * 4})
    if corner:
        entry["pixelsPerUnitMultiplier"] = round(corner / border, 4)
    if not touch:
        entry["raycastTarget"] = False
    return entry


def text(value, size, color, a=1.0):
    return {"type": "Text", "text": value, "fontSize": size, "color": color[:3] + [a], "raycastTarget": False}


def label(value, size, color=INK):
    return ui("Label", [0, 0, 0], [text(value, size, color)], rect=stretch())


def button(name, position, size, caption, target, component, operation, argument=None, anchor=(0.5, 0.5),
           color=PAPER, text_color=INK, font=34):
    binding = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        binding["argument"] = argument
    return ui(name, position, [image(color, 0.95, "Button", 20), {"type": "Button", "onClick": [binding]}],
              [label(caption, font, text_color)], rect=rect(anchor, size))


def icon_button(name, position, size, icon, target, component, operation, argument=None, anchor=(0.5, 0.5),
                color=PAPER, icon_color=INK):
    """A button showing a white icon from Textures/ (tinted), e.g. the mute button."""
    binding = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        binding["argument"] = argument
    inner = (size[0] * 0.62, size[1] * 0.62)
    return ui(name, position, [image(color, 0.95, "Button", 20), {"type": "Button", "onClick": [binding]}],
              [ui("Icon", [0, 0, 0], [{"type": "Image", "sprite": f"Textures/{icon}", "color": icon_color[:3] + [1],
                                       "raycastTarget": False}], rect=rect(size=inner))], rect=rect(anchor, size))


MUTE_SPRITES = {"mutedSprite": "Textures/IconMute", "notMutedSprite": "Textures/IconSound"}


def stick(name, anchor, position, horizontal, vertical):
    """A stick's round base and its knob (the Joystick); only the knob takes touches."""
    knob = ui("Knob", [0, 0, 0], [image(PAPER, 0.9, "Pill", 16, corner=75),
                                  {"type": "Joystick", "horizontalAxisName": horizontal, "verticalAxisName": vertical,
                                   "MovementRange": 8}], rect=rect(size=(150, 150)))
    return ui(name, position, [image(DUSK, 0.35, "Pill", 16, touch=False, corner=160)], [knob], rect=rect(anchor, (320, 320)))


def panel(name, title, damaged):
    """A LevelCompleteAnimator panel, centred: backdrop, title, side pieces, optional damaged mark."""
    p = f"Canvas/{name}"
    children = [
        ui("Background", [0, 0, 0], [image(PAPER, 0, "Panel", 22, touch=False), alpha(0, 1)], rect=rect(size=(980, 420))),
        ui("Title", [0, 110, 0], [text(title, 72, INK, 0), alpha()], rect=rect(size=(900, 140))),
        ui("Detail", [0, -10, 0], [text("", 34, INK, 0), alpha()], rect=rect(size=(900, 130))),
        ui("Left", [-1300, 0, 0], [image(ACCENT, 1, "Pill", 16, touch=False),
                                   {"type": "TweenPosition", "from": [-1300, 0, 0], "to": [-560, 0, 0], "duration": 0.5}],
           rect=rect(size=(60, 300))),
        ui("Right", [1300, 0, 0], [image(ACCENT, 1, "Pill", 16, touch=False),
                                   {"type": "TweenPosition", "from": [1300, 0, 0], "to": [560, 0, 0], "duration": 0.5}],
           rect=rect(size=(60, 300))),
    ]
    animator = {"type": "LevelCompleteAnimator", "background": f"{p}/Background", "text": f"{p}/Title", "detail": f"{p}/Detail",
                "left": f"{p}/Left", "right": f"{p}/Right"}
    if damaged:
        children.append(ui("Damaged", [0, -130, 0], [text("Damaged", 44, [0.85, 0.3, 0.25], 0), alpha(),
                                                     {"type": "TweenScale", "from": [2, 2, 2], "to": [1, 1, 1], "duration": 0.4}],
                           rect=rect(size=(600, 80))))
        animator.update({"damaged": f"{p}/Damaged", "damagedScale": f"{p}/Damaged"})
    return ui(name, [0, 0, 0], [animator], children, rect=stretch())


# The platform overlay (overlay/tools/make_overlay.py); the copy that came first lives on.
OVERLAY = {"prefab": "Overlay/KestravaOverlay"}


def scene_changer():
    """The fade cover, drawn over every other canvas; it never takes touches."""
    cover = ui("Cover", [0, 0, 0], [{"type": "CanvasGroup", "alpha": 1, "blocksRaycasts": False},
                                    image([0, 0, 0], touch=False), alpha(1, 0, 0.6)], rect=stretch())
    changer = canvas("SceneChanger", [cover], sort_order=100)
    changer["components"].append({"type": "SceneChanger", "fade": "SceneChanger/Cover"})
    return changer


def music_box():
    return {"name": "MusicBox", "components": [
        # Silent until the volume tween fades it in (the main menu does).
        {"type": "AudioSource", "clip": "Sounds/Music", "loop": True, "playOnAwake": True, "volume": 0},
        {"type": "TweenVolume", "from": 0, "to": 0.5, "duration": 2.0},
        {"type": "MusicBox"}]}


def audio_manager(mute_image=None):
    manager = {"type": "AudioManager", "sounds": [
        {"name": n, "clip": f"Sounds/{f}", "volume": v, "loop": loop} for n, f, v, loop in SOUNDS]}
    if mute_image:
        manager.update(MUTE_SPRITES, muteImage=mute_image)
    return {"name": "AudioManager", "components": [manager]}


def fixed_camera(name, position, rotation):
    return {"name": name, "active": False, "position": position, "rotation": rotation,
            "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 400}]}


CAMERA_VIEWS = [("Follow", "shoulder"), ("Blade", "plow"), ("Side", "close"), ("Top", "high")]


def pause_panel(c, reset=True):
    """The pause panel; with `reset`, a button that puts a stuck dozer back at the level's start."""
    p = f"{c}/PausePanel"
    panel = (p, "PausePanelController")
    rows = [("Continue", "Continue", *panel, "Continue", None)]
    if reset:
        rows.append(("ResetDozer", "Reset dozer", *panel, "ResetDozer", None))
    rows += [("Retry", "Retry", *panel, "Retry", None), ("Menu", "Main menu", *panel, "GoToScene", "MainMenu"),
             ("Settings", "Settings", f"{c}/Settings", "SetActive", "True", None)]
    top = 60 * (len(rows) - 2)
    buttons = []
    for i, (name, caption, target, component, operation, argument) in enumerate(rows):
        accent = {"color": ACCENT, "text_color": [1, 1, 1], "font": 40} if i == 0 else {}
        buttons.append(button(name, [0, top - 120 * i, 0], (460, 100), caption, target, component, operation,
                              argument, **accent))
    height = 200 + 120 * len(rows)
    return ui("PausePanel", [0, -1200, 0], [
        {"type": "TweenPosition", "from": [0, -1200, 0], "to": [0, 0, 0], "duration": 0.4},
        {"type": "PausePanelController"}, image(PAPER, 0.97, "Panel", 22)], [
        ui("Title", [0, top + 130, 0], [text("Paused", 72, INK)], rect=rect(size=(600, 100))),
        *buttons,
        icon_button("Mute", [250, top + 150, 0], (90, 90), "IconSound", "AudioManager", "AudioManager", "ToggleMute"),
    ], rect=rect(size=(640, height)))


HELP_TEXT = "\n".join([
    "W / S    drive forward / back",
    "A / D    turn left / right",
    "E / Q  or  Down / Up    lower / raise the blade",
    "Z / C    twist the blade",
    "1 - 4    camera views",
    "T    a dig block's target view",
    "Backspace    reset a stuck dozer (one damage)",
    "Escape or P    pause        M    sound on / off",
    "H    show / hide this help",
    "",
    "Or the sticks: left drives, right works the blade",
    "(push it down to lower, up to raise); a gamepad's sticks too.",
])


def help_panel():
    """The keys and sticks, shown and hidden with H (hidden at first); it takes no touches."""
    entry = ui("HelpPanel", [0, 0, 0], [image(PAPER, 0.95, "Panel", 22, touch=False)], [
        ui("Title", [0, 250, 0], [text("Controls", 56, INK)], rect=rect(size=(900, 80))),
        ui("Keys", [0, -40, 0], [text(HELP_TEXT, 32, INK)], rect=rect(size=(980, 480))),
    ], rect=rect(size=(1080, 640)))
    entry["active"] = False
    return entry


def blade_gauge(c):
    """Above the blade stick: a bar that fills with the blade's height, and its caption."""
    g = f"{c}/GameUI/BladeGauge"
    return ui("BladeGauge", [-290, 600, 0], [image(DUSK, 0.35, "Pill", 16, touch=False, corner=30),
                                              {"type": "BladeHeightIndicator", "fill": f"{g}/Fill",
                                               "label": f"{g}/Caption", "fullHeight": 180}], [
        ui("Fill", [0, -90, 0], [image(ACCENT, 0.95, "Pill", 16, touch=False, corner=20)],
           rect=rect((0.5, 0.5), (36, 180), pivot=(0.5, 0))),
        ui("Caption", [0, 135, 0], [text("Blade up", 30, INK)], rect=rect(size=(300, 50))),
    ], rect=rect((1, 0), (60, 200)))


def game_scene():
    from settings_panel import settings_panels  # it builds on this file's pieces
    c = "Canvas"
    views = [button(f"{n}View", [-110, -170 - 80 * i, 0], (140, 64), n, "GameController", "CameraController",
                    "ChangeCamera", cam, anchor=(1, 1), font=26)
             for i, (n, cam) in enumerate(CAMERA_VIEWS)]
    ui_root = canvas(c, [
        # Behind everything: drags that start on no other element orbit the camera.
        ui("DragSurface", [0, 0, 0], [image([1, 1, 1], 0), {"type": "OnDragDetector"}], rect=stretch()),
        ui("GameUI", [0, 0, 0], [{"type": "CanvasGroup", "alpha": 0}, alpha(0, 1, 0.4)], [
            stick("DriveStick", (0, 0), [250, 250, 0], "Turn", "Drive"),
            stick("BladeStick", (1, 0), [-250, 250, 0], "PlowTwist", "PlowControl"),
            button("PauseButton", [-110, -60, 0], (100, 100), "II", f"{c}/PausePanel", "PausePanelController", "Pause",
                   anchor=(1, 1), font=40),
            ui("CameraViews", [0, 0, 0], [], views, rect=stretch()),
            blade_gauge(c),
            ui("HelpHint", [150, -40, 0], [text("H: keys and help", 26, INK, 0.8)], rect=rect((0, 1), (260, 40))),
        ], rect=stretch()),
        ui("StartPanel", [0, 0, 0], [{"type": "CanvasGroup", "alpha": 1}, alpha(0, 1, 0.5)], rect=stretch()),
        panel("GradePanel", "", True),
        panel("LoadingPanel", "Loading", False),
        # Over the panels: the caption shows while the loading panel is up.
        ui("LevelCaption", [0, 0, 0], [text("", 110, INK, 0), alpha(0, 1, 0.5),
                                       {"type": "TweenPosition", "from": [0, 0, 0], "to": [0, 460, 0], "duration": 0.6},
                                       {"type": "TweenScale", "from": [1, 1, 1], "to": [0.6, 0.6, 0.6], "duration": 0.6}],
           rect=rect(size=(1400, 160)),
           children=[ui("LevelTask", [0, -120, 0], [text("", 48, INK, 0), alpha(0, 1, 0.5)], rect=rect(size=(1700, 80)))]),
        pause_panel(c),
        help_panel(),
        *settings_panels(c),
    ])
    dozer = {"prefab": "Dozer", "name": "Dozer", "position": [0, 1, 0], "children": [
        fixed_camera("Plow Camera", [0, 2.6, 0.5], [42, 0, 0]),
        fixed_camera("Close Camera", [2.5, 2.0, -3.0], [15, -35, 0]),
        fixed_camera("High Camera", [0, 14, -8], [55, 0, 0]),
    ]}
    camera = {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 60, "farClipPlane": 400, "backgroundColor": [0.64, 0.8, 0.94, 1]},
        {"type": "AudioListener"},
        {"type": "OrbitCamera", "target": "Dozer/CameraTarget", "startPoint": "Dozer/CameraStartPoint",
         "dragDetector": f"{c}/DragSurface"}]}
    controller = {"name": "GameController", "components": [
        {"type": "GameController", "easyLevelNames": EASY + DIG, "hardLevelNames": HARD,
         "currentLevelText": f"{c}/LevelCaption", "levelTaskText": f"{c}/LevelCaption/LevelTask", "dozer": "Dozer", "gameUITween": f"{c}/GameUI",
         "startPanelTween": f"{c}/StartPanel", "gradePanel": f"{c}/GradePanel", "loadingPanel": f"{c}/LoadingPanel",
         "cameraController": "Main Camera"},
        {"type": "CameraController", "shoulderCam": "Main Camera", "plowCam": "Dozer/Plow Camera",
         "closeCam": "Dozer/Close Camera", "highCam": "Dozer/High Camera"},
        {"type": "GameKeys", "pausePanel": f"{c}/PausePanel", "cameras": "GameController",
         "helpPanel": f"{c}/HelpPanel", "helpText": f"{c}/HelpPanel/Keys", "helpHint": f"{c}/GameUI/HelpHint",
         "helpTitle": f"{c}/HelpPanel/Title"}]}
    sun = {"name": "Sun", "position": [0, 20, 0], "rotation": [45, -120, 0],
           "components": [{"type": "Light", "lightType": 1, "intensity": 1.05, "color": [1, 0.95, 0.86, 1], "shadows": 2}]}
    return {"objects": [scene_changer(), audio_manager(f"{c}/PausePanel/Mute/Icon"), music_box(), sun, dozer, camera,
                        ui_root, controller, OVERLAY]}


def write_scenes():
    (SCENES / "Game.scene.json").write_text(json.dumps(game_scene(), indent=1) + "\n")


if __name__ == "__main__":
    main()
    write_scenes()
