"""The race page "P008": a sunny running track through a meadow with hurdles, whirlwinds,
sparkle rings and snow clouds, golden speed pickups, a finish arch and a podium, with the
result popup and the race's effects."""
import os

from scene_kit import (box, circle_sprite, comp, label, main_camera, obj, panel_sprite,
                       particles, scene, shape, spark_texture, sprite, sun, template, ui,
                       ui_root, write_json)

GAME_ATLAS = "UI/Game/Atlas/Game"
BASE_ATLAS = "UI/Base/Atlas/Base"
RACE_ATLAS = "UI/Game/Atlas/P008"
BROWN = "#5d4037"
SKY = "#bfe6ff"
GLASS = "Legacy Shaders/Transparent/Diffuse"

# Obstacle spots along the track: x, and the keys each may draw ("" for an empty spot).
OBSTACLE_SPOTS = [(2.4, "1001;1004"), (4.8, "1002;1001"), (7.2, "1004;1003"),
                  (9.6, "1001;1002"), (12.0, "1003;1004")]
PICKUPS = [1.4, 6.0, 10.8]
FINISH_X = 14.4
TRACK_START, TRACK_END = -3.5, 19.5
PODIUM_X = 40.0


# ---------------------------------------------------------------- atlas and popup

def atlas():
    sprites = [
        panel_sprite("hint", 96, 64, 28, "#ffffff", "#fff3e0", 4, "#ffb74d"),
        panel_sprite("ribbon", 96, 64, 26, "#ff8a65", "#f4511e", 4, "#ffffff"),
        circle_sprite("tap", 96, "#ffe082", "#ffb300", 4, emoji="👆", glyph_size=60),
    ]
    for n, (colour, grad, emoji) in enumerate([("#fff59d", "#ffd54f", "🥇"),
                                               ("#eceff1", "#cfd8dc", "🥈"),
                                               ("#ffe0b2", "#ffcc80", "🥉")], start=1):
        sprites.append(circle_sprite("medal%d" % n, 200, colour, grad, 6, emoji=emoji,
                                     glyph_size=140))
    return {"padding": 2, "sprites": sprites}


def evaluate_popup():
    """The result card on the right of the screen: the place's medal and words, the gems."""
    g, b, r = GAME_ATLAS, BASE_ATLAS, RACE_ATLAS
    places = [("Ranking_1", "1st place!  第一名！", "#ff7043"),
              ("Ranking_2", "2nd place!  第二名！", "#42a5f5"),
              ("Ranking_3", "3rd place!  第三名！", "#66bb6a")]
    marks = []
    for i, (name, words, colour) in enumerate(places, start=1):
        marks.append(ui(name, children=[
            ui("Medal", (0, 30, 0), [sprite(r, "medal%d" % i, 170, 170, 13)]),
            ui("Words", (0, -88, 0), [label(words, 38, 14, colour, Effect="Outline",
                                            EffectColor="#ffffff", Width=400, Height=56,
                                            Overflow="ShrinkContent")])]))
    return template(ui("EvaluatePopup", comps=[comp("UIPanel", Depth=100)], children=[
        ui("mask", comps=[sprite(b, "dim", 4000, 4000, 1, Color=[0, 0, 0, 1])]),
        # Under the card, so a touch anywhere finishes.
        ui("TouchBoard", comps=[comp("UIWidget", Width=4000, Height=4000, Depth=2),
                                box(4000, 4000),
                                comp("DragObject", CanDragMove=False, NoTouchEffect=True)]),
        # Low enough on the right to stay clear of the info box above it.
        ui("content", (-270, -70, 0), children=[
            ui("Background", comps=[sprite(b, "popup_panel", 460, 500, 10, Type="Sliced")]),
            ui("Title", (0, 212, 0), [sprite(r, "ribbon", 380, 80, 12, Type="Sliced")],
               [ui("Text", comps=[label("Great run!  跑得真棒！", 34, 13, "#ffffff",
                                        Effect="Shadow", EffectColor="#bf360c", Width=350,
                                        Height=56, Overflow="ShrinkContent")])]),
            ui("Rankings", (0, 36, 0), children=marks),
            ui("Coin", (0, -136, 0), [sprite(g, "gem_bar", 220, 70, 11, Type="Sliced")], [
                ui("Icon", (-62, 2, 0), [sprite(g, "gem", 60, 60, 13)]),
                ui("Num", (24, 0, 0), [label("0", 40, 13, "#ffffff", Width=120, Height=50,
                                              Overflow="ShrinkContent")])]),
            ui("Tip", (0, -205, 0), [label("Tap to go home  点一下回家", 26, 13, BROWN,
                                           Width=420, Height=40, Overflow="ShrinkContent")]),
        ]),
    ]))


# ---------------------------------------------------------------- obstacles and pickups

def hurdle():
    """A red-and-white hurdle across the lane; its root carries the collider."""
    parts = []
    for z in (-0.42, 0.42):
        parts += [shape("Foot", "Capsule", "#ffffff", (0, 0.03, z), (0.05, 0.1, 0.05),
                        (90, 0, 0)),
                  shape("Post", "Cylinder", "#ffffff", (0, 0.18, z), (0.06, 0.18, 0.06)),
                  shape("Cap", "Sphere", "#ffd54f", (0, 0.38, z), (0.09, 0.09, 0.09))]
    for i, zc in enumerate([-0.3, -0.1, 0.1, 0.3]):
        c = "#ef5350" if i % 2 == 0 else "#ffffff"
        parts.append(shape("Bar%d" % i, "Capsule", c, (0, 0.3, zc), (0.07, 0.11, 0.07),
                           (90, 0, 0)))
    parts.append(shape("Rail", "Capsule", "#ffab91", (0, 0.14, 0), (0.04, 0.42, 0.04),
                       (90, 0, 0)))
    return template(obj("PR_Obs_hurdle", comps=[
        comp("BoxCollider", Center=[0, 0.19, 0], Size=[0.12, 0.42, 0.9])],
        children=[obj("Model", children=parts)]))


def typhoon(tex):
    """A little whirlwind: stacked soft rings twisting upward in a swirl of dust."""
    rings = []
    for i in range(6):
        s = 0.16 + i * 0.07
        rings.append(shape("Ring%d" % i, "Torus", "#b3e5fcc0" if i % 2 else "#e1f5fed0",
                           (0.02 * ((-1) ** i), 0.06 + i * 0.085, 0), (s, 0.35, s),
                           shader=GLASS))
    swirl = obj("Swirl", (0, 0.05, 0), comps=particles(
        tex, Looping=True, Duration=1.0, StartLifetime=[0.8, 1.2], StartSpeed=[0.2, 0.45],
        StartSize=[0.04, 0.09], StartColor="#e1f5fe", GravityModifier=-0.12, RateOverTime=26,
        Shape="Cone", ShapeAngle=30, ShapeRadius=0.12, MaxParticles=48,
        SizeOverLifetime=[[0, 0.4], [0.3, 1], [1, 0]],
        ColorOverLifetime=[[0, "#ffffff"], [0.6, "#b3e5fc"], [1, "#81d4fa00"]]))
    return template(obj("PR_Obs_typhoon", comps=[
        comp("BoxCollider", Center=[0, 0.24, 0], Size=[0.3, 0.52, 0.8])],
        children=[obj("Model", children=rings), swirl]))


def sparkle_ring(tex):
    """A standing ring of pink sparkles the puppy has to wade through."""
    hoop = [shape("Hoop", "Torus", "#f8bbd0", (0, 0.3, 0), (0.5, 0.3, 0.5), (0, 0, 90)),
            shape("HoopIn", "Torus", "#fce4ec", (0, 0.3, 0), (0.44, 0.15, 0.44), (0, 0, 90)),
            shape("Stand", "Cylinder", "#f8bbd0", (0, 0.02, 0), (0.3, 0.02, 0.3))]
    glitter = obj("Glitter", (0, 0.3, 0), comps=particles(
        tex, Looping=True, Duration=1.0, StartLifetime=[0.5, 0.9], StartSpeed=[0.05, 0.15],
        StartSize=[0.03, 0.07], StartColor="#ff80ab", RateOverTime=30, ShapeRadius=0.24,
        MaxParticles=40, SizeOverLifetime=[[0, 0.2], [0.4, 1], [1, 0]],
        ColorOverLifetime=[[0, "#ffffff"], [0.5, "#ff80ab"], [1, "#f0629200"]]))
    return template(obj("PR_Obs_Circle", comps=[
        comp("BoxCollider", Center=[0, 0.29, 0], Size=[0.2, 0.62, 0.7])],
        children=[obj("Model", children=hoop), glitter]))


def snow_cloud(tex):
    """A fluffy snow cloud hanging over the lane, with a few flakes drifting down."""
    puffs = []
    for i, (x, y, z, s) in enumerate([(0, 0.62, 0, 0.34), (-0.16, 0.57, 0.12, 0.26),
                                      (0.17, 0.58, -0.1, 0.27), (0.05, 0.72, 0.05, 0.24),
                                      (-0.1, 0.6, -0.18, 0.22), (0.12, 0.6, 0.2, 0.22)]):
        puffs.append(shape("Puff%d" % i, "Sphere", "#ffffff" if i % 2 == 0 else "#eef7ff",
                           (x, y, z), (s, s * 0.8, s)))
    puffs += [shape("EyeL", "Sphere", "#5c6bc0", (-0.07, 0.64, -0.16), (0.035, 0.045, 0.02)),
              shape("EyeR", "Sphere", "#5c6bc0", (0.07, 0.64, -0.16), (0.035, 0.045, 0.02)),
              shape("Cheek", "Sphere", "#f8bbd0", (0.12, 0.6, -0.15), (0.05, 0.03, 0.02))]
    flakes = obj("Flakes", (0, 0.5, 0), comps=particles(
        tex, Looping=True, Duration=1.0, StartLifetime=[0.8, 1.2], StartSpeed=[0.02, 0.06],
        StartSize=[0.025, 0.05], StartColor="#ffffff", GravityModifier=0.04, RateOverTime=16,
        Shape="Box", ShapeBox=[0.4, 0.02, 0.3], MaxParticles=30, additive=False,
        ColorOverLifetime=[[0, "#ffffff"], [0.8, "#e3f2fd"], [1, "#e3f2fd00"]]))
    return template(obj("PR_Obs_snowCloud", comps=[
        comp("BoxCollider", Center=[0, 0.39, 0], Size=[0.3, 0.82, 0.8])],
        children=[obj("Model", children=puffs), flakes]))


def pickup(x):
    """A golden speed star on a little glow: the puppy runs faster after taking it."""
    star = [shape("Glow", "Sphere", "#fff59d90", (0, 0, 0), (0.22, 0.22, 0.06),
                  shader=GLASS),
            shape("Core", "Sphere", "#ffca28", (0, 0, 0), (0.14, 0.14, 0.08))]
    for i in range(5):
        star.append(shape("Ray%d" % i, "Capsule", "#ffd54f", (0, 0, 0), (0.05, 0.12, 0.05),
                          (0, 0, i * 72), children=None))
    return obj("SpeedUp", (x, 0.28, 0), comps=[comp("BoxCollider", Size=[0.2, 0.3, 0.6])],
               children=[obj("Model", children=star)])


def effects(res, tex):
    snow = obj("SnowCloud", (0, 0.5, 0), comps=particles(
        tex, Duration=1.2, StartLifetime=[0.6, 1.1], StartSpeed=[0.3, 0.8],
        StartSize=[0.04, 0.09], StartColor="#ffffff", GravityModifier=0.08,
        Bursts=[[0, 40], [0.15, 20]], ShapeRadius=0.2, MaxParticles=80, additive=False,
        SizeOverLifetime=[[0, 0.6], [0.2, 1], [1, 0.2]],
        ColorOverLifetime=[[0, "#ffffff"], [0.6, "#e1f5fe"], [1, "#b3e5fc00"]]))
    write_json(os.path.join(res, "Particles/SnowCloud/SnowCloud.json"), template(snow))
    speed = obj("SpeedUp", comps=particles(
        "Particles/SpeedUp/Spark", Looping=True, Duration=1.0, StartLifetime=[0.3, 0.5], StartSpeed=[0.1, 0.2],
        StartSize=[0.04, 0.08], StartColor="#ffe082", RateOverTime=30, ShapeRadius=0.08,
        MaxParticles=30, SizeOverLifetime=[[0, 1], [1, 0]],
        ColorOverLifetime=[[0, "#ffffff"], [0.5, "#ffd54f"], [1, "#ffb30000"]]))
    write_json(os.path.join(res, "Particles/SpeedUp/SpeedUp.json"), template(speed))


# ---------------------------------------------------------------- the track

def meadow():
    """Grass, the orange running lane with its white lines, hills, trees, a picket fence,
    flowers in front and clouds in the sky."""
    length = TRACK_END - TRACK_START
    mid = (TRACK_END + TRACK_START) / 2
    parts = [shape("Grass", "Box", "#9ccc65", (mid, -0.06, 3), (length + 12, 0.1, 14)),
             shape("Lane", "Box", "#ff8a65", (mid, 0.0, 0), (length, 0.02, 1.0)),
             shape("LineFar", "Box", "#ffffff", (mid, 0.012, 0.5), (length, 0.01, 0.04)),
             shape("LineNear", "Box", "#ffffff", (mid, 0.012, -0.5), (length, 0.01, 0.04)),
             shape("LineMid", "Box", "#ffccbc", (mid, 0.012, 0), (length, 0.01, 0.02)),
             shape("StartLine", "Box", "#ffffff", (0.5, 0.013, 0), (0.08, 0.01, 1.0))]
    x = TRACK_START
    i = 0
    while x < TRACK_END + 4:
        # Trees and bushes behind the fence, alternating.
        if i % 2 == 0:
            parts += [shape("Trunk%d" % i, "Cylinder", "#a1887f", (x, 0.3, 2.6),
                            (0.14, 0.3, 0.14)),
                      shape("Crown%d" % i, "Sphere", "#66bb6a", (x, 0.85, 2.6), (0.8, 0.75, 0.8)),
                      shape("CrownTop%d" % i, "Sphere", "#81c784", (x + 0.12, 1.1, 2.5),
                            (0.5, 0.45, 0.5))]
        else:
            parts.append(shape("Bush%d" % i, "Sphere", "#7cb342", (x, 0.18, 2.2),
                               (0.7, 0.45, 0.5)))
        # Hills far behind, every other stretch.
        if i % 2 == 0:
            parts.append(shape("Hill%d" % i, "Sphere", "#aed581" if i % 4 else "#c5e1a5",
                               (x + 0.7, -0.3, 8 + (i % 3)), (5.5, 2.6 + (i % 4) * 0.2, 2.5)))
        x += 1.8
        i += 1
    # Picket fence along the far side.
    px = TRACK_START
    j = 0
    while px < TRACK_END + 1:
        parts.append(shape("Picket%d" % j, "Capsule", "#fff8e1", (px, 0.2, 1.4),
                           (0.1, 0.2, 0.05)))
        px += 0.6
        j += 1
    parts.append(shape("FenceRail", "Box", "#fff8e1", (mid, 0.24, 1.42),
                       (length + 8, 0.05, 0.03)))
    # Flowers on the near side.
    colours = ["#ff80ab", "#fff176", "#ce93d8", "#ff8a65", "#81d4fa"]
    fx = TRACK_START + 0.3
    k = 0
    while fx < TRACK_END:
        c = colours[k % len(colours)]
        z = -0.7 - (k % 3) * 0.12
        parts += [shape("Stem%d" % k, "Cylinder", "#43a047", (fx, 0.035, z),
                        (0.015, 0.035, 0.015)),
                  shape("Flower%d" % k, "Sphere", c, (fx, 0.075, z), (0.06, 0.04, 0.06))]
        fx += 0.95
        k += 1
    # Soft clouds in the sky: unlit, so only their outline shows, and a flat oval facing the
    # track draws the same at a fifth of a ball's triangles.
    cx = TRACK_START
    m = 0
    while cx < TRACK_END + 4:
        y = 2.2 + (m % 2) * 0.35
        parts += [shape("Cloud%d" % m, "Cylinder", "#ffffff", (cx, y, 7), (1.0, 0.005, 0.45),
                        (90, 0, 0), shader="Unlit/Color"),
                  shape("CloudB%d" % m, "Cylinder", "#f3faff", (cx + 0.4, y + 0.15, 7.05),
                        (0.7, 0.005, 0.45), (90, 0, 0), shader="Unlit/Color")]
        cx += 3.1
        m += 1
    return obj("Meadow", children=parts)


def bunting(name, x0, x1, y, z, big=False):
    """A string of little flags."""
    k = 2 if big else 1
    parts = [shape("String", "Box", "#ffffff", ((x0 + x1) / 2, y, z),
                   (x1 - x0, 0.01 * k, 0.01 * k))]
    colours = ["#ef5350", "#ffd54f", "#66bb6a", "#42a5f5", "#ab47bc"]
    n = int((x1 - x0) / (0.25 * k))
    for i in range(n):
        parts.append(shape("Flag%d" % i, "Cone", colours[i % len(colours)],
                           (x0 + 0.12 * k + i * 0.25 * k, y - 0.07 * k, z),
                           (0.12 * k, 0.14 * k, 0.03 * k), (180, 0, 0)))
    return obj(name, children=parts)


def finish_arch():
    """The finish: a checked arch across the lane with balloons; the collider the runner
    meets is on the root."""
    parts = []
    for z in (-0.62, 0.62):
        parts += [shape("Post", "Cylinder", "#ffffff", (0, 0.6, z), (0.09, 0.6, 0.09)),
                  shape("Base", "Sphere", "#ff7043", (0, 0.04, z), (0.2, 0.1, 0.2))]
        for i, (dy, dz, c) in enumerate([(1.38, -0.06, "#ef5350"), (1.45, 0.07, "#ffd54f"),
                                         (1.32, 0.1, "#42a5f5")]):
            parts += [shape("Balloon%d" % i, "Sphere", c, (0, dy, z + dz), (0.16, 0.2, 0.16)),
                      shape("BalloonString%d" % i, "Cylinder", "#ffffff",
                            (0, dy - 0.17, z + dz * 0.5), (0.006, 0.07, 0.006))]
    for i in range(10):
        for row in range(2):
            c = "#3f51b5" if (i + row) % 2 == 0 else "#ffffff"
            parts.append(shape("Check%d_%d" % (row, i), "Box", c,
                               (0, 1.12 + row * 0.1, -0.54 + i * 0.12), (0.04, 0.1, 0.12)))
    parts.append(shape("Banner", "Box", "#ffeb3b", (0.03, 1.17, 0), (0.02, 0.24, 1.3)))
    return obj("PR_EndPoint", (FINISH_X, 0, 0),
               comps=[comp("BoxCollider", Center=[0, 0.5, 0], Size=[0.1, 1.0, 1.1])],
               children=[obj("Model", children=parts)])


def podium():
    """The end scene, away from the track: three steps with their marks, a trophy, bunting,
    balloons and its own camera looking at the steps. A racer stands on a mark with the
    mark's own scale, so the marks are rings of unit scale on wide steps."""
    steps = []
    layout = [(0, 1.0, "#ffd54f", "#fff59d"), (-1.3, 0.7, "#cfd8dc", "#eceff1"),
              (1.3, 0.46, "#ffb74d", "#ffe0b2")]
    for i, (dx, h, c, top) in enumerate(layout, start=1):
        steps += [shape("Step%d" % i, "Box", c, (dx, h / 2, 0), (1.24, h, 1.2)),
                  shape("StepTop%d" % i, "Box", top, (dx, h + 0.02, 0), (1.28, 0.04, 1.24)),
                  shape("Badge%d" % i, "Sphere", "#ffffff", (dx, h * 0.5, -0.6),
                        (0.36, 0.36, 0.04)),
                  shape("BadgeDot%d" % i, "Sphere", c, (dx, h * 0.5, -0.62),
                        (0.22, 0.22, 0.02))]
    # Facing the camera, at an even scale (a racer takes the mark's scale): a shimmer of gold
    # that goes out under the racer who stands there.
    marks = [obj("Ranking_%d" % i, (dx, h + 0.04, 0), (0, 180, 0), (1.3, 1.3, 1.3), comps=particles(
        "Particles/SpeedUp/Spark", Looping=True, Duration=1.0, StartLifetime=[0.6, 1.0],
        StartSpeed=[0.1, 0.25], StartSize=[0.04, 0.08], StartColor="#fff59d",
        GravityModifier=-0.05, RateOverTime=14, Shape="Box", ShapeBox=[0.5, 0.02, 0.5],
        MaxParticles=24, SizeOverLifetime=[[0, 0.3], [0.3, 1], [1, 0]],
        ColorOverLifetime=[[0, "#ffffff"], [0.5, "#ffe082"], [1, "#ffb30000"]]))
        for i, (dx, h, _, _) in enumerate(layout, start=1)]
    steps += [shape("Spot%d" % i, "Cylinder", "#ffffff", (dx, h + 0.045, 0), (0.56, 0.005, 0.56))
              for i, (dx, h, _, _) in enumerate(layout, start=1)]
    trophy = [shape("Cup", "Sphere", "#ffca28", (2.7, 0.95, 0.5), (0.5, 0.52, 0.5)),
              shape("Stem", "Cylinder", "#ffb300", (2.7, 0.55, 0.5), (0.1, 0.16, 0.1)),
              shape("Foot", "Cylinder", "#ff8f00", (2.7, 0.36, 0.5), (0.36, 0.05, 0.36)),
              shape("HandleL", "Torus", "#ffca28", (2.42, 1.0, 0.5), (0.24, 0.3, 0.24),
                    (0, 0, 90)),
              shape("HandleR", "Torus", "#ffca28", (2.98, 1.0, 0.5), (0.24, 0.3, 0.24),
                    (0, 0, 90)),
              shape("Table", "Cylinder", "#ffab91", (2.7, 0.15, 0.5), (0.8, 0.15, 0.8))]
    ground = [shape("Lawn", "Box", "#9ccc65", (0, -0.05, 3), (30, 0.1, 16)),
              shape("Carpet", "Box", "#ef9a9a", (0, 0.005, -1.3), (4.6, 0.01, 2.4)),
              shape("Backdrop", "Box", "#fff3e0", (0, 1.4, 3.0), (9.4, 2.8, 0.1)),
              shape("BackdropTrim", "Box", "#ffab91", (0, 2.8, 2.95), (9.6, 0.16, 0.1)),
              shape("Star", "Sphere", "#fff176", (0, 2.2, 2.9), (0.6, 0.6, 0.05))]
    for i, (bx, c) in enumerate([(-3.6, "#ef9a9a"), (-3.1, "#90caf9"), (-2.6, "#fff59d"),
                                 (3.4, "#a5d6a7"), (3.9, "#ce93d8")]):
        y = 2.3 + (i % 2) * 0.3
        ground += [shape("Balloon%d" % i, "Sphere", c, (bx, y, 1.4), (0.5, 0.6, 0.5)),
                   shape("BalloonString%d" % i, "Cylinder", "#ffffff", (bx, y / 2 - 0.15, 1.4),
                         (0.012, y / 2 - 0.15, 0.012))]
    cam = obj("Camera", (1.45, 1.45, -5.3), (7, 0, 0), tag="MainCamera",
              comps=[comp("Camera", FieldOfView=42, NearClipPlane=0.05, FarClipPlane=60,
                          Depth=0, ClearFlags="SolidColor", BackgroundColor=SKY,
                          CullingMask=0xFFFFFFDF)])
    return obj("EndScenc", (PODIUM_X, 0, 0), active=False, children=[
        cam, obj("Podium", children=ground + steps + trophy),
        bunting("Bunting", -4.6, 4.6, 2.6, 2.9, big=True)] + marks)


def page_scene():
    spots = [obj("Obstacle%d" % i, (x, 0, 0),
                 comps=[comp("P008ObstacleGenerator", ObstacleKeys=keys, RandomDis=0.4)])
             for i, (x, keys) in enumerate(OBSTACLE_SPOTS)]
    art = obj("Art", children=[
        main_camera((0.9, 0.72, -2.7), (8, 0, 0), SKY, fov=42),
        sun((48, -30, 0), 1.05),
        meadow(),
        bunting("StartBunting", -0.6, 1.6, 1.25, 1.2),
        bunting("FinishBunting", FINISH_X - 1.2, FINISH_X + 1.4, 1.25, 1.2),
        obj("Anis", children=[obj("Player", (0, 0, 0), (0, 90, 0))]),
        obj("Track", children=spots + [pickup(x) for x in PICKUPS]),
        finish_arch(),
        podium(),
    ])
    # The hint goes with the board when the race ends.
    hint = ui("TapHint", (0, -296, 0), [sprite(RACE_ATLAS, "hint", 380, 70, 2, Type="Sliced")], [
        ui("Icon", (-150, 4, 0), [sprite(RACE_ATLAS, "tap", 64, 64, 3)]),
        ui("Text", (24, 0, 0), [label("Tap to jump!  点击跳跃！", 30, 3, BROWN, Width=300,
                                      Height=44, Overflow="ShrinkContent")])])
    board = ui("TouchBoard", comps=[comp("UIWidget", Width=4000, Height=4000, Depth=-10),
                                    box(4000, 4000), comp("WudgeEventDelegate")],
               children=[hint])
    right = ui("Screen_Right", comps=[comp("UIAnchor", Side="Right")])
    root = ui_root({"Screen_Center": [board], "": [right]})
    page = obj("P008", comps=[comp("P008Scene", Art="Art", UIRoot="UI Root")])
    return scene(root, art, page)


def write(res, scenes):
    tex = "Particles/SnowCloud/Spark"
    write_json(os.path.join(res, tex + ".json"), spark_texture())
    write_json(os.path.join(res, "Particles/SpeedUp/Spark.json"), spark_texture())
    write_json(os.path.join(res, RACE_ATLAS + ".json"), atlas())
    write_json(os.path.join(res, "UI/Game/Prefabs/P008/EvaluatePopup.json"), evaluate_popup())
    write_json(os.path.join(res, "Entities/Decoration/Prefab/PR_Obs_hurdle.json"), hurdle())
    write_json(os.path.join(res, "Entities/Decoration/Prefab/PR_Obs_snowCloud.json"),
               snow_cloud(tex))
    write_json(os.path.join(res, "Particles/PR_Obs_typhoon/PR_Obs_typhoon.json"), typhoon(tex))
    write_json(os.path.join(res, "Particles/PR_Obs_Circle/PR_Obs_Circle.json"),
               sparkle_ring(tex))
    effects(res, tex)
    write_json(os.path.join(scenes, "P008.json"), page_scene())
