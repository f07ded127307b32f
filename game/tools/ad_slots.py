"""Sponsor-ad slots that the scenes place (make_scenes.py): a banner in the interface and a
board in the scenery. Their content comes from the platform's ad answers once the player is
signed in; until then, and after sign-out, they show the defaults given here (the pictures
come from overlay/tools/make_sponsor_ads.py)."""

from make_game_content import INK, rect, text, ui

WHITE = [1, 1, 1]
SPONSOR_LINK = "https://www.example.com/"


def banner(name, ad_id, position, anchor, size, pivot, caption):
    """A picture in the interface: tapping it opens the ad popup; the ad's text sits on it."""
    p = f"Canvas/{name}"
    slot = {"type": "InterfaceDynamicAd", "AdID": ad_id, "defaultMainImage": "Ads/SponsorBanner",
            "defaultSecondaryImage": "Ads/SponsorDetail", "defaultText": caption,
            "defaultSponsorURL": SPONSOR_LINK, "image": p, "label": f"{p}/Label"}
    tap = {"type": "Button", "onClick": [{"target": p, "component": "InterfaceDynamicAd", "operation": "OnInteract"}]}
    label = ui("Label", [size[1] * 0.75, 0, 0], [text(caption, int(size[1] * 0.36), WHITE) | {"alignment": 3}],
               rect=rect((0, 0), (-size[1] * 1.6, 0), anchor_max=(1, 1)))
    return ui(name, position, [{"type": "Image", "color": [1, 1, 1, 1]}, tap, slot], [label],
              rect=rect(anchor, size, pivot))


def board(name, ad_id, position, rotation, size, caption):
    """A picture on a 3D object: a sponsor's board on two posts; a tap on it opens the ad popup."""
    width, height = size
    reach = position[1] - height / 2  # from the board's lower edge down to the ground
    posts = [{"name": f"Post {i + 1}", "position": [x * width * 0.4, -height / 2 - reach / 2, 0.06],
              "scale": [0.12, reach / 2, 0.12],
              "components": [{"type": "MeshFilter", "mesh": "Cylinder"},
                             {"type": "MeshRenderer", "materials": ["Materials/DirtDark"]}]}
             for i, x in enumerate((-1, 1))]
    face = {"name": "Face", "scale": [width, height, 0.08], "components": [
        {"type": "MeshFilter", "mesh": "Cube"},
        {"type": "MeshRenderer", "materials": ["Materials/SponsorBoard"]},
        {"type": "BoxCollider"},
        {"type": "ExampleOfRendererBasedAd", "AdID": ad_id, "defaultMainImage": "Ads/SponsorBoard",
         "defaultSecondaryImage": "Ads/SponsorDetail", "defaultText": caption, "defaultSponsorURL": SPONSOR_LINK}]}
    return {"name": name, "position": position, "rotation": rotation, "children": [face] + posts}

