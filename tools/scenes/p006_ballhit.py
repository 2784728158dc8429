"""The ball-hitting page "P006": a lawn court with a low net, a ball rack of four bright balls
in front of the player, the puppy on the far side, the other puppies watching from the edge,
the hit counter and the hit effects."""
import os

from scene_kit import (comp, main_camera, obj, particles, scene, shape, spark_texture, sprite,
                       sun, template, ui, ui_root, write_json)

BAR_ATLAS = "UI/Game/Atlas/P006"

# Ball number: (main colour, stripe colour, trail colour)
BALLS = {1: ("#ff7043", "#fff176", "#ffab91"),
         2: ("#42a5f5", "#ffffff", "#90caf9"),
         3: ("#ffca28", "#ef5350", "#fff59d"),
         4: ("#ab47bc", "#80deea", "#e1bee7")}
RACK_X = [-0.75, -0.25, 0.25, 0.75]
RACK_Y, RACK_Z = 0.62, -1.2
DOG_Z = 2.4
NET_Z = 0.7

# Bystander seats around the court (x, z, facing y), by puppy key 1001..1012.
SEATS = [(-2.6, 4.7, 165), (-1.55, 4.9, 172), (-0.5, 5.0, 178), (0.55, 5.0, 182),
         (1.6, 4.9, 188), (2.65, 4.7, 195), (-3.5, 3.7, 140), (3.5, 3.7, 220),
         (-3.9, 2.6, 120), (3.9, 2.6, 240), (-4.2, 1.5, 105), (4.2, 1.5, 255)]


def atlas():
    track = {"name": "bar_track", "size": [360, 44],
             "draw": [{"shape": "roundrect", "radius": 20, "color": "#fff8e1", "outline": 4,
                       "outlineColor": "#ffffff"}]}
    # Seven notches: eight hits fill the bar.
    for i in range(1, 8):
        x = int(12 + i * 336 / 8 - 4)
        track["draw"].append({"shape": "circle", "box": [x, 18, 8, 8], "color": "#ffcc80"})
    return {"padding": 2, "sprites": [
        track,
        {"name": "bar_fill", "size": [360, 44],
         "draw": [{"shape": "roundrect", "radius": 20, "color": "#9ccc65",
                   "gradient": "#43a047", "outline": 4, "outlineColor": "#ffffff"}]},
        # A ball like the rack's, in a white badge.
        {"name": "ball_icon", "size": [96, 96],
         "draw": [{"shape": "circle", "color": "#ffffff", "outline": 5, "outlineColor": "#ff8a65"},
                  {"shape": "circle", "box": [18, 18, 60, 60], "color": "#42a5f5",
                   "gradient": "#1e88e5"},
                  {"shape": "roundrect", "box": [18, 42, 60, 12], "radius": 6,
                   "color": "#ffffff"},
                  {"shape": "circle", "box": [30, 26, 14, 12], "color": "#ffffffc0"}]},
    ]}


def progress_bar():
    """The hit counter: a ball badge and a bar of eight steps."""
    me = "P006ProgressBar"
    # The root sits on the top anchor (the page places it); the bar hangs below the edge.
    return template(ui(me, comps=[comp("UIPanel", Depth=5)], children=[
        ui("Slider", (30, -64, 0),
           comps=[comp("UISlider", Foreground=me + "/Slider/Fill",
                       Background=me + "/Slider/Track")],
           children=[
               ui("Track", comps=[sprite(BAR_ATLAS, "bar_track", 380, 46, 2)]),
               ui("Fill", comps=[sprite(BAR_ATLAS, "bar_fill", 380, 46, 3, Type="Filled",
                                        FillDirection="Horizontal", FillAmount=0)])]),
        ui("Back02", (-190, -64, 0), comps=[sprite(BAR_ATLAS, "ball_icon", 86, 86, 6)]),
    ]))


def ball_model(n):
    main, stripe, _ = BALLS[n]
    return obj("Ball", children=[
        shape("Body", "Sphere", main, scale=(0.36, 0.36, 0.36)),
        shape("Stripe", "Torus", stripe, scale=(0.37, 0.5, 0.37), rot=(90, 0, 0)),
        shape("Shine", "Sphere", "#ffffff", (-0.07, 0.09, -0.12), (0.08, 0.06, 0.05))])


def ball(n):
    x = RACK_X[n - 1]
    return obj("Ball_0%d" % n, (x, RACK_Y, RACK_Z),
               comps=[comp("SphereCollider", Radius=0.38)],
               children=[ball_model(n),
                         obj("EffectRoot", (0, 0, -0.15)),
                         obj("HintRoot", (0, 0.42, 0)),
                         obj("BackEffectRoot", (0, 0, 0.15))])


def rack():
    """A low wooden stand with four cups, the balls waiting inside it until they rise."""
    parts = [shape("Base", "Box", "#ffcc80", (0, 0.22, RACK_Z), (1.9, 0.44, 0.36)),
             shape("Top", "Box", "#fff3e0", (0, 0.45, RACK_Z), (2.0, 0.05, 0.42)),
             shape("Front", "Box", "#ffab91", (0, 0.22, RACK_Z - 0.185), (1.8, 0.3, 0.02))]
    for i, x in enumerate(RACK_X):
        parts.append(shape("Cup%d" % i, "Torus", "#ffffff", (x, 0.48, RACK_Z),
                           (0.26, 0.3, 0.26)))
        parts.append(shape("Dot%d" % i, "Sphere", BALLS[i + 1][0], (x, 0.22, RACK_Z - 0.2),
                           (0.1, 0.1, 0.03)))
    for i, x in enumerate([-1.0, 1.0]):
        parts.append(shape("Foot%d" % i, "Sphere", "#ffa726", (x * 0.9, 0.03, RACK_Z),
                           (0.16, 0.08, 0.3)))
    return obj("Rack", children=parts)


def court():
    parts = [shape("Lawn", "Plane", "#8bc34a", (0, 0, 2), (3, 1, 2.5)),
             shape("Court", "Box", "#aed581", (0, 0.004, 1.3), (6.2, 0.01, 7.4))]
    for i, z in enumerate([-1.6, -0.4, 0.8, 2.0, 3.2]):
        parts.append(shape("Stripe%d" % i, "Box", "#c5e1a5", (0, 0.008, z), (6.2, 0.01, 0.6)))
    for name, pos, size in [("LineBack", (0, 0.012, 4.95), (6.2, 0.012, 0.06)),
                            ("LineFront", (0, 0.012, -2.35), (6.2, 0.012, 0.06)),
                            ("LineL", (-3.1, 0.012, 1.3), (0.06, 0.012, 7.4)),
                            ("LineR", (3.1, 0.012, 1.3), (0.06, 0.012, 7.4)),
                            ("LineMid", (0, 0.012, 2.6), (0.06, 0.012, 4.7))]:
        parts.append(shape(name, "Box", "#ffffff", pos, size))
    # A rope across the middle with bunting, low enough to see the puppy over it.
    parts.append(shape("Rope", "Capsule", "#ff7043", (0, 0.42, NET_Z), (0.04, 2.9, 0.04),
                       (0, 0, 90)))
    colours = ["#ff8a80", "#ffd54f", "#81d4fa", "#a5d6a7", "#ce93d8"]
    for i in range(15):
        x = -2.6 + i * (5.2 / 14)
        parts.append(shape("Pom%d" % i, "Sphere", colours[i % 5], (x, 0.36, NET_Z),
                           (0.11, 0.11, 0.11)))
    for i, x in enumerate([-2.95, 2.95]):
        parts.append(shape("Post%d" % i, "Capsule", "#ff7043", (x, 0.22, NET_Z),
                           (0.09, 0.23, 0.09)))
        parts.append(shape("PostCap%d" % i, "Sphere", "#fff176", (x, 0.47, NET_Z),
                           (0.15, 0.15, 0.15)))
    return obj("Court", children=parts)


def garden():
    parts = [shape("Hedge", "Capsule", "#66bb6a", (0, 0.45, 6.6), (0.9, 6.5, 0.9), (0, 0, 90))]
    for i, (x, z, s) in enumerate([(-5.2, 5.6, 1.6), (5.3, 5.4, 1.8), (-6.4, 3.0, 1.4),
                                   (6.4, 3.2, 1.5)]):
        parts += [shape("Trunk%d" % i, "Cylinder", "#a1887f", (x, s * 0.5, z),
                        (0.22, s * 0.5, 0.22)),
                  shape("Crown%d" % i, "Sphere", "#81c784", (x, s * 1.25, z), (s, s * 0.9, s)),
                  shape("CrownTop%d" % i, "Sphere", "#a5d6a7", (x - 0.15, s * 1.55, z - 0.2),
                        (s * 0.6, s * 0.5, s * 0.6))]
    for i, (x, z, c) in enumerate([(-3.6, -0.6, "#ff80ab"), (3.7, -0.4, "#fff176"),
                                   (-4.3, 0.6, "#ce93d8"), (4.4, 0.5, "#ff8a65"),
                                   (-3.4, -1.8, "#fff176"), (3.5, -1.6, "#ff80ab")]):
        parts += [shape("Stem%d" % i, "Cylinder", "#43a047", (x, 0.1, z), (0.04, 0.1, 0.04)),
                  shape("Flower%d" % i, "Sphere", c, (x, 0.24, z), (0.2, 0.14, 0.2)),
                  shape("Heart%d" % i, "Sphere", "#ffeb3b", (x, 0.26, z - 0.07),
                        (0.08, 0.07, 0.05))]
    # Flat white clouds: unlit, so they have no grey underside.
    for i, (x, y, z, s) in enumerate([(-6.5, 2.9, 14, 1.0), (-2.4, 3.2, 14, 0.7),
                                      (2.6, 3.0, 14, 1.1), (6.6, 2.7, 14, 0.8)]):
        parts += [shape("Cloud%d" % i, "Sphere", "#ffffff", (x, y, z), (s * 1.8, s * 0.7, 0.3),
                        shader="Unlit/Color"),
                  shape("CloudPuff%d" % i, "Sphere", "#ffffff", (x + s * 0.3, y + s * 0.3, z),
                        (s, s * 0.8, 0.3), shader="Unlit/Color")]
    return obj("Garden", children=parts)


def page_scene():
    art = obj("Art", children=[
        main_camera((0, 1.6, -3.9), (13, 0, 0), "#b3e5fc", fov=40),
        sun((50, -30, 0), 1.05),
        court(), garden(), rack(),
        obj("Balls", children=[ball(n) for n in BALLS]),
        obj("AnimalPos", (0, 0, DOG_Z), (0, 180, 0), (1.5, 1.5, 1.5)),
        obj("DogCenterPos", (0, 0, 1.5)),
    ])
    seats = [obj(str(1001 + i), (x, 0, z), (0, yaw, 0), (1.2, 1.2, 1.2))
             for i, (x, z, yaw) in enumerate(SEATS)]
    root = ui_root({})
    page = obj("P006", comps=[comp("P006Scene", Art="Art", UIRoot="UI Root")])
    return scene(root, art, obj("Animals", children=seats), page)


def effects(res):
    spark = "Particles/Ball/Spark"
    write_json(os.path.join(res, spark + ".json"), spark_texture())
    for n, (_, _, trail) in BALLS.items():
        fx = obj("Ball_0%d" % n, comps=particles(
            spark, Looping=True, PlayOnAwake=False, Duration=1.0, StartLifetime=[0.2, 0.35],
            StartSpeed=[0.0, 0.05], StartSize=[0.05, 0.1], StartColor=trail, RateOverTime=40,
            ShapeRadius=0.06, MaxParticles=40, SizeOverLifetime=[[0, 1], [1, 0]],
            ColorOverLifetime=[[0, trail + "c0"], [0.4, trail + "80"], [1, trail + "00"]]))
        write_json(os.path.join(res, "Particles/Ball/Ball_0%d.json" % n), template(fx))

    note_tex = "Particles/Note/Spark"
    write_json(os.path.join(res, note_tex + ".json"), spark_texture())
    note = obj("Note", comps=particles(
        note_tex, Looping=True, PlayOnAwake=False, Duration=1.0, StartLifetime=[0.7, 1.1],
        StartSpeed=[0.1, 0.25], StartSize=[0.05, 0.1], StartColor="#fff59d", RateOverTime=12,
        GravityModifier=-0.04, ShapeRadius=0.12, MaxParticles=30,
        SizeOverLifetime=[[0, 0.3], [0.3, 1], [1, 0]],
        ColorOverLifetime=[[0, "#ffffff"], [0.5, "#ffd54f"], [1, "#ffb30000"]]))
    write_json(os.path.join(res, "Particles/Note/Note.json"), template(note))

    tip_tex = "Particles/HitBall_tip/Spark"
    write_json(os.path.join(res, tip_tex + ".json"), spark_texture())
    tip = obj("HitBall_tip", comps=particles(
        tip_tex, Looping=True, PlayOnAwake=False, Duration=0.5, StartLifetime=[0.35, 0.45],
        StartSpeed=[0, 0], StartSize=[0.35, 0.45], StartColor="#ffffff", RateOverTime=6,
        ShapeRadius=0.01, MaxParticles=8, SizeOverLifetime=[[0, 0.4], [1, 1.3]],
        ColorOverLifetime=[[0, "#ffffff00"], [0.3, "#fff9c4"], [1, "#ffeb3b00"]]))
    write_json(os.path.join(res, "Particles/HitBall_tip/HitBall_tip.json"), template(tip))

    hit_tex = "Particles/HitBall/Spark"
    write_json(os.path.join(res, hit_tex + ".json"), spark_texture())

    def burst(name, colours, count, speed, size, life=(0.3, 0.6)):
        kids = []
        for i, c in enumerate(colours):
            kids.append(obj("Burst%d" % i, comps=particles(
                hit_tex, Duration=0.6, StartLifetime=list(life), StartSpeed=list(speed),
                StartSize=list(size), StartColor=c, Bursts=[[0, count]], ShapeRadius=0.05,
                GravityModifier=0.15, MaxParticles=count,
                SizeOverLifetime=[[0, 1], [1, 0]],
                ColorOverLifetime=[[0, "#ffffff"], [0.3, c], [1, c + "00"]])))
        write_json(os.path.join(res, "Particles/HitBall/%s.json" % name),
                   template(obj(name, children=kids)))

    burst("HitBall", ["#ffffff", "#fff176"], 14, (0.8, 1.6), (0.05, 0.1))
    burst("HitBallGreat", ["#81d4fa", "#ffffff", "#4fc3f7"], 16, (1.0, 2.0), (0.06, 0.12))
    burst("HitBallPerfect", ["#ffd54f", "#ffffff", "#ff8a65", "#fff176"], 18, (1.2, 2.4),
          (0.07, 0.14), (0.4, 0.8))
    burst("HitBallEnd", ["#ff8a65", "#ffd54f", "#81c784", "#64b5f6", "#f06292"], 24, (1.2, 2.8),
          (0.08, 0.16), (0.6, 1.1))


def write(res, scenes):
    write_json(os.path.join(res, BAR_ATLAS + ".json"), atlas())
    write_json(os.path.join(res, "UI/Game/Prefabs/P006ProgressBar.json"), progress_bar())
    effects(res)
    write_json(os.path.join(scenes, "P006.json"), page_scene())
