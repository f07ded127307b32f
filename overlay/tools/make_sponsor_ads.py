#!/usr/bin/env python3
"""The sponsor ads' part of the overlay template and the ad slots' default pictures
(assets/Resources/Ads). make_overlay.py places `sponsor_ads(c)` in the overlay's container:

    SponsorAds        (DynamicAdManager)
      AdPopup         (SimplePanel, KVAdPopup): the second picture, the text, visit and close
      FullScreenAd_A  (SimplePanel, DynamicPopupAd): the intro's full-screen window
      Location        (LocationService, GetZipCode)

The scenes' own slots (the menu's banner and billboard, the intro's banner) come from
game/tools/make_scenes.py and use the pictures written here.

    python3 overlay/tools/make_sponsor_ads.py     (the pictures and the board's material;
                                                   make_overlay.py writes the template)
"""

import json
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
from make_render_demo_assets import write_png  # noqa: E402

PICTURES = Path(__file__).resolve().parents[2] / "assets" / "Resources" / "Ads"
MATERIALS = Path(__file__).resolve().parents[2] / "assets" / "Resources" / "Materials"

# key: (English, Spanish), joined to the overlay's table.
TEXTS = {
    "FromOurSponsor": ("From our sponsor", "De nuestro patrocinador"),
    "VisitSponsor": ("Visit the sponsor", "Visitar al patrocinador"),
}

FULL_SCREEN_TEXT = "Tessvale Earthworks: the yard that lends you the dozer."
SPONSOR_LINK = "https://www.example.com/"


# Keys that close an ad window, besides a tap (menus work without a pointer).
KEYS_TO_CLOSE = {"type": "KeyPress", "keys": ["Escape", "Return", "Space", "GamepadEast", "GamepadSouth"]}


def keys(entry, *names):
    entry["components"].append({"type": "KeyPress", "keys": list(names)})
    return entry


def sponsor_ads(c):
    """The ad manager, its popup and the full-screen window, under the container `c`."""
    import make_overlay as o  # the overlay's helpers (this module is imported by it)
    o.TEXTS.update(TEXTS)

    p = f"{c}/SponsorAds"
    popup = o.panel("AdPopup", (980, 760), [
        o.label("Heading", "FromOurSponsor", 32, o.TEAL, (0, 330), (900, 50)),
        o.ui("ZoomImage", [0, 90, 0], [o.image(o.WHITE, 1, touch=False)], rect_=o.rect(size=(880, 400))),
        o.ui("Description", [0, -170, 0], [o.text("", 36, o.INK)], rect_=o.rect(size=(880, 100))),
        o.button("VisitButton", (-200, -300), (380, 86), "VisitSponsor",
                 [o.binding(f"{p}/AdPopup", "KVAdPopup", "VisitLink_OnClick")], color=o.ACCENT, text_color=o.WHITE),
        keys(o.button("CloseButton", (220, -300), (300, 86), "Close", [o.binding(c, "KestravaUIManager", "CloseOverlay")]),
             "Escape", "GamepadEast"),
        o.ui("Link", [0, 0, 0], [{"type": "OpenURL", "zipCodeRedirect": True, "pageTitle": "SPONSOR"}]),
    ], extra=[{"type": "KVAdPopup", "popupPanel": f"{p}/AdPopup", "zoomImage": f"{p}/AdPopup/ZoomImage",
               "descLabel": f"{p}/AdPopup/Description", "openURL": f"{p}/AdPopup/Link"}])

    w = f"{p}/FullScreenAd_A"
    closer = o.ui("WindowCloser", [0, 0, 0], [o.image(o.WHITE, 0), {"type": "Button", "onClick": [
        o.binding(w, "DynamicPopupAd", "HideAd")]}], rect_=o.stretch(), active=False)
    window = o.panel("FullScreenAd_A", (1400, 900), [
        o.label("Heading", "FromOurSponsor", 32, o.TEAL, (0, 405), (1000, 50)),
        o.ui("Picture", [0, 60, 0], [o.image(o.WHITE, 1, touch=False)], rect_=o.rect(size=(1280, 600))),
        o.ui("Text", [0, -300, 0], [o.text("", 40, o.INK)], rect_=o.rect(size=(1280, 80))),
        o.button("VisitButton", (0, -390), (420, 86), "VisitSponsor", [o.binding(w, "DynamicPopupAd", "Visit_OnClick")],
                 color=o.ACCENT, text_color=o.WHITE),
        o.ui("CloseButton", [-60, -60, 0], [o.image(o.DUSK, 0.9, "Pill", 16), {"type": "Button", "onClick": [
            o.binding(w, "DynamicPopupAd", "HideAd")]}, KEYS_TO_CLOSE],
            [o.ui("Label", [0, 0, 0], [o.text("X", 44, o.WHITE)], rect_=o.stretch())], rect_=o.rect((1, 1), (96, 96))),
        o.ui("Link", [0, 0, 0], [{"type": "OpenURL", "zipCodeRedirect": True}]),
        closer,
    ], extra=[{"type": "DynamicPopupAd", "AdID": "FullScreenAd_A", "defaultMainImage": "Ads/SponsorFull",
               "defaultSecondaryImage": "Ads/SponsorDetail", "defaultText": FULL_SCREEN_TEXT,
               "defaultSponsorURL": SPONSOR_LINK, "image": f"{w}/Picture", "label": f"{w}/Text",
               "openUrl": f"{w}/Link", "windowCloser": f"{w}/WindowCloser"}])

    location = o.ui("Location", [0, 0, 0], [{"type": "LocationService"}, {"type": "GetZipCode"}])
    return o.ui("SponsorAds", [0, 0, 0], [{"type": "DynamicAdManager", "fullscreenWindows": [w],
                                          "adWindow": f"{p}/AdPopup"}],
                [popup, window, location], rect_=o.stretch())


# ---- the default pictures -----------------------------------------------------------------

def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def banner(width, height):
    """Warm yard colours with a band of hazard stripes along the left and a soft highlight."""
    pixels = []
    for y in range(height):
        for x in range(width):
            t = x / (width - 1)
            colour = mix((242, 157, 52), (230, 110, 40), t)
            if x < height * 1.4:
                colour = (36, 38, 44) if ((x + y) // 8) % 2 else (250, 200, 40)
            glow = max(0.0, 1.0 - abs(y - height * 0.3) / (height * 0.5)) * 0.12
            colour = mix(colour, (255, 255, 255), glow)
            pixels.append((*colour, 255))
    return pixels


def board(width, height):
    """A yard board: a hazard-striped frame round a light field with a dozer blade's shape."""
    pixels = []
    for y in range(height):
        for x in range(width):
            frame = min(x, y, width - 1 - x, height - 1 - y) < 10
            if frame:
                colour = (30, 30, 34) if ((x + y) // 10) % 2 else (250, 196, 36)
            else:
                colour = mix((250, 246, 236), (236, 228, 210), y / height)
                bx, by = (x - width / 2) / (width * 0.32), (y - height * 0.55) / (height * 0.16)
                if abs(bx) < 1 and abs(by + 0.25 * bx * bx) < 1:
                    colour = (232, 120, 44)
            pixels.append((*colour, 255))
    return pixels


def landscape(width, height):
    """Sky over rolling green ground with a dirt pile: the picture behind the full-screen ad."""
    pixels = []
    for y in range(height):
        for x in range(width):
            u, v = x / width, y / height
            horizon = 0.58 + 0.05 * math.sin(u * 6.0)
            if v < horizon:
                colour = mix((120, 176, 232), (205, 228, 246), v / horizon)
            else:
                colour = mix((96, 160, 70), (60, 120, 48), (v - horizon) / (1 - horizon))
            # A dirt mound standing on the ground: the upper half of an ellipse.
            du, dv = (u - 0.68) / 0.2, (v - 0.86) / 0.34
            if du * du + dv * dv < 1 and v < 0.86:
                colour = mix((160, 112, 68), (110, 74, 44), (v - 0.52) / 0.34 + 0.3 * abs(du))
            pixels.append((*colour, 255))
    return pixels


def main():
    PICTURES.mkdir(parents=True, exist_ok=True)
    write_png(str(PICTURES / "SponsorBanner.png"), 364, 45, banner(364, 45))
    write_png(str(PICTURES / "SponsorBoard.png"), 256, 160, board(256, 160))
    write_png(str(PICTURES / "SponsorFull.png"), 512, 240, landscape(512, 240))
    write_png(str(PICTURES / "SponsorDetail.png"), 440, 200, landscape(440, 200))
    # The menu's sponsor board shows its picture unlit, so it reads the same in any light.
    board_material = {"shader": "Unlit", "color": [1, 1, 1, 1], "mainTexture": "Ads/SponsorBoard"}
    (MATERIALS / "SponsorBoard.material.json").write_text(json.dumps(board_material) + "\n")


if __name__ == "__main__":
    main()
