"""The feeding page "P003": a warm kitchen floor with bowls, the food picker, five foods and
the meal effects."""
import os

from scene_kit import (box, comp, label, obj, particles, shape, sprite, spark_texture, sun,
                       template, ui, ui_root, main_camera, scene, write_json)

GAME_ATLAS = "UI/Game/Atlas/Game"
FEED_ATLAS = "UI/Game/Atlas/P003"

# food number: (emoji for the picker, name)
FOODS = {1: "🦴", 2: "🍗", 3: "🌭", 4: "🍩", 5: "🍰"}


def atlas():
    from scene_kit import circle_sprite, panel_sprite
    sprites = [
        panel_sprite("drawer", 96, 96, 36, "#fff3e0", "#ffcc80", 5, "#ffffff"),
        circle_sprite("swap", 96, "#ff8a65", "#f4511e", 5, glyph="▲", glyph_size=44),
        circle_sprite("slot", 128, "#ffffff", "#ffe0b2", 5, "#ffb74d"),
    ]
    for n, e in FOODS.items():
        sprites.append(circle_sprite("food%d" % n, 128, "#ffffff00", outline=0, emoji=e,
                                     glyph_size=92))
    return {"padding": 2, "sprites": sprites}


def game_box():
    """The drawer at the bottom-left: swap button, background strip, scrolling foods."""
    items = []
    for n in FOODS:
        x = 230 + (n - 1) * 175
        items.append(ui("Food00%d" % n, (x, 0, 0),
                        [sprite(FEED_ATLAS, "slot", 150, 150, 12), box(150, 150)],
                        [ui("Icon", (0, 10, 0), [sprite(FEED_ATLAS, "food%d" % n, 112, 112, 13)]),
                         ui("Gem", (-28, -58, 0), [sprite(GAME_ATLAS, "gem", 34, 34, 14)]),
                         ui("Num", (14, -58, 0), [label("X  0", 26, 15, "#6d4c41",
                                                        Effect="Outline",
                                                        EffectColor="#ffffff")])]))
    scroll = ui("ScrollView", (0, 120, 0),
                [comp("UIPanel", Depth=-1, Clipping="SoftClip", BaseClipRegion=[780, 0, 1280, 274],
                      ClipSoftness=[8, 8]),
                 comp("UIScrollView", Movement="Horizontal", DragEffect="MomentumAndSpring")],
                items)
    # Panels below the page's own, so hints and popups draw over the drawer.
    return template(ui("P003GameBox", comps=[comp("UIPanel", Depth=-2)], children=[
        ui("Background", children=[
            ui("Strip", (560, 120, 0), [sprite(FEED_ATLAS, "drawer", 900, 210, 4, Type="Sliced")]),
            scroll]),
        ui("SwapButton", (-52, 52, -200),
           [sprite(FEED_ATLAS, "swap", 92, 92, 20), box(92, 92), comp("UIButton")]),
    ]))


def food(n):
    """Five snacks from soft primitives, about a puppy's head in size."""
    if n == 1:  # bone
        parts = [shape("Shaft", "Capsule", "#fff8e1", (0, 0, 0), (0.05, 0.09, 0.05), (0, 0, 90))]
        for x in (-0.1, 0.1):
            for z in (-0.03, 0.03):
                parts.append(shape("Knob", "Sphere", "#fff3d6", (x, 0, z), (0.07, 0.07, 0.07)))
    elif n == 2:  # drumstick
        parts = [shape("Meat", "Sphere", "#c8733a", (0, 0.05, 0), (0.16, 0.13, 0.13)),
                 shape("Bone", "Cylinder", "#fff8e1", (0, -0.07, 0), (0.035, 0.06, 0.035)),
                 shape("Knob", "Sphere", "#fffdf5", (0, -0.14, 0), (0.06, 0.05, 0.06))]
    elif n == 3:  # sausage in a bun
        parts = [shape("Bun", "Capsule", "#f3b562", (0, 0, 0), (0.09, 0.11, 0.08), (0, 0, 90)),
                 shape("Sausage", "Capsule", "#d84315", (0, 0.035, 0), (0.05, 0.13, 0.05),
                       (0, 0, 90)),
                 shape("Mustard", "Capsule", "#ffd54f", (0, 0.06, 0), (0.012, 0.09, 0.012),
                       (0, 0, 90))]
    elif n == 4:  # doughnut
        parts = [shape("Dough", "Torus", "#e0a96d", (0, 0, 0), (0.32, 0.4, 0.32)),
                 shape("Icing", "Torus", "#f48fb1", (0, 0.018, 0), (0.31, 0.25, 0.31))]
        for i, (x, z, c) in enumerate([(0.07, 0.02, "#81d4fa"), (-0.05, 0.06, "#fff176"),
                                       (-0.03, -0.08, "#a5d6a7"), (0.06, -0.05, "#ffffff")]):
            parts.append(shape("Sprinkle%d" % i, "Capsule", c, (x, 0.05, z),
                               (0.012, 0.012, 0.012)))
    else:  # cake with a cherry
        parts = [shape("Sponge", "Cylinder", "#ffe0b2", (0, 0.04, 0), (0.2, 0.04, 0.2)),
                 shape("Cream", "Cylinder", "#ffffff", (0, 0.09, 0), (0.21, 0.015, 0.21)),
                 shape("Cherry", "Sphere", "#e53935", (0, 0.13, 0), (0.05, 0.05, 0.05))]
    return template(obj("Food_00%d" % n, children=[obj("Model", (0, 0.08, 0), children=parts)]))


def effects(res):
    spark = "Particles/FoodHint/Spark"
    write_json(os.path.join(res, spark + ".json"), spark_texture())
    hint = obj("FoodHint", comps=particles(
        spark, Looping=True, Duration=1.0, StartLifetime=[0.6, 1.0], StartSpeed=[0.15, 0.3],
        StartSize=[0.04, 0.08], StartColor="#fff59d", GravityModifier=-0.05, RateOverTime=14,
        ShapeRadius=0.18, MaxParticles=40, SizeOverLifetime=[[0, 0.2], [0.3, 1], [1, 0]],
        ColorOverLifetime=[[0, "#fffde7"], [0.5, "#ffd54f"], [1, "#ffb30000"]]))
    write_json(os.path.join(res, "Particles/FoodHint/FoodHint.json"), template(hint))
    step_tex = "Particles/Step/Spark"
    write_json(os.path.join(res, step_tex + ".json"), spark_texture())
    step = obj("Step", comps=particles(
        step_tex, Duration=0.8, StartLifetime=[0.5, 0.9], StartSpeed=[0.5, 1.0],
        StartSize=[0.05, 0.1], StartColor="#ff8a80", GravityModifier=-0.1,
        Bursts=[[0, 20], [0.2, 10]], ShapeRadius=0.12,
        SizeOverLifetime=[[0, 0.4], [0.2, 1], [1, 0]],
        ColorOverLifetime=[[0, "#ffffff"], [0.4, "#ff80ab"], [1, "#ff408100"]]))
    write_json(os.path.join(res, "Particles/Step/Step.json"), template(step))
    # The finish cheer lives under "UI Root": its units are screen pixels.
    fin_tex = "Particles/TrainFinish/Spark"
    write_json(os.path.join(res, fin_tex + ".json"), spark_texture())
    colours = ["#ff8a65", "#ffd54f", "#81c784", "#64b5f6", "#f06292"]
    bursts = []
    for i, c in enumerate(colours):
        bursts.append(ui("Burst%d" % i, (-400 + i * 200, -60 + (i % 2) * 120, 0),
                         comps=particles(fin_tex, Duration=1.5, StartLifetime=[0.8, 1.4],
                                         StartSpeed=[250, 520], StartSize=[18, 36],
                                         StartColor=c, GravityModifier=-40,
                                         Bursts=[[0, 40], [0.3, 20]], ShapeRadius=20,
                                         SimulationSpace="Local", MaxParticles=80,
                                         SizeOverLifetime=[[0, 0.5], [0.2, 1], [1, 0.2]],
                                         ColorOverLifetime=[[0, "#ffffff"], [0.3, c],
                                                            [1, c + "00"]])))
    write_json(os.path.join(res, "Particles/TrainFinish/TrainFinish.json"),
               template(ui("TrainFinish", children=bursts)))


def kitchen():
    """Floor tiles, a back wall with a window, cupboards, a rug and bowls."""
    tiles = []
    for ix in range(-4, 5):
        for iz in range(-4, 6):
            c = "#ffe9c7" if (ix + iz) % 2 == 0 else "#ffd7a8"
            tiles.append(shape("Tile", "Box", c, (ix * 0.6, -0.02, iz * 0.6), (0.6, 0.04, 0.6)))
    wall = [shape("Wall", "Box", "#fff3b0", (0, 1.2, 3.0), (6, 2.6, 0.1)),
            shape("Skirting", "Box", "#ffb26b", (0, 0.08, 2.93), (6, 0.16, 0.06)),
            shape("WindowFrame", "Box", "#ffffff", (0.9, 0.95, 2.93), (0.9, 0.6, 0.04)),
            shape("WindowSky", "Box", "#9ad7ff", (0.9, 0.95, 2.9), (0.78, 0.48, 0.02)),
            shape("Cloud", "Sphere", "#ffffff", (0.75, 1.0, 2.88), (0.22, 0.1, 0.02)),
            shape("Cloud2", "Sphere", "#ffffff", (0.88, 1.04, 2.88), (0.16, 0.12, 0.02)),
            shape("CurtainL", "Capsule", "#ff8a80", (0.42, 0.98, 2.86), (0.14, 0.34, 0.05)),
            shape("CurtainR", "Capsule", "#ff8a80", (1.38, 0.98, 2.86), (0.14, 0.34, 0.05))]
    cupboard = [shape("Cupboard", "Box", "#ffab91", (-1.5, 0.45, 2.6), (1.6, 0.9, 0.6)),
                shape("Top", "Box", "#fff8e1", (-1.5, 0.92, 2.6), (1.7, 0.06, 0.66)),
                shape("DoorL", "Box", "#ffccbc", (-1.9, 0.45, 2.29), (0.7, 0.7, 0.02)),
                shape("DoorR", "Box", "#ffccbc", (-1.1, 0.45, 2.29), (0.7, 0.7, 0.02)),
                shape("KnobL", "Sphere", "#fff176", (-1.62, 0.5, 2.27), (0.06, 0.06, 0.04)),
                shape("KnobR", "Sphere", "#fff176", (-1.38, 0.5, 2.27), (0.06, 0.06, 0.04)),
                shape("Jar", "Cylinder", "#b3e5fc", (-1.2, 1.05, 2.6), (0.2, 0.1, 0.2)),
                shape("JarLid", "Sphere", "#ff8a65", (-1.2, 1.16, 2.6), (0.21, 0.06, 0.21)),
                shape("Pot", "Cylinder", "#ce93d8", (-1.9, 1.05, 2.6), (0.22, 0.1, 0.22))]
    plant = [shape("PlantPot", "Cylinder", "#ff7043", (2.0, 0.14, 1.9), (0.3, 0.14, 0.3)),
             shape("PotRim", "Torus", "#ff8a65", (2.0, 0.28, 1.9), (0.44, 0.3, 0.44)),
             shape("Leaves", "Sphere", "#66bb6a", (2.0, 0.5, 1.9), (0.42, 0.4, 0.42)),
             shape("Leaves2", "Sphere", "#81c784", (1.9, 0.62, 1.82), (0.24, 0.24, 0.24))]
    rug = [shape("Rug", "Cylinder", "#80cbc4", (0, 0.005, 0), (1.5, 0.005, 1.1)),
           shape("RugIn", "Cylinder", "#b2dfdb", (0, 0.008, 0), (1.2, 0.005, 0.85))]
    bowls = []
    for name, x, z, c, fill in [("WaterBowl", -0.95, 0.4, "#4fc3f7", "#b3e5fc"),
                                ("FoodBowl", 0.95, 0.5, "#ffb74d", "#a1887f")]:
        bowls += [shape(name, "Cylinder", c, (x, 0.06, z), (0.32, 0.06, 0.32)),
                  shape(name + "Rim", "Torus", c, (x, 0.12, z), (0.46, 0.25, 0.46)),
                  shape(name + "In", "Cylinder", fill, (x, 0.11, z), (0.26, 0.01, 0.26))]
    dish = [shape("Dish", "Cylinder", "#ffffff", (0, 0.02, -0.9), (0.45, 0.02, 0.45)),
            shape("DishRim", "Torus", "#ff8a80", (0, 0.04, -0.9), (0.62, 0.18, 0.62))]
    return obj("Kitchen", children=tiles + wall + cupboard + plant + rug + bowls + dish)


def trigger(name, pos, size):
    return obj(name, pos, comps=[comp("BoxCollider", Size=list(size), IsTrigger=True)])


def page_scene():
    art = obj("Art", children=[
        main_camera((0, 0.688, -2.38), (12, 0, 0), "#ffe8cc", fov=45),
        sun((45, -25, 0), 1.05),
        kitchen(),
        obj("AnimalPos", (0, 0, 0), (0, 180, 0)),
        obj("CamFollowTarget", (0, 0.4, 0)),
        obj("FoodStartPos", (-0.9, 0.45, -1.5)),
        obj("FoodEndPos", (0, 0.04, -0.9)),
        trigger("CamTriggerFront", (0, 0.25, -0.45), (1.6, 0.5, 0.1)),
        trigger("CamTriggerLeft", (-1.3, 0.25, 0), (0.1, 0.5, 2.0)),
        trigger("CamTriggerRight", (1.3, 0.25, 0), (0.1, 0.5, 2.0)),
    ])
    slider = ui("Slider", (0, 300, 0), active=False,
                comps=[comp("UISlider", Foreground="UI Root/Slider/Fill")],
                children=[ui("Fill", comps=[sprite(GAME_ATLAS, "pill", 300, 24, 3,
                                                   Type="Sliced")])])
    root = ui_root({"": [slider]})
    page = obj("P003", comps=[comp("P003Scene", Art="Art", UIRoot="UI Root")])
    return scene(root, art, page)


def write(res, scenes):
    write_json(os.path.join(res, FEED_ATLAS + ".json"), atlas())
    write_json(os.path.join(res, "UI/Game/Prefabs/P003GameBox.json"), game_box())
    for n in FOODS:
        write_json(os.path.join(res, "Entities/Props/Prefab/Food_00%d.json" % n), food(n))
    effects(res)
    write_json(os.path.join(scenes, "P003.json"), page_scene())
