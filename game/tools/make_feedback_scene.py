#!/usr/bin/env python3
"""Writes the "Feedback" scene (assets/Scenes/Feedback.scene.json): the results of a game.

A site inspector stands on the grass at the left and reacts to the game's grade (animator
triggers "Show" and "ShowBad"); the results panel on the right holds the title between two
lines, the verdict, the game grade and the damage, and the list of the levels played with
each level's grade and damage. The Home and Play again buttons sit below the panel. The
FeedbackController hides all of it at start and reveals it piece by piece.

    python3 game/tools/make_feedback_scene.py
"""

import json
from pathlib import Path

from make_game_content import (ACCENT, DUSK, INK, OVERLAY, PAPER, alpha, audio_manager, button, canvas, image,
                               music_box, rect, scene_changer, stretch, text, ui)

ASSETS = Path(__file__).resolve().parents[2] / "assets"
SCENE = ASSETS / "Scenes" / "Feedback.scene.json"
MATERIALS = ASSETS / "Resources" / "Materials"

# Materials of the inspector that the shared set lacks.
FIGURE_MATERIALS = {
    "Skin": {"shader": "Lit", "color": [0.93, 0.74, 0.6, 1], "smoothness": 0.2},
    "Denim": {"shader": "Lit", "color": [0.2, 0.27, 0.42, 1], "smoothness": 0.1},
    "Ink": {"shader": "Lit", "color": [0.08, 0.08, 0.1, 1], "smoothness": 0.5},
    "Reflective": {"shader": "Lit", "color": [0.92, 0.93, 0.95, 1], "smoothness": 0.8},
}

GOOD_FEEDBACK = "Fine work! The site boss would hire you on the spot."
BAD_FEEDBACK = "The site boss has seen smoother jobs. Another go?"
ROWS = 9
GOOD = [0.2, 0.55, 0.3]

# Alignments of engine::Text.
LEFT, CENTRE = 3, 4


def shape(name, mesh, position, scale, material, rotation=None, children=None):
    entry = {"name": name, "position": position, "scale": scale,
             "components": [{"type": "MeshFilter", "mesh": mesh},
                            {"type": "MeshRenderer", "materials": [f"Materials/{material}"]}]}
    if rotation:
        entry["rotation"] = rotation
    if children:
        entry["children"] = children
    return entry


def pivot(name, position, children, rotation=None):
    entry = {"name": name, "position": position, "children": children}
    if rotation:
        entry["rotation"] = rotation
    return entry


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": [{"time": t, "value": list(v) + [0] * (4 - len(v))} for t, v in keys]}


ARMS_DOWN = [("Figure/ShoulderL", "localEulerAngles", [(0, (0, 0, -8))]),
             ("Figure/ShoulderR", "localEulerAngles", [(0, (0, 0, 8))])]


def inspector_clips():
    idle = {"name": "Idle", "length": 2.4, "tracks": [
        track("Figure", "localPosition", [(0, (0, 0, 0)), (1.2, (0, 0.015, 0)), (2.4, (0, 0, 0))]),
        track("Figure/Neck", "localEulerAngles", [(0, (0, 0, 0)), (1.2, (0, 6, 0)), (2.4, (0, 0, 0))]),
    ] + [track(*t) for t in ARMS_DOWN]}
    cheer = {"name": "Cheer", "length": 1.6, "tracks": [
        track("Figure", "localPosition", [(0, (0, 0, 0)), (0.25, (0, 0.3, 0)), (0.5, (0, 0, 0)),
                                          (0.75, (0, 0.18, 0)), (1.0, (0, 0, 0))]),
        track("Figure/ShoulderR", "localEulerAngles", [(0, (0, 0, 8)), (0.35, (0, 0, 155)), (0.7, (0, 0, 125)),
                                                       (1.0, (0, 0, 155)), (1.3, (0, 0, 125)), (1.6, (0, 0, 150))]),
        track("Figure/ShoulderL", "localEulerAngles", [(0, (0, 0, -8)), (0.35, (0, 0, -40)), (1.6, (0, 0, -25))]),
        track("Figure/Neck", "localEulerAngles", [(0, (0, 0, 0)), (0.3, (-12, 0, 0)), (1.6, (-6, 0, 0))]),
    ]}
    wave = {"name": "Wave", "length": 1.2, "tracks": [
        track("Figure/ShoulderR", "localEulerAngles", [(0, (0, 0, 150)), (0.6, (0, 0, 125)), (1.2, (0, 0, 150))]),
        track("Figure/ShoulderL", "localEulerAngles", [(0, (0, 0, -25))]),
        track("Figure/Neck", "localEulerAngles", [(0, (-6, 0, 0)), (0.6, (-6, 8, 0)), (1.2, (-6, 0, 0))]),
    ]}
    shake = {"name": "Shake", "length": 1.8, "tracks": [
        track("Figure/Neck", "localEulerAngles", [(0, (0, 0, 0)), (0.2, (0, 28, 0)), (0.45, (0, -28, 0)),
                                                  (0.7, (0, 28, 0)), (0.95, (0, -20, 0)), (1.2, (0, 0, 0)),
                                                  (1.8, (22, 0, 0))]),
        track("Figure", "localPosition", [(0, (0, 0, 0)), (1.2, (0, 0, 0)), (1.8, (0, -0.05, 0))]),
        track("Figure/ShoulderL", "localEulerAngles", [(0, (0, 0, -8)), (1.8, (0, 0, -2))]),
        track("Figure/ShoulderR", "localEulerAngles", [(0, (0, 0, 8)), (1.8, (0, 0, 2))]),
    ]}
    return [idle, cheer, wave, shake]


def inspector():
    """The guide: a site inspector in a hi-vis vest and a hard hat, facing the camera."""
    def arm(side, x):
        return pivot(f"Shoulder{side}", [x, 1.45, 0], [
            shape("Arm", "Capsule", [0, -0.3, 0], [0.14, 0.3, 0.14], "Orange"),
            shape("Hand", "Sphere", [0, -0.62, 0], [0.13, 0.13, 0.13], "Skin")])
    head = pivot("Neck", [0, 1.6, 0], [
        shape("Head", "Sphere", [0, 0.17, 0], [0.32, 0.34, 0.32], "Skin"),
        shape("EyeL", "Sphere", [-0.065, 0.2, -0.145], [0.05, 0.06, 0.04], "Ink"),
        shape("EyeR", "Sphere", [0.065, 0.2, -0.145], [0.05, 0.06, 0.04], "Ink"),
        shape("Hat", "Sphere", [0, 0.29, 0], [0.35, 0.22, 0.35], "DozerYellow"),
        shape("Brim", "Cylinder", [0, 0.28, -0.03], [0.42, 0.012, 0.44], "DozerYellow"),
    ])
    figure = pivot("Figure", [0, 0, 0], [
        shape("LegL", "Capsule", [-0.13, 0.45, 0], [0.2, 0.45, 0.2], "Denim"),
        shape("LegR", "Capsule", [0.13, 0.45, 0], [0.2, 0.45, 0.2], "Denim"),
        shape("Torso", "Capsule", [0, 1.17, 0], [0.5, 0.38, 0.32], "Orange"),
        shape("Stripe", "Cube", [0, 1.12, -0.14], [0.46, 0.05, 0.06], "Reflective"),
        arm("L", -0.3), arm("R", 0.3), head,
    ])
    states = [
        {"name": "Idle", "clip": "Idle", "loop": True,
         "transitions": [{"trigger": "Show", "to": "Cheer"}, {"trigger": "ShowBad", "to": "Shake"}]},
        {"name": "Cheer", "clip": "Cheer", "next": "Wave"},
        {"name": "Wave", "clip": "Wave", "loop": True},
        {"name": "Shake", "clip": "Shake"},
    ]
    return {"name": "Inspector", "position": [-2.75, 0, 0.2], "rotation": [0, -22, 0], "scale": [1.25, 1.25, 1.25],
            "components": [{"type": "Animator", "clips": inspector_clips(),
                            "layers": [{"name": "Base", "defaultState": "Idle", "states": states}]}],
            "children": [figure]}


def site():
    """The grass, a few dirt blocks and a cone around the inspector."""
    return [
        shape("Ground", "Plane", [0, 0, 6], [6, 1, 6], "Grass"),
        shape("Dirt Block", "Cube", [-6.2, 0.5, 5.0], [1, 1, 1], "DirtTop", rotation=[0, 12, 0]),
        shape("Dirt Block 2", "Cube", [-5.1, 0.5, 6.2], [1, 1, 1], "DirtMid", rotation=[0, -8, 0]),
        shape("Dirt Block 3", "Cube", [-5.7, 1.5, 5.6], [1, 1, 1], "DirtTop", rotation=[0, 30, 0]),
        shape("Cone", "Cylinder", [-1.3, 0.3, -0.6], [0.3, 0.3, 0.3], "Orange"),
        shape("Cone Tip", "Sphere", [-1.3, 0.62, -0.6], [0.16, 0.12, 0.16], "Orange"),
        shape("Dozer", "Cube", [2.5, 0.7, 7.5], [2.2, 1.4, 3.2], "DozerYellow", rotation=[0, -35, 0]),
    ]


def level_row(i, p):
    """Line i of the level list: a stripe on every other line, number, level, grade, damage."""
    y = 12 - 44 * i
    stripe = image(PAPER if i % 2 else [0.9, 0.91, 0.88], 1, touch=False)
    name = f"Row{i + 1}"

    def cell(field, x, width, align, colour=INK):
        return ui(field, [x, 0, 0], [dict(text("", 30, colour), alignment=align)], rect=rect(size=(width, 44)))

    return ui(name, [0, y, 0], [stripe], [
        cell("Number", -455, 60, CENTRE, [0.45, 0.48, 0.52]),
        cell("Level", -130, 560, LEFT),
        cell("Grade", 215, 190, CENTRE),
        cell("Damage", 385, 190, CENTRE, [0.45, 0.48, 0.52]),
    ], rect=rect(size=(980, 44))), {
        "row": f"{p}/{name}", "number": f"{p}/{name}/Number", "level": f"{p}/{name}/Level",
        "grade": f"{p}/{name}/Grade", "damage": f"{p}/{name}/Damage"}


def results_panel():
    p = "Canvas/Panel"
    lists = f"{p}/Levels"
    rows = [level_row(i, lists) for i in range(ROWS)]
    header = ui("Header", [0, 58, 0], [], [
        ui("Level", [-130, 0, 0], [dict(text("Level", 26, [0.45, 0.48, 0.52]), alignment=LEFT)], rect=rect(size=(560, 40))),
        ui("Grade", [215, 0, 0], [text("Grade", 26, [0.45, 0.48, 0.52])], rect=rect(size=(190, 40))),
        ui("Damage", [385, 0, 0], [text("Damage", 26, [0.45, 0.48, 0.52])], rect=rect(size=(190, 40))),
    ], rect=rect(size=(980, 40)))
    levels = ui("Levels", [0, 0, 0], [alpha(0, 1, 0.4), {"type": "CanvasGroup", "alpha": 0}],
                [header] + [r for r, _ in rows], rect=rect(size=(1000, 0)))
    grade = ui("Grade", [-250, 150, 0], [text("", 100, ACCENT, 0), alpha(0, 1, 0.3)], [
        ui("Caption", [0, 70, 0], [text("GAME GRADE", 24, [0.45, 0.48, 0.52])], rect=rect(size=(400, 36)))],
        rect=rect(size=(460, 120)))
    damage = ui("Damage", [250, 150, 0], [text("", 56, INK, 0), alpha(0, 1, 0.3)], [
        ui("Caption", [0, 70, 0], [text("MACHINE", 24, [0.45, 0.48, 0.52])], rect=rect(size=(400, 36)))],
        rect=rect(size=(460, 120)))
    panel = ui("Panel", [330, 50, 0], [image(PAPER, 1, "Panel", 22, touch=False)], [
        ui("Title", [0, 345, 0], [text("Results", 72, INK)], rect=rect(size=(420, 100))),
        ui("LeftLine", [-330, 345, 0], [image(ACCENT, 1, "Pill", 16, touch=False)], rect=rect(size=(200, 14))),
        ui("RightLine", [330, 345, 0], [image(ACCENT, 1, "Pill", 16, touch=False)], rect=rect(size=(200, 14))),
        ui("Verdict", [0, 262, 0], [text("", 36, DUSK), alpha(0, 1, 0.4)], rect=rect(size=(960, 70))),
        grade, damage, levels,
    ], rect=rect(size=(1060, 840)))
    return panel, [f for _, f in rows]


def feedback_scene():
    c = "Canvas"
    panel, rows = results_panel()
    buttons = [
        button("Home", [120, -455, 0], (380, 100), "Home", "FeedbackController", "FeedbackController",
               "HomeButton_OnClick", font=40),
        button("Retry", [540, -455, 0], (380, 100), "Play again", "FeedbackController", "FeedbackController",
               "RetryButton_OnClick", color=ACCENT, text_color=[1, 1, 1], font=40),
    ]
    for entry, keys in zip(buttons, (["Escape", "H", "GamepadEast"], ["Return", "Space", "R", "GamepadSouth"])):
        entry["components"][-1]["interactable"] = False  # enabled once the results are revealed
        entry["components"].append({"type": "KeyPress", "keys": keys})
    # Keys for the two buttons (keyboard and gamepad), as in the other menus.
    buttons[0]["components"].append({"type": "KeyPress", "keys": ["Escape", "H", "GamepadEast"]})
    buttons[1]["components"].append({"type": "KeyPress", "keys": ["Return", "Space", "GamepadSouth"]})
    ui_root = canvas(c, [panel] + buttons)
    p = f"{c}/Panel"
    controller = {"name": "FeedbackController", "components": [
        {"type": "FeedbackController", "panel": p, "titleText": f"{p}/Title", "leftLine": f"{p}/LeftLine",
         "rightLine": f"{p}/RightLine", "feedbackText": f"{p}/Verdict", "gradeText": f"{p}/Grade",
         "damageText": f"{p}/Damage", "sideButtons": [f"{c}/Home", f"{c}/Retry"],
         "inspectorAnimator": "Inspector", "goodFeedback": GOOD_FEEDBACK, "badFeedback": BAD_FEEDBACK,
         "levelList": f"{p}/Levels", "levelRows": rows},
        # The link to the platform: badges earned and the score reported.
        {"type": "PlatformResultsReporter"}]}
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.7, -5.6], "rotation": [8, 0, 0],
              "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 200,
                              "backgroundColor": [0.64, 0.8, 0.94, 1]}, {"type": "AudioListener"}]}
    sun = {"name": "Sun", "position": [0, 10, 0], "rotation": [42, -128, 0],
           "components": [{"type": "Light", "lightType": 1, "intensity": 1.05, "color": [1, 0.95, 0.86, 1],
                           "shadows": 2}]}
    return {"objects": [scene_changer(), audio_manager(), music_box(), camera, sun] + site() +
            [inspector(), ui_root, controller, OVERLAY]}


def main():
    for name, material in FIGURE_MATERIALS.items():
        (MATERIALS / f"{name}.material.json").write_text(json.dumps(material) + "\n")
    SCENE.write_text(json.dumps(feedback_scene(), indent=1) + "\n")


if __name__ == "__main__":
    main()
