"""Markings that show where a level's target lies by shape and pattern, not by colour alone:
a dashed black-and-white outline on the ground around a rectangle (a painted lane's band)."""

DASH = 0.3  # metres of each dash along the edge
LINE = 0.12  # the outline's width
HEIGHT = 0.02


def _dash(name, x, z, along_x, length, material, y):
    size = [length, HEIGHT, LINE] if along_x else [LINE, HEIGHT, length]
    return {"name": name, "position": [round(x, 4), y, round(z, 4)], "scale": size,
            "components": [{"type": "MeshFilter", "mesh": "Cube"},
                           {"type": "MeshRenderer", "materials": [material], "castShadows": False}]}


def dashed_outline(name, x0, z0, x1, z1, y=0.04):
    """An object holding the dashes around [x0, x1] × [z0, z1], alternating white and black,
    each edge starting with a white dash at its corner; nothing to collide with."""
    dashes = []
    edges = [(True, z0), (True, z1), (False, x0), (False, x1)]
    for e, (along_x, fixed) in enumerate(edges):
        start, end = (x0, x1) if along_x else (z0, z1)
        count = max(1, round((end - start) / DASH))
        step = (end - start) / count
        for n in range(count):
            middle = start + step * (n + 0.5)
            material = "Materials/MarkWhite" if n % 2 == 0 else "Materials/MarkBlack"
            x, z = (middle, fixed) if along_x else (fixed, middle)
            dashes.append(_dash(f"Dash {e}.{n}", x, z, along_x, step, material, y))
    return {"name": name, "children": dashes}
