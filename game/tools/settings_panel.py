"""The settings screen shared by the main menu and the game's pause panel (a hidden panel a
button shows): music and effects volumes, mute, shadows, fullscreen and language, each a
button bound to SettingsPanel.Change, whose labels the panel rewrites with the values."""

from make_game_content import ACCENT, INK, PAPER, button, image, rect, text, ui

WHITE = [1, 1, 1]


def _keys(entry, *names):
    entry["components"].append({"type": "KeyPress", "keys": list(names)})
    return entry


def _change(name, y, caption, p, what, x=0, size=(620, 84), font=34):
    return button(name, [x, y, 0], size, caption, p, "SettingsPanel", "Change", what, font=font)


def _volume_row(name, y, p):
    return ui(name, [0, y, 0], [], [
        _change("Down", 0, "-", p, f"{name}Down", x=-250, size=(120, 84), font=48),
        ui("Value", [0, 0, 0], [text(name, 36, INK)], rect=rect(size=(360, 84))),
        _change("Up", 0, "+", p, f"{name}Up", x=250, size=(120, 84), font=48),
    ], rect=rect(size=(620, 84)))


def settings_panel(c, name="Settings"):
    """The panel, hidden; `open_button` shows it."""
    p = f"{c}/{name}"
    panel = ui(name, [0, 0, 0], [image(PAPER, 1.0, "Panel", 22), {"type": "SetActive"}, {
        "type": "SettingsPanel", "musicText": f"{p}/Music/Value", "effectsText": f"{p}/Effects/Value",
        "muteText": f"{p}/Mute/Label", "shadowsText": f"{p}/Shadows/Label",
        "fullscreenText": f"{p}/Fullscreen/Label", "languageText": f"{p}/Language/Label"}], [
        ui("Title", [0, 330, 0], [text("Settings", 60, INK)], rect=rect(size=(600, 90))),
        _volume_row("Music", 230, p),
        _volume_row("Effects", 140, p),
        _change("Mute", 50, "Sound", p, "Mute"),
        _change("Shadows", -40, "Shadows", p, "Shadows"),
        _change("Fullscreen", -130, "Fullscreen", p, "Fullscreen"),
        _change("Language", -220, "Language", p, "Language"),
        _keys(button("Close", [0, -320, 0], (300, 84), "Close", p, "SetActive", "False", color=ACCENT,
                     text_color=WHITE, font=36), "Escape", "GamepadEast"),
    ], rect=rect(size=(820, 800)))
    panel["active"] = False
    return panel


def open_button(c, name, position, size, anchor=(0.5, 0.5), font=42, panel="Settings"):
    """A button that shows the settings panel."""
    return button(name, position, size, "Settings", f"{c}/{panel}", "SetActive", "True", anchor=anchor, font=font)
