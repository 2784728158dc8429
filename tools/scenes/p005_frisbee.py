"""The frisbee page "P005": a sunny meadow along +x with floating gem targets, the other
puppies watching from the grass, four frisbees in a picker tray and the throw effects."""
import math
import os

from scene_kit import (box, circle_sprite, comp, label, main_camera, obj, panel_sprite,
                       particles, scene, shape, spark_texture, sprite, sun, template, ui,
                       ui_root, write_json)

ATLAS = "UI/Game/Atlas/P005"
BASE_ATLAS = "UI/Base/Atlas/Base"

# Frisbee tag: (disc colour, rim colour, badge colour, picker glyph)
FRISBEES = {1: ("#ff7043", "#ffccbc", "#fff176", "★"),
            2: ("#42a5f5", "#bbdefb", "#ffffff", "❤"),
            3: ("#ffca28", "#fff8e1", "#ff7043", "✿"),
            4: ("#66bb6a", "#dcedc8", "#ffffff", "♪")}

# Gem colours; templates 1..8 are round jewels, 9..16 pointed ones.
GEM_COLOURS = ["#ff5252", "#ff9100", "#ffd600", "#76ff03", "#00e5ff", "#2979ff", "#d500f9",
               "#ff4081"]

# The throw line: the puppy at x -1 faces +x; the aim surfaces stand in front of the gems.
PUPPY = (-1.0, 0.0, -0.3)
SURFACE_FRONT = -0.8
GEM_Z = -0.4

# The 16 slots lie along four arcs of the flight (vertical speeds), four on each; the four
# stable slots on a fifth, so the first throws have something to hit.
ARCS = [2.8, 3.2, 3.6, 4.0]
STABLE_ARC = 3.0
LAUNCH_Y = 0.75
ARC_TIMES = [0.45, 0.85, 1.25, 1.65]
STABLE_TIMES = [0.5, 0.9, 1.3, 1.7]


def arc_point(vy, t):
    return (PUPPY[0] + 0.25 + 5 * t, LAUNCH_Y + vy * t - 1.5 * t * t, GEM_Z)


def atlas():
    sprites = [panel_sprite("tray", 96, 96, 40, "#fff8e1", "#ffe0b2", 5, "#ffffff"),
               circle_sprite("go", 160, "#66bb6a", "#2e7d32", 6, emoji="🥏", glyph_size=84),
               panel_sprite("go_pill", 96, 48, 22, "#ff7043", "#f4511e", 4, "#ffffff"),
               {"name": "white", "size": [8, 8], "draw": [{"shape": "roundrect", "radius": 0,
                                                           "color": "#ffffff"}]}]
    for n, (disc, rim, badge, glyph) in FRISBEES.items():
        sprites.append({"name": "frisbee%d" % n, "size": [128, 128], "draw": [
            {"shape": "circle", "color": rim, "outline": 5, "outlineColor": "#ffffff"},
            {"shape": "circle", "box": [14, 14, 100, 100], "color": disc,
             "gradient": rim},
            {"shape": "glyph", "text": glyph, "size": 54, "color": badge}]})
    return {"padding": 2, "sprites": sprites}


def game_box():
    """The tray at the bottom: four frisbees that rise to y 60 when it shows."""
    items = []
    for n in FRISBEES:
        x = -285 + (n - 1) * 190
        items.append(ui("Frisbee00%d" % n, (x, -72, 0), [comp("UIWidget", Width=150, Height=150,
                                                               Depth=12), box(150, 150)],
                        [ui("Show", comps=[sprite(ATLAS, "frisbee%d" % n, 132, 132, 13)])]))
    # The items' holder sits a little up, so a shown frisbee clears the screen's edge.
    return template(ui("P005GameBox", comps=[comp("UIPanel", Depth=-2)], children=[
        ui("Tray", (0, 95, 0), [sprite(ATLAS, "tray", 820, 130, 4, Type="Sliced")]),
        ui("Items", (0, 60, 0), children=items),
    ]))


def frisbee(n):
    """A soft disc with a rolled rim and a badge, about 1 unit across; the page scales it."""
    disc, rim, badge, _ = FRISBEES[n]
    parts = [shape("Disc", "Cylinder", disc, (0, 0, 0), (0.92, 0.04, 0.92)),
             shape("Rim", "Torus", rim, (0, 0, 0), (1.0, 0.9, 1.0)),
             shape("Dome", "Sphere", disc, (0, 0.03, 0), (0.78, 0.1, 0.78)),
             shape("Badge", "Sphere", badge, (0, 0.075, 0), (0.3, 0.06, 0.3))]
    if n in (1, 3):
        for i in range(5):
            a = math.radians(90 + i * 72)
            parts.append(shape("Dot%d" % i, "Sphere", badge,
                               (0.3 * math.cos(a), 0.06, 0.3 * math.sin(a)), (0.1, 0.04, 0.1)))
    else:
        parts.append(shape("Ring", "Torus", badge, (0, 0.055, 0), (0.6, 0.3, 0.6)))
    return template(obj("Ball0%d" % n, children=[obj("Model", children=parts)]))


def gem(i):
    """A floating gem: a round jewel or a pointed one, with a soft white glint."""
    colour = GEM_COLOURS[(i - 1) % len(GEM_COLOURS)]
    if i <= 8:
        parts = [shape("Jewel", "Sphere", colour, (0, 0, 0), (0.3, 0.36, 0.3)),
                 shape("Band", "Torus", "#ffffff", (0, 0, 0), (0.34, 0.3, 0.34)),
                 shape("Glint", "Sphere", "#ffffff", (-0.06, 0.09, -0.12), (0.07, 0.09, 0.04))]
    else:
        parts = [shape("Crown", "Sphere", colour, (0, 0.06, 0), (0.32, 0.16, 0.32)),
                 shape("Tip", "Cone", colour, (0, -0.08, 0), (0.31, 0.2, 0.31), (180, 0, 0)),
                 shape("Glint", "Sphere", "#ffffff", (-0.07, 0.1, -0.11), (0.08, 0.05, 0.04))]
    return template(obj("Gem00%d" % i, scale=(2.2, 2.2, 2.2), comps=[
        comp("Animation", Clips=["Entities/Items/Clips/Gem/PR_Star"], PlayAutomatically=False)],
        children=[obj("Model", scale=(0, 0, 0), children=parts)]))


def star_clip():
    """The gem's appearance: it pops up from nothing and turns once."""
    keys = [[0, 0], [0.35, 1.25], [0.5, 0.92], [0.6, 1.0]]
    curves = [{"path": "Model", "property": "localScale." + a, "smooth": True, "keys": keys}
              for a in "xyz"]
    curves.append({"path": "Model", "property": "localEulerAngles.y", "smooth": True,
                   "keys": [[0, 0], [0.6, 360]]})
    return {"length": 0.6, "wrapMode": "Once", "curves": curves}


def effects(res):
    spark = "Particles/Frisbee/Spark"
    write_json(os.path.join(res, spark + ".json"), spark_texture())
    trail = obj("Frisbee_04", children=[
        obj("Frisbee_04_A_02", comps=particles(
            spark, False, Looping=True, PlayOnAwake=False, Duration=1.0, StartLifetime=[0.4, 0.7],
            StartSpeed=[0.05, 0.2], StartSize=[0.12, 0.22], StartColor="#fff59d",
            RateOverTime=60, ShapeRadius=0.15, MaxParticles=80,
            SizeOverLifetime=[[0, 1], [1, 0]],
            ColorOverLifetime=[[0, "#ffffff"], [0.4, "#ffd54f"], [1, "#ff80ab00"]]))])
    write_json(os.path.join(res, "Particles/Frisbee/Frisbee_04.json"), template(trail))


def meadow():
    """Rolling grass along the throw line, flowers, trees, clouds and a far hill line."""
    parts = [shape("Grass", "Box", "#8bd36b", (18, -0.05, 6), (80, 0.1, 30)),
             shape("Path", "Box", "#c5e99b", (18, -0.045, -0.3), (80, 0.1, 1.4))]
    for i, x in enumerate(range(-12, 50, 9)):
        parts.append(shape("Hill%d" % i, "Sphere", "#a5d86f" if i % 2 else "#9ccc65",
                           (x, -1.2, 16 + (i % 3)), (14, 6, 6)))
    for i, x in enumerate(range(-6, 44, 5)):
        z = 5.5 + (i % 3) * 1.3
        s = 1.0 + (i % 4) * 0.2
        parts += [shape("Trunk%d" % i, "Cylinder", "#a1887f", (x, 0.5 * s, z),
                        (0.22 * s, 0.5 * s, 0.22 * s)),
                  shape("Crown%d" % i, "Sphere", "#66bb6a" if i % 2 else "#4caf50",
                        (x, 1.35 * s, z), (1.3 * s, 1.2 * s, 1.3 * s)),
                  shape("Crown%db" % i, "Sphere", "#81c784", (x + 0.35 * s, 1.6 * s, z - 0.3),
                        (0.7 * s, 0.6 * s, 0.7 * s))]
    flower_colours = ["#ff80ab", "#fff176", "#ce93d8", "#ff8a65", "#ffffff", "#80d8ff"]
    for i in range(28):
        x = -4 + i * 1.6 + (i * 37 % 7) * 0.1
        z = [0.9, 1.6, 2.4, -1.6, 3.1][i % 5]
        c = flower_colours[i % len(flower_colours)]
        parts += [shape("Stem%d" % i, "Cylinder", "#43a047", (x, 0.08, z), (0.03, 0.08, 0.03)),
                  shape("Bloom%d" % i, "Sphere", c, (x, 0.18, z), (0.16, 0.1, 0.16))]
    for i, (x, y) in enumerate([(-3, 5.2), (5, 5.8), (13, 5.0), (21, 6.0), (29, 5.4),
                                (37, 5.9)]):
        parts += [shape("Cloud%d" % i, "Sphere", "#ffffff", (x, y, 9), (2.4, 0.9, 0.8)),
                  shape("Cloud%db" % i, "Sphere", "#ffffff", (x + 0.8, y + 0.35, 9.1),
                        (1.5, 1.0, 0.8)),
                  shape("Cloud%dc" % i, "Sphere", "#ffffff", (x - 0.9, y + 0.2, 9.1),
                        (1.2, 0.8, 0.8))]
    # Flags every five units along the line, so the player sees how far a frisbee went.
    for i, x in enumerate(range(5, 30, 5)):
        parts += [shape("Pole%d" % i, "Cylinder", "#ffffff", (x, 0.35, 0.6), (0.05, 0.35, 0.05)),
                  shape("Flag%d" % i, "Box", ["#ff7043", "#ffca28", "#42a5f5", "#ab47bc",
                                               "#26a69a"][i], (x + 0.17, 0.6, 0.6),
                        (0.3, 0.2, 0.02))]
    # A picnic blanket under the thrower.
    parts += [shape("Blanket", "Box", "#ffab91", (PUPPY[0], 0.005, PUPPY[2] + 0.3),
                    (1.4, 0.01, 1.2)),
              shape("BlanketStripe", "Box", "#ffffff", (PUPPY[0], 0.012, PUPPY[2] + 0.3),
                    (1.4, 0.01, 0.2))]
    return obj("Meadow", children=parts)


def surface(name, centre, size):
    return obj(name, centre, comps=[comp("BoxCollider", Size=list(size)),
                                    comp("DragObject", CanDragMove=False, NoTouchEffect=True)])


def aim_surfaces():
    """The emit area straight ahead of the puppy and the three planes around it, all facing
    the throw camera. Their front faces lie in one plane; the three planes sit a little
    behind the emit area's face, so a ray from them along an axis meets it."""
    x0, x1, y0, y1 = 0.6, 60.0, 0.3, 4.6
    emit_depth, plane_depth = 0.1, 0.04
    ez = SURFACE_FRONT + emit_depth / 2
    pz = SURFACE_FRONT + 0.02 + plane_depth / 2
    far = 40.0
    return obj("AimSurfaces", children=[
        surface("EmitArea", ((x0 + x1) / 2, (y0 + y1) / 2, ez), (x1 - x0, y1 - y0, emit_depth)),
        surface("FullScreenDrag01", ((x0 + x1) / 2 - far / 2, y1 + far / 2, pz),
                (x1 - x0 + far, far, plane_depth)),
        surface("FullScreenDrag02", (x0 - far / 2, (y0 + y1) / 2, pz),
                (far, y1 - y0, plane_depth)),
        surface("FullScreenDrag03", ((x0 + x1) / 2 - far / 2, y0 - far / 2, pz),
                (x1 - x0 + far, far, plane_depth)),
    ])


def star_slots():
    slots = []
    for a, vy in enumerate(ARCS):
        for b, t in enumerate(ARC_TIMES):
            slots.append(obj("P0%d" % (a * 4 + b + 1), arc_point(vy, t + 0.1 * a)))
    for b, t in enumerate(STABLE_TIMES):
        slots.append(obj("P0%d" % (17 + b), arc_point(STABLE_ARC, t)))
    return obj("StarPos", children=slots)


def bystanders():
    """Seats for the other puppies, on the grass behind the gems, facing the camera."""
    seats = []
    for i in range(12):
        x = -3.2 + i * 1.45
        z = 1.7 + (i % 2) * 0.9
        seats.append(obj(str(1001 + i), (x, 0, z), (0, 180 + (i % 3 - 1) * 15, 0),
                         (1.3, 1.3, 1.3)))
    return obj("Animals", children=seats)


def page_scene():
    start_cam = (PUPPY[0] + 1.6, 1.05, PUPPY[2] - 2.6)
    burst = obj("StarBrake", comps=particles(
        "Particles/Frisbee/Spark", False, PlayOnAwake=False, Duration=0.8, StartLifetime=[0.4, 0.8],
        StartSpeed=[1.5, 3.0], StartSize=[0.12, 0.26], StartColor="#fff176",
        Bursts=[[0, 30]], ShapeRadius=0.15, MaxParticles=90, GravityModifier=0.3,
        SizeOverLifetime=[[0, 1], [1, 0]],
        ColorOverLifetime=[[0, "#ffffff"], [0.3, "#ffeb3b"], [1, "#ff408100"]]))
    art = obj("Art", children=[
        main_camera(start_cam, (10, -28, 0), "#a8e0ff", fov=45, far=140),
        sun((45, -35, 0), 1.1),
        meadow(),
        obj("CamStartPos", start_cam, (10, -28, 0)),
        obj("CamThrowPos", (2.3, 1.95, -6.0), (4, 0, 0)),
        obj("AnimalPos", PUPPY, (0, 205, 0), (1.5, 1.5, 1.5)),
        obj("FrisbeePos"),
        obj("GroundPos", (12, 0, GEM_Z)),
        obj("GroundCollider", (18, -0.5, 3.8), comps=[comp("BoxCollider",
                                                          Size=[90, 1, 10])]),
        aim_surfaces(),
        star_slots(),
        burst,
    ])
    go = ui("GameIcon", (-130, 150, 0), active=False,
            comps=[sprite(ATLAS, "go", 170, 170, 20), box(170, 170),
                   comp("DragObject", CanDragMove=False, NoTouchEffect=True)],
            children=[ui("Caption", (0, -92, 0), [sprite(ATLAS, "go_pill", 190, 52, 21,
                                                         Type="Sliced")],
                         [ui("Text", comps=[label("Go! 出发", 30, 22, "#ffffff",
                                                  Effect="Shadow", EffectColor="#bf360c")])])])
    white = ui("ScreenWhite", comps=[sprite(ATLAS, "white", 4000, 4000, 90, Color=[1, 1, 1, 0])])
    root = ui_root({"Screen_BottomRight": [go], "": [white]})
    page = obj("P005", comps=[comp("P005Scene", Art="Art", UIRoot="UI Root")])
    return scene(root, art, bystanders(), page)


def write(res, scenes):
    write_json(os.path.join(res, ATLAS + ".json"), atlas())
    write_json(os.path.join(res, "UI/Game/Prefabs/P005GameBox.json"), game_box())
    for n in FRISBEES:
        write_json(os.path.join(res, "Entities/Items/Prefab/Ball0%d.json" % n), frisbee(n))
    for i in range(1, 17):
        write_json(os.path.join(res, "Entities/Items/Prefab/Gem00%d.json" % i), gem(i))
    write_json(os.path.join(res, "Entities/Items/Clips/Gem/PR_Star.json"), star_clip())
    effects(res)
    write_json(os.path.join(scenes, "P005.json"), page_scene())
