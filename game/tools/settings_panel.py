"""The settings screen shared by the main menu, the game's pause panel and the tutorial (a
hidden panel a button shows): music and effects volumes, mute, language, shadows, resolution
scale, frame cap and fullscreen, each a button bound to SettingsPanel.Change, whose labels the
panel rewrites with the values; its Controls button swaps it for the bindings screen, a row per
action bound to BindingsPanel.Listen."""

from make_game_content import ACCENT, INK, PAPER, button, image, rect, text, ui

WHITE = [1, 1, 1]
COLUMN = 330  # the two columns' centres either side of the middle

# The bindings screen's rows: (action, caption with the default keys), by column.
BINDING_COLUMNS = [
    [("DriveForward", "Drive forward:  W"), ("DriveBack", "Drive back:  S"), ("TurnLeft", "Turn left:  A"),
     ("TurnRight", "Turn right:  D"), ("Pause", "Pause:  Escape / P / Pad Start"), ("Help", "Help:  H")],
    [("BladeDown", "Blade down:  E / Down / Keypad 2"), ("BladeUp", "Blade up:  Q / Up / Keypad 8"),
     ("TwistLeft", "Twist left:  Z / Keypad 4"), ("TwistRight", "Twist right:  C / Keypad 6"),
     ("Reset", "Reset dozer:  Backspace")],
]


def _keys(entry, *names):
    entry["components"].append({"type": "KeyPress", "keys": list(names)})
    return entry


def _also(entry, target, component, operation, argument=None):
    """One more thing a button does when pressed."""
    binding = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        binding["argument"] = argument
    next(c for c in entry["components"] if c["type"] == "Button")["onClick"].append(binding)
    return entry


def _change(name, y, caption, p, what, x=0, size=(620, 84), font=34):
    return button(name, [x, y, 0], size, caption, p, "SettingsPanel", "Change", what, font=font)


def _volume_row(name, x, y, p):
    return ui(name, [x, y, 0], [], [
        _change("Down", 0, "-", p, f"{name}Down", x=-250, size=(120, 84), font=48),
        ui("Value", [0, 0, 0], [text(name, 36, INK)], rect=rect(size=(360, 84))),
        _change("Up", 0, "+", p, f"{name}Up", x=250, size=(120, 84), font=48),
    ], rect=rect(size=(620, 84)))


def settings_panel(c, name="Settings"):
    """The settings panel, hidden; `open_button` shows it."""
    p = f"{c}/{name}"
    left, right = -COLUMN, COLUMN
    panel = ui(name, [0, 0, 0], [image(PAPER, 1.0, "Panel", 22), {"type": "SetActive"}, {
        "type": "SettingsPanel", "musicText": f"{p}/Music/Value", "effectsText": f"{p}/Effects/Value",
        "muteText": f"{p}/Mute/Label", "shadowsText": f"{p}/Shadows/Label",
        "resolutionText": f"{p}/Resolution/Label", "frameCapText": f"{p}/FrameCap/Label",
        "fullscreenText": f"{p}/Fullscreen/Label", "languageText": f"{p}/Language/Label",
        "controlsText": f"{p}/Controls/Label", "titleText": f"{p}/Title", "closeText": f"{p}/Close/Label"}], [
        ui("Title", [0, 320, 0], [text("Settings", 60, INK)], rect=rect(size=(600, 90))),
        _volume_row("Music", left, 200, p),
        _volume_row("Effects", left, 100, p),
        _change("Mute", 0, "Sound", p, "Mute", x=left),
        _change("Language", -100, "Language", p, "Language", x=left),
        _change("Shadows", 200, "Shadows", p, "Shadows", x=right),
        _change("Resolution", 100, "Resolution", p, "Resolution", x=right),
        _change("FrameCap", 0, "Frame cap", p, "FrameCap", x=right),
        _change("Fullscreen", -100, "Fullscreen", p, "Fullscreen", x=right),
        _also(button("Controls", [0, -210, 0], (620, 84), "Controls", p, "SetActive", "False"),
              f"{c}/Bindings", "SetActive", "True"),
        _keys(button("Close", [0, -320, 0], (300, 84), "Close", p, "SetActive", "False", color=ACCENT,
                     text_color=WHITE, font=36), "Escape", "GamepadEast"),
    ], rect=rect(size=(1400, 800)))
    panel["active"] = False
    return panel


def bindings_panel(c, name="Bindings", settings="Settings"):
    """The bindings screen, hidden; the settings panel's Controls button shows it and Back
    returns to the settings."""
    p = f"{c}/{name}"
    rows = []
    for column, entries in zip((-COLUMN, COLUMN), BINDING_COLUMNS):
        for i, (action, caption) in enumerate(entries):
            rows.append(button(action, [column, 235 - 80 * i, 0], (640, 70), caption, p, "BindingsPanel", "Listen",
                               action, font=30))
    panel = ui(name, [0, 0, 0], [image(PAPER, 1.0, "Panel", 22), {"type": "SetActive"}, {
        "type": "BindingsPanel", "rows": f"{p}/Rows", "messageText": f"{p}/Message", "titleText": f"{p}/Title",
        "defaultsText": f"{p}/Defaults/Label", "backText": f"{p}/Back/Label"}], [
        ui("Title", [0, 320, 0], [text("Controls", 60, INK)], rect=rect(size=(600, 90))),
        ui("Rows", [0, 0, 0], [], rows, rect=rect(size=(1400, 800))),
        ui("Message", [0, -230, 0], [text("", 30, INK)], rect=rect(size=(1300, 60))),
        button("Defaults", [-200, -320, 0], (360, 84), "Default keys", p, "BindingsPanel", "ResetBindings"),
        _keys(_also(button("Back", [200, -320, 0], (300, 84), "Back", p, "SetActive", "False", color=ACCENT,
                           text_color=WHITE, font=36), f"{c}/{settings}", "SetActive", "True"),
              "Escape", "GamepadEast"),
    ], rect=rect(size=(1400, 800)))
    panel["active"] = False
    return panel


def settings_panels(c):
    """The settings screen and its bindings screen, side by side in the canvas."""
    return [settings_panel(c), bindings_panel(c)]


def open_button(c, name, position, size, anchor=(0.5, 0.5), font=42, panel="Settings"):
    """A button that shows the settings panel."""
    return button(name, position, size, "Settings", f"{c}/{panel}", "SetActive", "True", anchor=anchor, font=font)
