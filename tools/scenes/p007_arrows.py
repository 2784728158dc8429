"""The arrow-swipe page "P007": a bright sky with floating grass islands (a hurdle island for
jumps, a grass-heap island and the flying puppy's own island), the other puppies on small
islands around it, the arrow strip, its timer, stage strip and result popup."""
import math
import os

from scene_kit import (circle_sprite, comp, label, main_camera, obj, panel_sprite, scene,
                       shape, sprite, sun, template, ui, ui_root, write_json)

ATLAS = "UI/Game/Atlas/P007"
GAME_ATLAS = "UI/Game/Atlas/Game"
PREFABS = "UI/Game/Prefabs/P007/"
BROWN = "#5d4037"
SKY = "#a8e0ff"

GRASS = "#8bd86a"
GRASS_EDGE = "#6cc24a"
EARTH = "#d9a066"
EARTH_DARK = "#c4884f"
EYE = (0, 1.15, -3.3)


# ---------------------------------------------------------------- atlas

def arrow_sprite():
    """A fat sky-blue arrow pointing up with a white rim; the page's green tint turns it
    into a green arrow with a bright edge."""
    def arrow(inset, colour):
        head = {"shape": "glyph", "text": "▲", "font": "DejaVu Sans", "size": 104 - 2 * inset,
                "color": colour, "box": [inset, inset - 2, 128 - 2 * inset, 84 - 2 * inset]}
        shaft = {"shape": "roundrect", "radius": 12 - inset // 2, "color": colour,
                 "box": [40 + inset, 62, 48 - 2 * inset, 60 - inset]}
        return [shaft, head]
    return {"name": "arrow_01", "size": [128, 128], "draw": arrow(0, "#ffffff") +
            arrow(6, "#29b6f6")}


def atlas():
    sprites = [
        arrow_sprite(),
        panel_sprite("strip", 128, 96, 40, "#fff3e0", "#ffcc80", 6, "#ffffff"),
        panel_sprite("tab", 96, 56, 26, "#ff8a65", "#f4511e", 4, "#ffffff"),
        {"name": "target", "size": [160, 160],
         "draw": [{"shape": "circle", "color": "#fff59d", "gradient": "#ffd54f",
                   "outline": 8, "outlineColor": "#ffffff"}]},
        circle_sprite("stage_jump", 96, "#ffe0b2", None, 5, "#ffffff", emoji="🐾",
                      glyph_size=52),
        circle_sprite("stage_grass", 96, "#c5e1a5", None, 5, "#ffffff", emoji="🌿",
                      glyph_size=52),
        circle_sprite("stage_fly", 96, "#b3e5fc", None, 5, "#ffffff", emoji="☁", glyph_size=52),
        circle_sprite("current", 112, "#ffffff00", None, 8, "#ffca28"),
        circle_sprite("finished", 48, "#66bb6a", None, 4, "#ffffff", glyph="✓",
                      glyph_size=34),
    ]
    return {"padding": 2, "sprites": sprites}


# ---------------------------------------------------------------- templates

def arrow_panel():
    """The strip the page slides up from the bottom edge; the page adds the arrows."""
    return template(ui("P007ArrowPanel", comps=[comp("UIPanel", Depth=-1)], children=[
        ui("Background", comps=[sprite(ATLAS, "strip", 840, 168, 1, Type="Sliced")]),
        ui("Tab", (0, 100, 0), [sprite(ATLAS, "tab", 420, 52, 2, Type="Sliced")],
           [ui("Caption", comps=[label("Swipe the arrows! 跟着箭头滑!", 28, 3, "#ffffff",
                                       Effect="Shadow", EffectColor="#bf360c", Width=400,
                                       Height=44, Overflow="ShrinkContent")])]),
        ui("ArrowPlane_A", comps=[sprite(ATLAS, "target", 150, 150, 4)]),
    ]))


def count_down_panel():
    g = GAME_ATLAS
    tips = [ui("00%d" % i, (-180 + 60 * i, -70, 0),
               [label("+%d" % i, 26, 6, "#ff7043", Effect="Outline", EffectColor="#ffffff")])
            for i in (1, 2, 3)]
    return template(ui("P007CountDownPanel", children=[
        ui("Background", comps=[sprite(g, "info_panel", 400, 84, 1, Type="Sliced")]),
        ui("Icon", (-150, 0, 0), [sprite(g, "clock", 68, 68, 2)]),
        ui("time", (-80, 0, 0), [label("0", 36, 4, BROWN)]),
        ui("Gem", (10, 0, 0), [sprite(g, "gem", 48, 48, 3)]),
        ui("CurrCount", (70, 0, 0), [label("0", 36, 4, "#ff7043")]),
        ui("Slash", (115, 0, 0), [label("/", 32, 4, BROWN)]),
        ui("AllCount", (155, 0, 0), [label("0", 36, 4, BROWN)]),
    ] + tips))


def progress_panel():
    stages = [("stage_jump", "Jump 跳跃"), ("stage_grass", "Grass 草地"), ("stage_fly", "Fly 飞翔")]
    kids = [ui("Background", comps=[sprite(GAME_ATLAS, "info_panel", 560, 150, 1,
                                           Type="Sliced")])]
    for i, (icon, caption) in enumerate(stages, start=1):
        x = -180 + (i - 1) * 180
        kids.append(ui("Game%d" % i, (x, 10, 0), children=[
            ui("Icon", comps=[sprite(ATLAS, icon, 84, 84, 3)]),
            ui("Currently", comps=[sprite(ATLAS, "current", 104, 104, 4, Color=[1, 1, 1, 0])],
               active=False),
            ui("Finished", (30, -28, 0), [sprite(ATLAS, "finished", 44, 44, 5,
                                                 Color=[1, 1, 1, 0])], active=False),
            ui("Caption", (0, -58, 0), [label(caption, 24, 5, BROWN)]),
        ]))
    return template(ui("007GameProgressPanel", children=kids))


def evaluate_popup():
    # The shared cups-by-time popup, as it is.
    return template({"template": "UI/Game/Prefabs/EvaluatePopup", "name": "EvaluatePopup"})


# ---------------------------------------------------------------- sky and islands

def island(name, pos, radius, children=None, flowers=0, seed=0, underside=True):
    """A round grass cap over a soft earth blob that tapers down, floating in the sky.
    Without `underside`, only the grass top: for an island whose rim and earth the nearer
    islands always hide from the page's fixed camera."""
    x, y, z = pos
    r = radius
    parts = [shape("Grass", "Cylinder", GRASS, (0, -0.04, 0), (2.05 * r, 0.05, 2.05 * r))]
    if underside:
        parts = [
            # The earth stays under the grass cap: only its rounded underside shows.
            shape("Earth", "Sphere", EARTH, (0, -0.07 - 0.45 * r, 0),
                  (1.9 * r, 0.9 * r, 1.9 * r)),
            shape("EarthTip", "Sphere", EARTH_DARK, (0, -0.07 - 0.85 * r, 0),
                  (1.0 * r, 0.8 * r, 1.0 * r)),
            parts[0],
            shape("GrassRim", "Torus", GRASS_EDGE, (0, -0.05, 0), (2.9 * r, 0.5, 2.9 * r)),
        ]
    colours = ["#ff80ab", "#fff176", "#ffffff", "#ce93d8", "#ffab91"]
    for i in range(flowers):
        a = (seed * 1.7 + i * 2.4) % (2 * math.pi)
        fx, fz = 0.72 * r * math.cos(a), 0.72 * r * math.sin(a)
        c = colours[(seed + i) % len(colours)]
        parts.append(shape("Flower%d" % i, "Sphere", c, (fx, 0.035, fz), (0.07, 0.05, 0.07)))
    return obj(name, (x, y, z), children=parts + (children or []))


def cloud(name, pos, s):
    x, y, z = pos
    puffs = [((0, 0, 0), (1.0, 0.55, 0.6)), ((-0.45, -0.08, 0.02), (0.7, 0.42, 0.5)),
             ((0.45, -0.06, 0.02), (0.75, 0.45, 0.5)), ((0.1, 0.18, -0.05), (0.6, 0.45, 0.45))]
    return obj(name, (x, y, z), scale=(s, s, s), children=[
        shape("Puff%d" % i, "Sphere", "#ffffff", p, sc) for i, (p, sc) in enumerate(puffs)])


def rainbow():
    """Soft bands far behind the islands; their lower halves sink into the cloud bank."""
    bands = ["#ff8a80", "#ffcc80", "#fff59d", "#a5d6a7", "#81d4fa", "#ce93d8"]
    discs = []
    # Flat unlit discs look just like rings here: each smaller one sits a little nearer and
    # covers the inside of the one behind, so only a band of each shows, at a sixth of a
    # ring's triangles.
    for i, c in enumerate(bands):
        s = 9.0 - i * 0.55
        discs.append(shape("Band%d" % i, "Cylinder", c, (0, 0, -0.05 * i), (s, 0.005, s),
                           (90, 0, 0), shader="Unlit/Color"))
    # A disc of sky in front of the last band keeps the violet as thin as the others.
    hole = 9.0 - len(bands) * 0.55
    discs.append(shape("Hole", "Cylinder", SKY, (0, 0, -0.05 * len(bands)), (hole, 0.005, hole),
                       (90, 0, 0), shader="Unlit/Color"))
    return obj("Rainbow", (1.5, -1.2, 14), children=discs)


def facing(pos, eye):
    """Euler angles (Z, X, then Y) that turn a disc's axis towards the eye."""
    d = [e - p for e, p in zip(eye, pos)]
    n = math.sqrt(sum(v * v for v in d))
    x, y, z = (v / n for v in d)
    pitch = math.acos(y)
    yaw = math.atan2(x, z)
    return (round(math.degrees(pitch), 2), round(math.degrees(yaw), 2), 0)


def hurdle():
    """A little striped jump bar on the left island."""
    return obj("Hurdle", (0, 0, 0), (0, 20, 0), children=[
        shape("PostL", "Capsule", "#ffffff", (-0.28, 0.14, 0), (0.06, 0.15, 0.06)),
        shape("PostR", "Capsule", "#ffffff", (0.28, 0.14, 0), (0.06, 0.15, 0.06)),
        shape("Bar", "Capsule", "#ff7043", (0, 0.22, 0), (0.05, 0.3, 0.05), (0, 0, 90)),
        shape("BarStripe", "Capsule", "#ffffff", (0, 0.22, 0), (0.055, 0.08, 0.055), (0, 0, 90)),
    ])


def grass_heap():
    blobs = [((0, 0.1, 0), (0.42, 0.3, 0.36), "#7cc95a"), ((-0.2, 0.06, 0.05), (0.3, 0.2, 0.28),
                                                           "#9ad97a"),
             ((0.2, 0.07, -0.02), (0.3, 0.22, 0.3), "#6fbf4f"),
             ((0.02, 0.22, 0.02), (0.2, 0.14, 0.2), "#a8e28a")]
    return obj("GrassHeap", children=[shape("Blob%d" % i, "Sphere", c, p, s)
                                      for i, (p, s, c) in enumerate(blobs)])


# Bystander seats (key: x, y, z, island radius, turn): front islands at the sides, a row of
# small islands further back and higher, all facing the camera.
SEATS = {
    1001: (-1.45, -0.05, 0.55, 0.38, 200), 1002: (1.45, -0.05, 0.55, 0.38, 160),
    1003: (-2.55, 0.05, 1.3, 0.36, 205), 1004: (2.55, 0.05, 1.3, 0.36, 155),
    1005: (-3.3, 0.55, 3.2, 0.34, 200), 1006: (-2.2, 0.8, 3.5, 0.34, 190),
    1007: (-1.05, 0.95, 3.7, 0.34, 185), 1008: (1.05, 0.95, 3.7, 0.34, 175),
    1009: (2.2, 0.8, 3.5, 0.34, 170), 1010: (3.3, 0.55, 3.2, 0.34, 160),
    1011: (-0.35, 1.25, 5.0, 0.32, 182), 1012: (0.45, 1.3, 5.2, 0.32, 178),
}


def sky():
    parts = [
        island("HomeIsland", (0, 0, 0), 0.62, flowers=6, seed=1),
        # Behind the front seats' islands: only their tops and what stands on them show.
        island("JumpIsland", (-2.1, -0.55, 2.2), 0.5, [hurdle()], flowers=3, seed=2,
               underside=False),
        island("GrassIsland", (2.1, -0.55, 2.2), 0.5, [grass_heap()], flowers=3, seed=3,
               underside=False),
    ]
    for key, (x, y, z, r, _) in SEATS.items():
        parts.append(island("Seat%d" % key, (x, y, z), r, flowers=2, seed=key % 7))
    clouds = [((-3.6, 1.8, 6), 1.3), ((3.8, 2.2, 7), 1.5), ((0.8, 2.7, 9), 1.1),
              ((-1.8, -1.5, 4), 1.6), ((2.6, -1.7, 4.5), 1.8), ((-5, -1.2, 8), 2.2),
              ((5.5, -0.8, 9), 2.4), ((0, -2.2, 8), 2.6), ((-2.6, 0.8, -0.6), 0.45),
              ((2.8, 1.0, -0.4), 0.5)]
    for i, (p, s) in enumerate(clouds):
        parts.append(cloud("Cloud%d" % i, p, s))
    # Unlit, a sphere only shows its outline: a disc turned to the eye draws the same.
    sun_pos = (-5.2, 3.9, 16)
    parts.append(shape("Sun", "Cylinder", "#fff59d", sun_pos, (1.6, 0.005, 1.6),
                       facing(sun_pos, EYE), shader="Unlit/Color"))
    parts.append(rainbow())
    return obj("Sky", children=parts)


def page_scene():
    cam = main_camera(EYE, (13, 0, 0), SKY, fov=45)
    # The swipe surface: an invisible board just in front of the lens, over the whole view.
    cam["children"] = [obj("DragFly", (0, 0, 0.5), comps=[
        comp("BoxCollider", Size=[3, 2, 0.01]),
        comp("DragObject", CanDragMove=False, NoTouchEffect=True)])]
    art = obj("Art", children=[
        cam,
        sun((40, -30, 0), 1.05),
        sky(),
        # The player's puppy stands a size above the others.
        obj("AnimalPos", (0, 0, 0), (0, 180, 0), (1.5, 1.5, 1.5)),
    ])
    animals = obj("Animals", children=[
        obj(str(key), (x, y, z), (0, turn, 0)) for key, (x, y, z, _, turn) in SEATS.items()])
    right = ui("Screen_Right", comps=[comp("UIAnchor", Side="Right")])
    root = ui_root({"": [right]})
    page = obj("P007", comps=[comp("P007Scene", Art="Art", UIRoot="UI Root",
                                   GameUIAtlas=ATLAS)])
    return scene(root, art, animals, page)


def write(res, scenes):
    write_json(os.path.join(res, ATLAS + ".json"), atlas())
    write_json(os.path.join(res, PREFABS + "P007ArrowPanel.json"), arrow_panel())
    write_json(os.path.join(res, PREFABS + "P007CountDownPanel.json"), count_down_panel())
    write_json(os.path.join(res, PREFABS + "007GameProgressPanel.json"), progress_panel())
    write_json(os.path.join(res, PREFABS + "EvaluatePopup.json"), evaluate_popup())
    write_json(os.path.join(scenes, "P007.json"), page_scene())
