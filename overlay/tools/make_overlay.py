#!/usr/bin/env python3
"""Writes the platform overlay's template (assets/Resources/Overlay/KestravaOverlay.prefab.json),
its table of texts in English and Spanish (assets/Resources/OKVLocalizationFile.json) and the
offline bronze badge's picture (assets/Resources/Overlay/BronzeBadge.png).

The template is one tree that every scene places; the overlay of the main menu is marked
with {"type": "KestravaOverlayScene", "inMainScene": true} on the scene entry:

    KestravaOverlay                 (KestravaOverlayScene)
      KestravaCanvas                (Canvas, CanvasScaler)
        KestravaContainer           (KestravaUIManager, WebViewController, OKVLocalizationManager)
          OverlayFade, MessageBanner, SignInPanel, MainMenuPanel, OfflinePanel, badge popup,
          prompts, windows, the web page header, the main button ...

Every text on screen is bound to a key of the table (OKVLocalizedText); the table holds
exactly the keys the template names, plus "Email1" and "Email2" that the controller sets.

    python3 overlay/tools/make_overlay.py
"""

import json
import math
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
from make_render_demo_assets import write_png  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_sponsor_ads  # noqa: E402

ASSETS = Path(__file__).resolve().parents[2] / "assets"
OUT = ASSETS / "Resources" / "Overlay"
TABLE = ASSETS / "Resources" / "OKVLocalizationFile.json"

INK = [0.13, 0.17, 0.24]
PAPER = [0.97, 0.97, 0.95]
ACCENT = [0.96, 0.62, 0.2]
TEAL = [0.13, 0.52, 0.55]
DUSK = [0.12, 0.14, 0.18]
WHITE = [1, 1, 1]
RED = [0.78, 0.22, 0.2]

# key: (English, Spanish). Spanish is written for players, not word for word.
TEXTS = {
    "Hello": ("Hi there!", "¡Hola!"),
    "SignIn?": ("Tap here to sign in", "Toca aquí para entrar"),
    "Welcome": ("Welcome back!", "¡Qué bueno verte!"),
    "Offline": ("Playing offline", "Juegas sin conexión"),
    "SignInTitle": ("Sign in to Kestrava", "Entra en Kestrava"),
    "EmailPlaceholder": ("E-mail address", "Correo electrónico"),
    "PasswordPlaceholder": ("Password", "Contraseña"),
    "SignInButton": ("Sign in", "Entrar"),
    "ForgotPassword": ("Forgot your password?", "¿Olvidaste tu contraseña?"),
    "CreateAccount": ("Create an account", "Crea tu cuenta"),
    "SigningIn": ("Signing you in…", "Entrando…"),
    "OfflineTitle": ("No connection to Kestrava", "Sin conexión con Kestrava"),
    "OfflineMessage": ("This game has no Kestrava service set up, so you can't sign in right now. "
                       "Your badges are still saved on this device.",
                       "Este juego no tiene el servicio de Kestrava configurado, así que ahora no puedes entrar. "
                       "Tus insignias se guardan igualmente en este dispositivo."),
    "MenuTitle": ("Your Kestrava", "Tu Kestrava"),
    "Profile": ("My profile", "Mi perfil"),
    "Badges": ("My badges", "Mis insignias"),
    "MoreGames": ("More games", "Más juegos"),
    "Certificate": ("E-mail my certificate", "Enviarme el certificado"),
    "SignOut": ("Sign out", "Cerrar sesión"),
    "ErrorTitle": ("Couldn't sign you in", "No pudimos iniciar tu sesión"),
    "OK": ("OK", "Vale"),
    "Continue": ("Continue", "Seguir"),
    "BadgeEarned": ("New badge!", "¡Nueva insignia!"),
    "SignInPromptTitle": ("Keep your badges", "No pierdas tus insignias"),
    "SignInPromptMessage": ("Sign in to Kestrava and your badges travel with you to every game.",
                            "Entra en Kestrava y tus insignias te acompañarán en todos los juegos."),
    "NotNow": ("Not now", "Ahora no"),
    "GameLockedTitle": ("This one is locked", "Esto está bloqueado"),
    "GameLockedMessage": ("Sign in to Kestrava to unlock it.", "Entra en Kestrava para desbloquearlo."),
    "Close": ("Close", "Cerrar"),
    "Email1": ("Send your certificate to {address}?", "¿Te enviamos el certificado a {address}?"),
    "Email2": ("Done! Your certificate is on its way to {address}.", "¡Listo! Tu certificado va de camino a {address}."),
    "EmailFailed": ("The e-mail couldn't be sent. Please try again later.",
                    "No pudimos enviar el correo. Inténtalo más tarde."),
    "SendThisGame": ("This game", "Solo este juego"),
    "SendAllGames": ("All my games", "Todos mis juegos"),
    "Cancel": ("Cancel", "Cancelar"),
    "LocationPermissionTitle": ("Ads near you", "Anuncios cerca de ti"),
    "LocationPermissionMessage": ("Allow the game to use your location so sponsors can show offers from your area.",
                                  "Deja que el juego use tu ubicación para ver ofertas de patrocinadores de tu zona."),
    "Allow": ("Allow", "Permitir"),
    "Deny": ("No thanks", "No, gracias"),
    "LocationOffTitle": ("Location is off", "La ubicación está desactivada"),
    "LocationOffMessage": ("Turn on location services in your settings to see offers from your area.",
                           "Activa la ubicación en los ajustes para ver ofertas de tu zona."),
    "OpenInBrowser": ("Open in browser", "Abrir en el navegador"),
    "English": ("English", "English"),
    "Spanish": ("Español", "Español"),
}


def rect(anchor=(0.5, 0.5), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (0, 0), anchor_max=(1, 1))


def ui(name, position, components, children=None, rect_=None, active=True):
    entry = {"name": name, "position": position, "components": ([rect_] if rect_ else []) + components}
    if not active:
        entry["active"] = False
    if children:
        entry["children"] = children
    return entry


def image(color, a=1.0, sprite=None, border=None, touch=True, corner=None):
    """A tinted image; `corner` sizes a sliced sprite's corners in canvas units (round buttons)."""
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


def text(value, size, color, alignment=4):
    return {"type": "Text", "text": value, "fontSize": size, "color": color[:3] + [1], "alignment": alignment,
            "raycastTarget": False}


def localized(key, sizes=None, positions=None):
    entry = {"type": "OKVLocalizedText", "key": key}
    if sizes:
        entry.update({"isSized": True, "englishSize": sizes[0], "spanishSize": sizes[1]})
    if positions:
        entry.update({"isChangedPosition": True, "englishPosition": positions[0], "spanishPosition": positions[1]})
    return entry


def label(name, key, size, color, position=(0, 0), box=(600, 80), sizes=None, alignment=4):
    """A text bound to a localization key; the English text stands until the table refreshes it."""
    return ui(name, [position[0], position[1], 0], [text(TEXTS[key][0], size, color, alignment),
                                                    localized(key, sizes)], rect_=rect(size=box))


def binding(target, component, operation, argument=None):
    b = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def button(name, position, size, key, bindings, color=PAPER, text_color=INK, font=34, sizes=None, anchor=(0.5, 0.5)):
    caption = ui("Label", [0, 0, 0], [text(TEXTS[key][0], font, text_color), localized(key, sizes)], rect_=stretch())
    return ui(name, [position[0], position[1], 0], [image(color, 0.97, "Button", 20), {"type": "Button", "onClick": bindings}],
              [caption], rect_=rect(anchor, size))


def fade_in(duration=0.25):
    return {"type": "TweenAlpha", "from": 0, "to": 1, "duration": duration}


def hidden_group():
    return {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False}


def panel(name, size, children, extra=(), position=(0, -40)):
    """A SimplePanel that fades in over a rounded card; hidden and untouchable while faded out."""
    card = ui("Card", [0, 0, 0], [image(PAPER, 1, "Panel", 22)], rect_=stretch())
    return ui(name, [position[0], position[1], 0],
              [hidden_group(), fade_in(), {"type": "SimplePanel"}, {"type": "AlphaSetsInteractable"}, *extra],
              [card, *children], rect_=rect(size=size))


def darkener(name, operation, c):
    return ui(name, [0, 0, 0], [
        {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False},
        image([0, 0, 0], 0.55, touch=False), fade_in(),
        {"type": "OverlayFadeController", "fadeTween": f"{c}/{name}", "canvasGroup": f"{c}/{name}",
         "darkImage": f"{c}/{name}"},
        {"type": "Button", "onClick": [binding(c, "KestravaUIManager", operation)]}], rect_=stretch())


def language_row(c, y):
    manager = binding(c, "OKVLocalizationManager", "SetGameLanguageIndex", "0")
    spanish = binding(c, "OKVLocalizationManager", "SetGameLanguageIndex", "1")
    return ui("Languages", [0, y, 0], [], [
        button("EnglishButton", (-110, 0), (200, 60), "English", [manager], font=26),
        button("SpanishButton", (110, 0), (200, 60), "Spanish", [spanish], font=26),
    ], rect_=rect(size=(440, 60)))


def input_field(name, position, key, c, password=False):
    p = f"{c}/SignInPanel/{name}"
    field = {"type": "InputField", "textComponent": f"{p}/Text", "placeholder": f"{p}/Placeholder",
             "contentType": 1 if password else 2, "characterLimit": 254}
    return ui(name, [position[0], position[1], 0], [image(WHITE, 1, "Button", 20), field], [
        ui("Placeholder", [0, 0, 0], [text(TEXTS[key][0], 30, [0.55, 0.58, 0.62], 3), localized(key)],
           rect_=rect((0, 0), (-40, 0), anchor_max=(1, 1))),
        ui("Text", [0, 0, 0], [text("", 30, INK, 3)], rect_=rect((0, 0), (-40, 0), anchor_max=(1, 1))),
    ], rect_=rect(size=(560, 76)))


def loading(name, c_path, key, size):
    return ui(name, [0, 0, 0], [hidden_group(), fade_in(0.2), {"type": "LoadingPanel"}], [
        ui("Backdrop", [0, 0, 0], [image(DUSK, 0.75, "Panel", 22, touch=True)], rect_=stretch()),
        label("Label", key, 36, WHITE, box=(size[0] - 40, 80)),
    ], rect_=rect(size=size))


def main_button(c):
    p = f"{c}/MainButton"
    appear = {"name": "Appear", "length": 0.35, "tracks": [{"path": "", "property": "localScale", "keys": [
        {"time": 0, "value": [0, 0, 1, 0]}, {"time": 0.25, "value": [1.12, 1.12, 1, 0]},
        {"time": 0.35, "value": [1, 1, 1, 0]}]}]}
    disappear = {"name": "Disappear", "length": 0.25, "tracks": [{"path": "", "property": "localScale", "keys": [
        {"time": 0, "value": [1, 1, 1, 0]}, {"time": 0.25, "value": [0, 0, 1, 0]}]}]}
    hidden = {"name": "Hidden", "length": 1, "tracks": [{"path": "", "property": "localScale", "keys": [
        {"time": 0, "value": [0, 0, 1, 0]}]}]}
    animator = {"type": "Animator", "ignoreTimeScale": True, "clips": [hidden, appear, disappear], "layers": [
        {"name": "Base", "defaultState": "Hidden", "states": [
            {"name": "Hidden", "clip": "Hidden", "speed": 0},
            {"name": "LoginButtonAppear", "clip": "Appear"},
            {"name": "LoginButtonDisappear", "clip": "Disappear"}]}]}
    # Drawn hidden until the appear state plays (the default state holds scale 0).
    # Top right, left of the scenes' own corner buttons (reload, mute, pause) and right of the banner.
    entry = ui("MainButton", [-370, -96, 0], [
        image(TEAL, 1, "Pill", 16, corner=62),
        {"type": "Button", "onClick": [binding(c, "KestravaUIManager", "MainButton_OnTap")]},
        animator,
        {"type": "KestravaButton", "_button": p, "_buttonImage": p, "_initialsText": f"{p}/Initials/Text",
         "_initialsTween": f"{p}/Initials"}], [
        ui("Ring", [0, 0, 0], [image(WHITE, 0.9, "Pill", 16, touch=False, corner=56)], rect_=rect(size=(112, 112))),
        ui("Face", [0, 0, 0], [image(TEAL, 1, "Pill", 16, touch=False, corner=50)], rect_=rect(size=(100, 100))),
        ui("Mark", [0, 0, 0], [text("K", 56, WHITE)], rect_=stretch()),
        # The player's initials fade in on a face of their own over the mark.
        ui("Initials", [0, 0, 0], [{"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False},
                                   {"type": "TweenAlpha", "from": 0, "to": 1, "duration": 0.2},
                                   image(ACCENT, 1, "Pill", 16, touch=False, corner=50)],
           [ui("Text", [0, 0, 0], [text("", 44, WHITE)], rect_=stretch())], rect_=rect(size=(100, 100))),
    ], rect_=rect((1, 1), (124, 124)))
    entry["scale"] = [0, 0, 1]
    return entry


def overlay():
    root = "KestravaOverlay"
    canvas = f"{root}/KestravaCanvas"
    c = f"{canvas}/KestravaContainer"
    manager = lambda op: binding(c, "KestravaUIManager", op)  # noqa: E731

    banner = ui("MessageBanner", [0, 200, 0], [
        {"type": "TweenPosition", "from": [0, 200, 0], "to": [0, -36, 0], "duration": 0.35},
        {"type": "SimplePanel"},
        {"type": "KVMessageBanner", "thisPanel": f"{c}/MessageBanner", "mainTextLabel": f"{c}/MessageBanner/MainText",
         "subTextLabel": f"{c}/MessageBanner/SubText", "main": f"{c}/MessageBanner/MainText",
         "sub": f"{c}/MessageBanner/SubText", "showTime": 3}], [
        ui("Card", [0, 0, 0], [image(PAPER, 0.97, "Panel", 22, touch=False)], rect_=stretch()),
        ui("Stripe", [0, 0, 0], [image(TEAL, 1, "Pill", 16, touch=False)], rect_=rect((0, 0), (14, -24), anchor_max=(0, 1),
                                                                                      pivot=(0, 0.5))),
        ui("MainText", [0, 26, 0], [text(TEXTS["Hello"][0], 40, INK), localized("Hello")], rect_=rect(size=(680, 56))),
        ui("SubText", [0, -26, 0], [text(TEXTS["SignIn?"][0], 30, TEAL), localized("SignIn?")], rect_=rect(size=(680, 48))),
    ], rect_=rect((0.5, 1), (720, 124), pivot=(0.5, 1)))

    sign_in = panel("SignInPanel", (720, 720), [
        label("Title", "SignInTitle", 48, INK, (0, 290), (660, 70), sizes=(48, 44), ),
        input_field("EmailField", (0, 180), "EmailPlaceholder", c),
        input_field("PasswordField", (0, 80), "PasswordPlaceholder", c, password=True),
        button("LoginButton", (0, -30), (560, 90), "SignInButton", [manager("LoginButton_OnTap")], color=ACCENT,
               text_color=WHITE, font=40),
        button("ForgotPasswordButton", (0, -130), (560, 64), "ForgotPassword", [manager("ForgotPasswordButton_OnTap")],
               font=28, sizes=(28, 26)),
        button("CreateAccountButton", (0, -210), (560, 64), "CreateAccount",
               [manager("SignInPanel_CreateAccountButton_OnTap")], font=28),
        language_row(c, -300),
        loading("SignInLoadingPanel", c, "SigningIn", (720, 720)),
    ])

    menu = panel("MainMenuPanel", (720, 720), [
        label("Title", "MenuTitle", 48, INK, (0, 290), (660, 70)),
        button("ProfileButton", (0, 190), (560, 80), "Profile", [manager("ProfileButton_OnTap")]),
        button("BadgeButton", (0, 100), (560, 80), "Badges", [manager("BadgeButton_OnTap")]),
        button("ArcadeButton", (0, 10), (560, 80), "MoreGames", [manager("ArcadeButton_OnTap")]),
        button("CertificateButton", (0, -80), (560, 80), "Certificate", [manager("ShowEmailCertificateChickenbox")],
               sizes=(34, 30)),
        button("SignOutButton", (0, -180), (560, 80), "SignOut", [manager("SignOutButton_OnTap")], color=DUSK,
               text_color=WHITE),
        language_row(c, -290),
    ])

    offline = panel("OfflinePanel", (720, 520), [
        label("Title", "OfflineTitle", 44, INK, (0, 190), (660, 70), sizes=(44, 40)),
        label("Message", "OfflineMessage", 30, INK, (0, 40), (620, 200)),
        language_row(c, -80),
        button("CloseButton", (0, -180), (400, 80), "Close", [manager("CloseOverlay")], color=ACCENT, text_color=WHITE),
    ])

    # The error panel switches only its touch blocking; its OK button stays interactable.
    error = ui("SignInErrorPanel", [0, 0, 0], [dict(hidden_group(), interactable=True), fade_in(0.2), {"type": "ErrorPanel",
                                                                              "errorLabel": f"{c}/SignInErrorPanel/Message"}], [
        ui("Card", [0, 0, 0], [image(PAPER, 0.99, "Panel", 22)], rect_=stretch()),
        ui("Stripe", [0, 150, 0], [image(RED, 1, "Pill", 16, touch=False)], rect_=rect(size=(640, 10))),
        label("Title", "ErrorTitle", 40, RED, (0, 100), (620, 60), sizes=(40, 34)),
        ui("Message", [0, 0, 0], [text("", 32, INK)], rect_=rect(size=(620, 120))),
        button("OKButton", (0, -110), (300, 80), "OK",
               [binding(f"{c}/SignInErrorPanel", "ErrorPanel", "Hide")], color=ACCENT, text_color=WHITE),
    ], rect_=rect(size=(700, 360)))

    badge = panel("BadgePopup", (720, 720), [
        label("Heading", "BadgeEarned", 36, TEAL, (0, 280), (580, 56)),
        ui("BadgeImage", [0, 110, 0], [image(WHITE, 1, touch=False)], rect_=rect(size=(200, 200))),
        ui("Title", [0, -40, 0], [text("", 44, INK)], rect_=rect(size=(580, 60))),
        ui("Description", [0, -120, 0], [text("", 30, INK)], rect_=rect(size=(580, 100))),
        button("ContinueButton", (0, -240), (360, 80), "Continue",
               [binding(f"{c}/BadgePopup", "KVBadgePopup", "ContinueButton_OnTap")], color=ACCENT, text_color=WHITE),
    ], extra=[{"type": "KVBadgePopup", "KVManager": c, "popupPanel": f"{c}/BadgePopup",
               "badgeImage": f"{c}/BadgePopup/BadgeImage", "badgeTitleLabel": f"{c}/BadgePopup/Title",
               "badgeDescLabel": f"{c}/BadgePopup/Description"}])

    prompt = panel("SignInPromptPopup", (680, 520), [
        label("Title", "SignInPromptTitle", 44, INK, (0, 190), (620, 64), sizes=(44, 40)),
        label("Message", "SignInPromptMessage", 30, INK, (0, 80), (600, 120)),
        button("SignInButton", (0, -40), (480, 80), "SignInButton", [manager("SignInPrompt_SignInButton_OnTap")],
               color=ACCENT, text_color=WHITE),
        button("CreateAccountButton", (0, -130), (480, 70), "CreateAccount",
               [manager("SignInPrompt_CreateAccountButton_OnTap")], font=30),
        button("NotNowButton", (0, -210), (480, 64), "NotNow", [manager("HideSignInPrompt")], font=28),
    ])

    locked = panel("GameLockedWarningPopup", (640, 420), [
        label("Title", "GameLockedTitle", 42, INK, (0, 140), (600, 60)),
        label("Message", "GameLockedMessage", 30, INK, (0, 50), (580, 80)),
        button("SignInButton", (0, -60), (420, 80), "SignInButton", [manager("SignInPrompt_SignInButton_OnTap")],
               color=ACCENT, text_color=WHITE),
        button("CloseButton", (0, -150), (420, 64), "Close", [manager("HideLockedWarningPrompt")], font=28),
    ])

    chickenbox = panel("EmailCertificateChickenbox", (680, 440), [
        ui("Message", [0, 100, 0], [text(TEXTS["Email1"][0], 32, INK), localized("Email1")], rect_=rect(size=(620, 140))),
        button("SendButton", (-150, -40), (280, 80), "SendThisGame", [manager("SendEmailCertificateButtonAll_OnClick")],
               color=ACCENT, text_color=WHITE, font=30, sizes=(30, 28)),
        button("SendAllButton", (150, -40), (280, 80), "SendAllGames", [manager("SendEmailCertificateButton_OnClick")],
               color=ACCENT, text_color=WHITE, font=30, sizes=(30, 28)),
        button("CancelButton", (0, -150), (360, 64), "Cancel", [manager("HideEmailCertificateChickenbox")], font=28),
    ])

    notice = panel("EmailCertificateNotification", (680, 380), [
        ui("Success", [0, 40, 0], [], [
            ui("Message", [0, 0, 0], [text(TEXTS["Email2"][0], 32, INK), localized("Email2")], rect_=rect(size=(620, 140)))],
           rect_=rect(size=(620, 140))),
        ui("Fail", [0, 40, 0], [], [label("Message", "EmailFailed", 32, RED, box=(620, 140))], rect_=rect(size=(620, 140)),
           active=False),
        button("OKButton", (0, -120), (300, 80), "OK", [manager("WindowDarkener_OnTap")], color=ACCENT, text_color=WHITE),
    ])

    permission = panel("LocationPermissionWindow", (680, 440), [
        label("Title", "LocationPermissionTitle", 42, INK, (0, 150), (620, 60)),
        label("Message", "LocationPermissionMessage", 30, INK, (0, 40), (600, 140)),
        button("AllowButton", (-140, -120), (260, 80), "Allow", [manager("LocationPermissionAllow_OnTap")], color=ACCENT,
               text_color=WHITE),
        button("DenyButton", (140, -120), (260, 80), "Deny", [manager("LocationPermissionDeny_OnTap")]),
    ])

    services_off = panel("LocationServicesOffWindow", (680, 400), [
        label("Title", "LocationOffTitle", 42, INK, (0, 130), (620, 60), sizes=(42, 38)),
        label("Message", "LocationOffMessage", 30, INK, (0, 30), (600, 120)),
        button("OKButton", (0, -120), (300, 80), "OK", [manager("HideLocationServicesOffWindow")], color=ACCENT,
               text_color=WHITE),
    ])

    header = ui("WebHeader", [0, 0, 0], [hidden_group(), fade_in(0.2), {"type": "AlphaSetsInteractable"}], [
        ui("Bar", [0, 0, 0], [image(DUSK, 0.98)], rect_=stretch()),
        ui("Title", [0, 0, 0], [text("", 36, WHITE)], rect_=rect((0.5, 0.5), (900, 80))),
        ui("CloseButton", [-70, 0, 0], [image(ACCENT, 1, "Pill", 16), {"type": "Button", "onClick": [
            binding(c, "WebViewController", "CloseWebButton_OnClick")]}],
           [ui("Label", [0, 0, 0], [text("X", 40, WHITE)], rect_=stretch())], rect_=rect((1, 0.5), (84, 84))),
        button("BrowserButton", (-330, 0), (380, 72), "OpenInBrowser", [binding(c, "WebViewController", "OpenURLInBrowser")],
               font=28, sizes=(28, 24), anchor=(1, 0.5)),
    ], rect_=rect((0, 1), (0, 110), pivot=(0.5, 1), anchor_max=(1, 1)))

    container = ui("KestravaContainer", [0, 0, 0], [
        {"type": "KestravaUIManager",
         "delayBeforeShowingMainButton": 0.6, "delayBeforeShowingBanner": 0.4, "delayBeforeHidingBanner": 3.5,
         "overlayFade": f"{c}/OverlayFade", "windowFade": f"{c}/WindowFade",
         "mainOverlayLoadingPanel": f"{c}/MainOverlayLoadingPanel",
         "signInLoadingPanel": f"{c}/SignInPanel/SignInLoadingPanel", "kestravaButton": f"{c}/MainButton",
         "messageBanner": f"{c}/MessageBanner", "signInPanel": f"{c}/SignInPanel", "mainMenuPanel": f"{c}/MainMenuPanel",
         "offlinePanel": f"{c}/OfflinePanel", "signInErrorPanel": f"{c}/SignInErrorPanel",
         "emailCertificateChickenbox": f"{c}/EmailCertificateChickenbox",
         "emailCertificateNotification": f"{c}/EmailCertificateNotification",
         "emailCertificateChickenboxMessage": f"{c}/EmailCertificateChickenbox/Message",
         "emailCertificateNotificationMessage": f"{c}/EmailCertificateNotification/Success/Message",
         "emailSuccessObject": f"{c}/EmailCertificateNotification/Success",
         "emailFailObject": f"{c}/EmailCertificateNotification/Fail",
         "locationPermissionWindow": f"{c}/LocationPermissionWindow",
         "locationServicesOffWindow": f"{c}/LocationServicesOffWindow",
         "badgePopup": f"{c}/BadgePopup", "dynamicAdPopup": f"{c}/SponsorAds/AdPopup",
         "signInPromptPopup": f"{c}/SignInPromptPopup",
         "gameLockedWarningPopup": f"{c}/GameLockedWarningPopup",
         "emailField": f"{c}/SignInPanel/EmailField", "passwordField": f"{c}/SignInPanel/PasswordField",
         "bronzeBadgeTitle": "Bronze Badge", "bronzeBadgeDesc": "You finished a level with a perfect grade.",
         "bronzeBadgeTitle_sp": "Insignia de bronce", "bronzeBadgeDesc_sp": "Terminaste un nivel con nota perfecta.",
         "bronzeBadgeSprite": "Overlay/BronzeBadge"},
        {"type": "WebViewController", "panelTween": f"{c}/WebHeader", "pageTitle": f"{c}/WebHeader/Title",
         "header": f"{c}/WebHeader", "safeArea": f"{c}/SafeArea", "webViewCanvas": canvas},
        {"type": "OKVLocalizationManager", "canvas": canvas},
    ], [
        ui("SafeArea", [0, 0, 0], [], rect_=stretch()),
        darkener("OverlayFade", "Darkener_OnTap", c),
        banner, sign_in, menu, offline, badge, prompt, locked, make_sponsor_ads.sponsor_ads(c),
        darkener("WindowFade", "WindowDarkener_OnTap", c),
        chickenbox, notice, permission, services_off, error,
        loading("MainOverlayLoadingPanel", c, "SigningIn", (520, 160)),
        main_button(c),
        header,
    ], rect_=stretch())

    canvas_entry = ui("KestravaCanvas", [0, 0, 0], [
        {"type": "Canvas", "sortOrder": 60},
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
        [container])
    return {"name": root, "components": [{"type": "KestravaOverlayScene"}], "children": [canvas_entry]}


def keys_named(entry, found):
    for component in entry.get("components", []):
        if component.get("type") == "OKVLocalizedText":
            found.add(component["key"])
    for child in entry.get("children", []):
        keys_named(child, found)
    return found


def bronze_badge(size=128):
    """A bronze medal: a warm disc with a lighter rim and a star, anti-aliased."""
    pixels = []
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            edge = max(0.0, min(1.0, size / 2 - 2 - d))
            angle = math.atan2(y - c, x - c)
            star = 0.5 + 0.5 * math.cos(5 * (angle + math.pi / 2))
            inner = d < size * (0.18 + 0.14 * star)
            rim = d > size * 0.40
            base = (205, 127, 50) if not rim else (232, 170, 100)
            if inner:
                base = (250, 214, 160)
            pixels.append((*base, int(255 * edge)))
    return pixels


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    TEXTS.update(make_sponsor_ads.TEXTS)
    tree = overlay()
    (OUT / "KestravaOverlay.prefab.json").write_text(json.dumps(tree, indent=1, ensure_ascii=False) + "\n")
    named = keys_named(tree, set()) | {"Email1", "Email2", "Hello", "SignIn?", "Welcome", "Offline"}
    missing = named - TEXTS.keys()
    assert not missing, f"keys without texts: {sorted(missing)}"
    items = [{"Key": k, "English": e, "Spanish": s} for k, (e, s) in TEXTS.items() if k in named]
    TABLE.write_text(json.dumps({"items": items}, indent=1, ensure_ascii=False) + "\n")
    write_png(str(OUT / "BronzeBadge.png"), 128, 128, bronze_badge())
    unused = sorted(TEXTS.keys() - named)
    if unused:
        print("texts no element names:", ", ".join(unused))


if __name__ == "__main__":
    main()
