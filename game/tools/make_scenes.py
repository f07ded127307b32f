#!/usr/bin/env python3
"""Writes the scenes a player walks through besides the game itself: "MainMenu", "Intro",
"Tutorial" (with its own fixed level) and the developers' "MapTester" (assets/Scenes).
Interface pieces, the cover, the sound table and the level builder come from
make_game_content.py, so every scene looks and sounds the same. Deterministic.

    python3 game/tools/make_scenes.py

Run make_game_content.py first: the map tester holds a copy of one of its levels.
"""

import json
import os
import sys
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ad_slots  # noqa: E402
import make_game_content as content  # noqa: E402
import settings_panel as settings  # noqa: E402
from make_game_content import (ACCENT, DUSK, INK, PAPER, Level, alpha, audio_manager, button, canvas,  # noqa: E402
                               cube, icon_button, image, music_box, pause_panel, rect, scene_changer, stick,
                               stretch, text, ui)

SCENES = Path(__file__).resolve().parents[2] / "assets" / "Scenes"
LEVELS = Path(__file__).resolve().parents[2] / "assets" / "Resources" / "Levels"

SKY = [0.64, 0.8, 0.94, 1]
WHITE = [1, 1, 1]


def sun(rotation=(45, -120, 0), intensity=1.05):
    return {"name": "Sun", "position": [0, 20, 0], "rotation": list(rotation),
            "components": [{"type": "Light", "lightType": 1, "intensity": intensity, "color": [1, 0.95, 0.86, 1],
                            "shadows": 2}]}


def camera(position, rotation, fov=50, extra=None):
    return {"name": "Main Camera", "tag": "MainCamera", "position": position, "rotation": rotation,
            "components": [{"type": "Camera", "fieldOfView": fov, "farClipPlane": 400, "backgroundColor": SKY},
                           {"type": "AudioListener"}] + (extra or [])}


def ground(name, position, scale, material="Materials/Grass"):
    return {"name": name, "position": position, "scale": scale,
            "components": [{"type": "MeshFilter", "mesh": "Plane"},
                           {"type": "MeshRenderer", "materials": [material], "castShadows": False}]}


def shape(name, mesh, position, scale, material, rotation=None):
    entry = {"name": name, "position": position, "scale": scale,
             "components": [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "materials": [material]}]}
    if rotation:
        entry["rotation"] = rotation
    return entry


def toy_dozer(name, position, yaw, extra=None):
    """The game's dozer meshes (tools/dozer/make_dozer_meshes.py) without physics or controls,
    for the menu and the intro; `position` is on the ground, under the tracks."""
    painted = "Dozer/Materials/Painted"
    pivot = {"name": "Blade Pivot", "position": [0, 0.05, 0.9], "rotation": [9, 180, 0], "children": [
        shape("Push Arms", "Dozer/Meshes/PushArms", [0, 0, 0], [1, 1, 1], painted),
        shape("Blade", "Dozer/Meshes/Blade", [0, -0.45, -1.1], [1, 1, 1], painted, rotation=[-10, 0, 0]),
    ]}
    model = {"name": "Model", "position": [0, 0.76, 0], "children": [
        shape("Hull", "Dozer/Meshes/Hull", [0, 0, 0], [1, 1, 1], painted),
        shape("Tread L", "Dozer/Meshes/Track", [-0.8, 0, 0], [1, 1, 1], "Dozer/Materials/Tread"),
        shape("Tread R", "Dozer/Meshes/Track", [0.8, 0, 0], [1, 1, 1], "Dozer/Materials/Tread"),
        pivot,
    ]}
    return {"name": name, "position": position, "rotation": [0, yaw, 0], "components": extra or [], "children": [model]}


def keys(entry, *names):
    """Lets keyboard keys and gamepad buttons (by name) press the button `entry`."""
    entry["components"].append({"type": "KeyPress", "keys": list(names)})
    return entry


def hidden(entry):
    entry["active"] = False
    return entry


def overlay_places(main_scene=False):
    """The platform overlay's template (overlay/tools/make_overlay.py); the copy that came
    first lives on. In the main scene its main button stays up."""
    return {"prefab": "Overlay/KestravaOverlay",
            "components": [{"type": "KestravaOverlayScene", "inMainScene": main_scene}]}


# ---- main menu ------------------------------------------------------------------------------

CREDITS = [
    ("Tessvale", 56), ("", 20),
    ("A bulldozer skill game", 34), ("", 40),
    ("Game design and code", 30), ("The Tessvale team", 38), ("", 30),
    ("Pictures, sounds and music", 30), ("Made by the game's own generators", 38), ("", 30),
    ("Engine", 30), ("Our own, on SDL2, OpenGL, Bullet and OpenAL Soft", 34), ("", 30),
    ("Font", 30), ("DejaVu Sans", 38), ("", 30),
    ("Thanks to every player who tests a level", 34), ("", 60),
    ("Thanks for playing!", 44),
]


def credits_panel(c):
    p = f"{c}/Credits"
    rows, y = [], 0
    for i, (line, size) in enumerate(CREDITS):
        height = size * 1.6
        if line:
            rows.append(ui(f"Line {i + 1}", [0, -y, 0], [text(line, size, INK)],
                           rect=rect((0, 1), (0, height), (0.5, 1), anchor_max=(1, 1))))
        y += height
    content_height = y + 520          # the list starts and ends out of sight: it drifts through
    list_ = ui("List", [0, -260, 0], [], rows, rect=rect((0, 1), (0, y), (0.5, 1), anchor_max=(1, 1)))
    viewport = ui("Viewport", [0, -5, 0], [
        {"type": "RectMask2D"},
        {"type": "ScrollRect", "content": f"{p}/Viewport/Content", "viewport": f"{p}/Viewport", "decelerationRate": 0.5},
        {"type": "AutoScroll", "targetVelocity": [0, 70], "delayToRestart": 2.0},
        image(PAPER, 0.01)],
        [ui("Content", [0, 0, 0], [], [list_], rect=rect((0, 1), (0, content_height), (0.5, 1), anchor_max=(1, 1)))],
        rect=rect((0, 0), (-60, -290), anchor_max=(1, 1)))
    return hidden(ui("Credits", [0, 0, 0], [image(PAPER, 1.0, "Panel", 22), {"type": "SetActive"}], [
        ui("Title", [0, -60, 0], [text("Credits", 60, INK)], rect=rect((0.5, 1), (600, 90))),
        viewport,
        keys(button("Close", [0, 70, 0], (300, 90), "Close", p, "SetActive", "False", anchor=(0.5, 0),
                    color=ACCENT, text_color=WHITE, font=36), "Escape", "GamepadEast"),
    ], rect=rect(size=(1000, 820))))


def spot(name, position, rotation, low, high, delay):
    return {"name": name, "position": position, "rotation": rotation, "components": [
        {"type": "Light", "lightType": 0, "intensity": 2.2, "range": 30, "spotAngle": low,
         "color": [1, 0.93, 0.78, 1], "shadows": 0},
        {"type": "TweenSpotLight", "from": low, "to": high, "duration": 2.6,
         "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 0.5}, {"time": 1, "value": 1}]}},
        {"type": "TweenOnStart", "delay": delay, "pingPong": True}]}


def main_menu_scene():
    c = "Canvas"
    menu = [
        ui("Title", [120, -170, 0], [text("Tessvale", 150, INK) | {"alignment": 3}], rect=rect((0, 1), (900, 190), (0, 1))),
        ui("Tagline", [126, -350, 0], [text("Push, dig and grade your way through the dirt yard", 36, INK) |
                                       {"alignment": 3}], rect=rect((0, 1), (1000, 60), (0, 1))),
        keys(button("Start", [120, -490, 0], (460, 110), "Start", "MainMenu", "MainMenuController",
                    "StartButton_OnClick", anchor=(0, 1), color=ACCENT, text_color=WHITE, font=50),
             "Return", "Space", "GamepadSouth", "GamepadStart"),
        keys(button("Tutorial", [120, -610, 0], (460, 100), "Tutorial", "MainMenu", "MainMenuController",
                    "TutorialButton_OnClick", anchor=(0, 1), font=42), "T", "GamepadWest"),
        keys(button("CreditsButton", [120, -725, 0], (460, 100), "Credits", f"{c}/Credits", "SetActive", "Toggle",
                    anchor=(0, 1), font=42), "C", "GamepadNorth"),
        keys(settings.open_button(c, "SettingsButton", [120, -840, 0], (460, 100), anchor=(0, 1)), "O", "GamepadBack"),
        keys(icon_button("Mute", [-90, -90, 0], (110, 110), "IconSound", "AudioManager", "AudioManager", "ToggleMute",
                         anchor=(1, 1)), "M"),
        keys(icon_button("Reload", [-220, -90, 0], (110, 110), "IconRestart", "MainMenu", "ReloadScene", "Reload",
                         anchor=(1, 1)), "F5"),
        # A sponsor banner: tapped, it opens the ad popup.
        ad_slots.banner("AdSlot", "MenuAd_A", [0, 60, 0], (0.5, 0), (728, 90), (0.5, 0),
                        "Dozer deals near you: tap to see"),
    ]
    # The column hangs from the top under the title, so a short (wide) screen cannot slide it
    # up over the tagline.
    for entry in menu[2:6]:
        entry["components"][0]["pivot"] = [0, 0.5]
    ui_root = canvas(c, menu + [credits_panel(c), *settings.settings_panels(c)])
    showroom = {"name": "Showroom Spot", "position": [1.2, 0, 2.0]}
    dozer = toy_dozer("Showroom Dozer", [9, 0, 9], -140, extra=[
        {"type": "TweenToTransformPosition", "to": "Showroom Spot", "duration": 2.4,
         "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.7, "value": 0.9}, {"time": 1, "value": 1}]}},
        {"type": "TweenOnStart", "delay": 0.8}])
    props = [
        ground("Ground", [0, 0, 0], [6, 1, 6]),
        ground("Yard", [1.5, 0.01, 3.0], [0.7, 1, 0.6], "Materials/DirtMid"),
        cube("Dirt Block", [-2.6, 0.5, 3.4], [1, 1, 1], "Materials/DirtTop"),
        cube("Dirt Block 2", [-1.6, 0.4, 4.2], [0.8, 0.8, 0.8], "Materials/DirtMid", rotation=[0, 20, 0]),
        cube("Dirt Block 3", [-2.2, 1.3, 3.6], [0.6, 0.6, 0.6], "Materials/DirtMid", rotation=[0, 35, 0]),
        shape("Pile", "Sphere", [4.2, 0.1, 4.5], [2.2, 1.2, 2.0], "Materials/DirtMid"),
        shape("Cone", "Cylinder", [-0.4, 0.25, 0.2], [0.22, 0.25, 0.22], "Materials/Orange"),
        shape("Cone 2", "Cylinder", [3.2, 0.25, 0.4], [0.22, 0.25, 0.22], "Materials/Orange"),
        # A yard sign that keeps turned to the camera.
        {"name": "Yard Sign", "position": [5.2, 1.7, 7.5], "children": [
            shape("Post", "Cylinder", [0, -1.25, 0], [0.08, 0.6, 0.08], "Materials/DirtDark"),
            # The board's picture faces its back (-Z): turned about, it reads right from the camera.
            {"name": "Board", "components": [{"type": "FaceCamera", "targetCam": "Main Camera"}], "children": [
                {"name": "Picture", "rotation": [0, 180, 0],
                 "components": [{"type": "SpriteRenderer", "sprite": "Textures/SignFlag", "size": [1.3, 1.3]}]}]}]},
    ]
    props.append(ad_slots.board("Sponsor Board", "MenuAd_A", [10.4, 2.5, 12.5], [0, -22, 0], (3.2, 2.0),
                                "The yard's sponsor"))
    lights = [spot("Spot Left", [-3, 7, -1], [62, 25, 0], 14, 30, 0.2),
              spot("Spot Right", [6, 7, 0], [60, -30, 0], 16, 32, 1.4)]
    controller = {"name": "MainMenu", "components": [{"type": "MainMenuController"}, {"type": "ReloadScene"}]}
    cam = camera([-1.2, 3.6, -6.5], [17, 8, 0])
    return {"objects": [scene_changer(), audio_manager(f"{c}/Mute/Icon"), music_box(), overlay_places(True),
                        sun((40, -135, 0), 0.9), cam, showroom, dozer] + props + lights + [ui_root, controller]}


# ---- intro ----------------------------------------------------------------------------------

INTRO = ("Hi there! I'm the foreman of this dirt yard, and today you drive the dozer.NEWLINE"
         "You get nine jobs: push the piles onto their marked areas, fill the holes, dig out the patterns, "
         "then reach the orange flag. Each job is graded from Failed to Perfect, and bumping into "
         "anything costs you a step.NEWLINE"
         "The left stick drives, the right stick works the blade. Let's go!")


def intro_scene():
    c = "Canvas"
    hop = {"name": "Hop", "length": 0.6, "tracks": [{"path": "Figure", "property": "localPosition", "keys": [
        {"time": 0, "value": [0, 1.05, 0, 0]}, {"time": 0.2, "value": [0, 1.35, 0, 0]},
        {"time": 0.4, "value": [0, 1.05, 0, 0]}, {"time": 0.5, "value": [0, 1.15, 0, 0]},
        {"time": 0.6, "value": [0, 1.05, 0, 0]}]}]}
    idle = {"name": "Still", "length": 1, "tracks": [{"path": "Figure", "property": "localPosition", "keys": [
        {"time": 0, "value": [0, 1.05, 0, 0]}, {"time": 1, "value": [0, 1.05, 0, 0]}]}]}
    guide = {"name": "Guide", "position": [-1.9, 0, 1.0], "components": [
        {"type": "Animator", "clips": [idle, hop], "layers": [{"name": "Base", "states": [
            {"name": "Idle", "clip": "Still", "loop": True, "transitions": [{"trigger": "Greet", "to": "Greet"}]},
            {"name": "Greet", "clip": "Hop", "next": "Idle"}]}]}],
        "children": [{"name": "Figure", "position": [0, 1.05, 0], "components": [
            {"type": "SpriteRenderer", "sprite": "Textures/Guide0", "size": [1.4, 2.1]},
            {"type": "TextureAnimator", "isPlaying": True, "fps": 5,
             "spriteFrames": [f"Textures/Guide{i}" for i in range(4)]}]}]}
    # Hung from the top, below the overlay's main button (top right) at any window shape.
    panel = ui("Panel", [-120, -190, 0], [{"type": "CanvasGroup", "alpha": 0}, alpha(0, 1, 0.6),
                                       {"type": "DisableWhileInvisible"}, image(PAPER, 0.95, "Panel", 22, touch=False)], [
        ui("Body", [0, 40, 0], [text("", 40, INK) | {"alignment": 0}, alpha(0, 1, 0.8)], rect=rect((0, 0), (-90, -170),
                                                                                           anchor_max=(1, 1))),
        # A deep orange that reads on the light panel.
        ui("Tap", [0, 56, 0], [text("Tap anywhere to start", 46, [0.62, 0.27, 0.02], 0), alpha(0, 1, 0.5)],
           rect=rect((0.5, 0), (760, 76))),
    ], rect=rect((1, 1), (1000, 720), (1, 1)))
    ui_root = canvas(c, [
        panel,
        keys(ui("ScreenButton", [0, 0, 0], [image(WHITE, 0), {"type": "Button", "onClick": [
            {"target": "Intro", "component": "IntroController", "operation": "GoToScene", "argument": "Game"}]}],
            rect=stretch()), "Return", "Space", "GamepadSouth", "GamepadStart"),
        # The full-screen sponsor ad is the overlay's; this banner is the intro's own slot.
        ad_slots.banner("AdSlot", "SiteSafetyAd_A", [40, 40, 0], (0, 0), (600, 80), (0, 0),
                        "Brought to you by our sponsor"),
    ])
    controller = {"name": "Intro", "components": [{"type": "IntroController", "animator": "Guide", "intro": INTRO,
                                                   "introText": f"{c}/Panel/Body", "panel": f"{c}/Panel",
                                                   "bodyText": f"{c}/Panel/Body", "tapText": f"{c}/Panel/Tap",
                                                   "screenButton": f"{c}/ScreenButton"}]}
    props = [ground("Ground", [0, 0, 4], [6, 1, 6]),
             ground("Yard", [1.5, 0.01, 6], [0.8, 1, 0.7], "Materials/DirtMid"),
             toy_dozer("Parked Dozer", [0.2, 0, 6.5], -130),
             shape("Pile", "Sphere", [-3.5, 0.1, 7], [2.4, 1.3, 2.2], "Materials/DirtMid"),
             cube("Crate", [0.3, 0.4, 3.2], [0.8, 0.8, 0.8], "Materials/Orange"),
             shape("Cone", "Cylinder", [-3.2, 0.25, 2.4], [0.22, 0.25, 0.22], "Materials/Orange")]
    cam = camera([0.6, 2.3, -5.2], [8, 3, 0], fov=45)
    return {"objects": [scene_changer(), audio_manager(), music_box(), overlay_places(), sun((40, -150, 0)), cam, guide]
            + props + [ui_root, controller]}


# ---- tutorial -------------------------------------------------------------------------------

def tutorial_level():
    """The tutorial's own level: a straight road with a pile to push onto its area on the way
    to the end point, which reports to the tutorial."""
    level = Level("Tutorial Level")
    level.ground(0, 12, 12, 30)
    level.drop_off()
    level.start()
    pile = level.pile(-2.5, 9)
    level.target_area(-2.5, 18, pile)
    level.end(1.5, 24)
    for child in level.children:
        if child["name"] == "End Point":
            child["components"][0]["tutorial"] = True
    return level, pile


def hint_sign(name, position, picture, follow=None, size=1.6):
    """A hint sign: a picture on a post that pops up, turns to the camera and may follow an object."""
    sign = {"type": "FloatingInstructions"}
    if follow:
        sign["followTarget"] = follow
    return {"name": name, "position": position, "components": [
        sign, {"type": "TweenScale", "from": [0, 0, 0], "to": [1, 1, 1], "duration": 0.45,
               "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.7, "value": 1.12}, {"time": 1, "value": 1}]}}],
        "children": [{"name": "Board", "components": [{"type": "SpriteRenderer", "sprite": f"Textures/{picture}",
                                                       "size": [size, size]}]}]}


def lesson_text(name, line, y):
    return ui(name, [0, y - 30, 0], [text(line, 50, INK, 0), alpha(0, 1, 0.5)], rect=rect((0.5, 1), (1500, 150)))


def highlight(name, anchor, position):
    """A ring that grows over a stick while its lesson runs."""
    return ui(name, position, [image(ACCENT, 0.55, "Pill", 16, touch=False, corner=200),
                               {"type": "TweenScale", "from": [0, 0, 0], "to": [1, 1, 1], "duration": 0.4}],
              rect=rect(anchor, (400, 400)))


def tutorial_scene():
    c = "Canvas"
    g = f"{c}/GameUI"
    level, pile = tutorial_level()
    signs = [
        hint_sign("Push Sign", [-2.5, 2.4, 9], "SignBlade", follow=level.path(pile)),
        hint_sign("Area Sign", [-2.5, 2.0, 19.5], "SignHole"),
        hint_sign("Flag Sign", [1.5, 2.4, 25], "SignFlag"),
    ]
    start_sign = {"name": "Start Sign", "position": [2.8, 1.8, 3.5], "children": [
        shape("Post", "Cylinder", [0, -1.2, 0], [0.08, 0.6, 0.08], "Materials/DirtDark"),
        {"name": "Board", "components": [{"type": "FaceCamera", "targetCam": "Main Camera"}], "children": [
            {"name": "Picture", "rotation": [0, 180, 0],
             "components": [{"type": "SpriteRenderer", "sprite": "Textures/SignDrive", "size": [1.2, 1.2]}]}]}]}
    level_root = {"name": level.name, "components": [
        {"type": "LevelBase", "dozerStartPos": level.path("Start"), "fallTween": level.name},
        {"type": "TweenPosition", "from": [0, 0, 0], "to": [0, -25, 0], "duration": 1.5}],
        "children": level.children + signs + [start_sign]}
    ui_root = canvas(c, [
        ui("DragSurface", [0, 0, 0], [image(WHITE, 0), {"type": "OnDragDetector"}], rect=stretch()),
        highlight("LeftHighlight", (0, 0), [250, 250, 0]),
        highlight("RightHighlight", (1, 0), [-250, 250, 0]),
        # The controls fade out at the end point and stop taking touches as they do.
        ui("GameUI", [0, 0, 0], [{"type": "CanvasGroup", "alpha": 1}, alpha(0, 1, 0.4), {"type": "DisableWhileInvisible"}], [
            stick("DriveStick", (0, 0), [250, 250, 0], "Turn", "Drive"),
            stick("BladeStick", (1, 0), [-250, 250, 0], "PlowTwist", "PlowControl"),
            button("PauseButton", [-110, -60, 0], (100, 100), "II", f"{c}/PausePanel", "PausePanelController", "Pause",
                   anchor=(1, 1), font=40),
        ], rect=stretch()),
        lesson_text("LeftStickText", "Drag the left stick to drive", -80),
        lesson_text("RightStickText", "Lower the blade: right stick up (or Down). Then raise it: pull back (or Up)", -80),
        lesson_text("GoDriveText", "Push the pile onto its area, then drive to the flag", -80),
        # The praise pops up, stays a moment and shrinks away again: its curve ends at 0.
        ui("Great", [0, 140, 0], [image(PAPER, 0.92, "Pill", 16, touch=False, corner=80),
                                  {"type": "TweenScale", "from": [0, 0, 0], "to": [1, 1, 1], "duration": 2.4,
                                   "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.12, "value": 1.15},
                                                      {"time": 0.2, "value": 1}, {"time": 0.85, "value": 1},
                                                      {"time": 1, "value": 0}]}}],
           [ui("Label", [0, 0, 0], [text("Great!", 100, [0.85, 0.45, 0.1])], rect=stretch())],
           rect=rect(size=(520, 170))),
        pause_panel(c),  # the reset puts the dozer back at the tutorial's start
        *settings.settings_panels(c),
    ])
    lessons = {"name": "Tutorial", "components": [
        {"type": "TutorialController", "leftStickTween": f"{c}/LeftHighlight", "rightStickTween": f"{c}/RightHighlight",
         "greatTween": f"{c}/Great", "leftStickText": f"{c}/LeftStickText", "rightStickText": f"{c}/RightStickText",
         "goDriveText": f"{c}/GoDriveText", "gameControlsTween": g, "dozer": "Dozer", "level": level.name},
        {"type": "GameKeys", "pausePanel": f"{c}/PausePanel"}]}
    dozer = {"prefab": "Dozer", "name": "Dozer", "position": [0, 1, 0]}
    cam = {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 60, "farClipPlane": 400, "backgroundColor": SKY}, {"type": "AudioListener"},
        {"type": "OrbitCamera", "target": "Dozer/CameraTarget", "startPoint": "Dozer/CameraStartPoint",
         "dragDetector": f"{c}/DragSurface"}]}
    return {"objects": [scene_changer(), audio_manager(f"{c}/PausePanel/Mute/Icon"), music_box(), overlay_places(), sun(), level_root,
                        dozer, cam, ui_root, lessons]}


# ---- map tester -----------------------------------------------------------------------------

MAP_TESTER_LEVEL = "EasyStraightPush"


def map_tester_scene():
    c = "Canvas"
    level = json.loads((LEVELS / f"{MAP_TESTER_LEVEL}.prefab.json").read_text())
    ui_root = canvas(c, [
        ui("DragSurface", [0, 0, 0], [image(WHITE, 0), {"type": "OnDragDetector"}], rect=stretch()),
        stick("DriveStick", (0, 0), [250, 250, 0], "Turn", "Drive"),
        stick("BladeStick", (1, 0), [-250, 250, 0], "PlowTwist", "PlowControl"),
        ui("GradeBar", [0, -70, 0], [image(PAPER, 0.9, "Panel", 22, touch=False)], [
            ui("Grade", [0, 0, 0], [text("Map tester: press C or Grade to grade the first task", 36, INK)],
               rect=rect((0, 0), (-40, 0), anchor_max=(1, 1)))], rect=rect((0.5, 1), (1200, 90))),
        keys(button("GradeButton", [-150, -70, 0], (220, 90), "Grade", "MapTester", "MapTester", "GradeFirstTask",
                    anchor=(1, 1), color=ACCENT, text_color=WHITE, font=36), "GamepadNorth"),
        keys(button("MenuButton", [150, -70, 0], (220, 90), "Menu", "SceneChanger", "SceneChanger", "LoadScene",
                    "MainMenu", anchor=(0, 1), font=36), "Escape", "GamepadBack"),
    ])
    tester = {"name": "MapTester", "components": [
        {"type": "MapTester", "dozer": "Dozer", "cameraController": "Main Camera", "gradeText": f"{c}/GradeBar/Grade"},
        {"type": "GameKeys"}]}
    dozer = {"prefab": "Dozer", "name": "Dozer", "position": [0, 1, 0]}
    cam = {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 60, "farClipPlane": 400, "backgroundColor": SKY}, {"type": "AudioListener"},
        {"type": "OrbitCamera", "target": "Dozer/CameraTarget", "startPoint": "Dozer/CameraStartPoint",
         "dragDetector": f"{c}/DragSurface"}]}
    return {"objects": [scene_changer(), audio_manager(), sun(), level, dozer, cam, ui_root, tester]}


def main():
    scenes = {"MainMenu": main_menu_scene(), "Intro": intro_scene(), "Tutorial": tutorial_scene(),
              "MapTester": map_tester_scene()}
    for name, scene in scenes.items():
        (SCENES / f"{name}.scene.json").write_text(json.dumps(scene, indent=1) + "\n")


if __name__ == "__main__":
    main()
