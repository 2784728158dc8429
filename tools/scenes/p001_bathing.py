"""The bathing page "P001": a sunny bathroom with a round tub, the bath brush, the shower head
with its water jet, and the soap bubbles the brush leaves on the puppy."""
import math
import os

from scene_kit import (comp, main_camera, obj, particles, scene, shape, spark_texture, sun,
                       template, ui_root, write_json)

# The puppy stands in the tub facing the camera; the camera looks along +z.
PUPPY = (-0.67, 0.38, 14.1)
JET_Z = 13.708
GLASS = "Legacy Shaders/Transparent/Diffuse"


def bubble(n):
    """A soap bubble or two, soft white with a pastel sheen: one or two balls, so that 160
    of them stay cheap to draw."""
    layouts = {
        1: [((0, 0, 0), 0.05, "#ffffff")],
        2: [((-0.016, 0, 0), 0.044, "#f3fbff"), ((0.024, 0.012, -0.004), 0.028, "#fce4ec")],
        3: [((0, 0.006, 0), 0.04, "#f8f4ff"), ((0.024, -0.014, -0.004), 0.024, "#e1f5fe")],
    }
    parts = [shape("Ball%d" % i, "Sphere", c, p, (sz, sz, sz))
             for i, (p, sz, c) in enumerate(layouts[n])]
    return template(obj("PR_BubbleS_0%d" % n, children=parts))


def brush():
    """A chunky wooden brush with a sky-blue head and soft white bristles towards the puppy;
    its pivot sits at the bristles' face."""
    parts = [
        shape("Head", "Capsule", "#4fc3f7", (0, 0, -0.05), (0.11, 0.07, 0.05), (0, 0, 90)),
        shape("HeadTop", "Sphere", "#81d4fa", (0, 0.0, -0.075), (0.2, 0.09, 0.03)),
        shape("Handle", "Capsule", "#ffb74d", (0.15, -0.1, -0.06), (0.04, 0.1, 0.04), (0, 0, 55)),
        shape("Knob", "Sphere", "#ff8a65", (0.24, -0.165, -0.06), (0.06, 0.06, 0.06)),
    ]
    for i, x in enumerate([-0.06, -0.02, 0.02, 0.06]):
        for j, y in enumerate([-0.02, 0.02]):
            parts.append(shape("Bristle%d%d" % (i, j), "Capsule", "#fffde7", (x, y, -0.012),
                               (0.028, 0.014, 0.028), (90, 0, 0)))
    return obj("PR_BathBrush", (0.6, 1.6, 13.4),
               comps=[comp("BoxCollider", Center=[0.04, -0.03, -0.04], Size=[0.36, 0.24, 0.12])],
               children=[obj("Model", children=parts)])


def jet_rose():
    """A round shower head on a bent pipe, its face tipped towards the puppy, and the jet
    of water that leaves it."""
    face = [
        shape("Disc", "Cylinder", "#4dd0e1", (0, 0, 0), (0.13, 0.018, 0.13)),
        shape("Rim", "Torus", "#ffffff", (0, -0.008, 0), (0.145, 0.16, 0.145)),
        shape("Face", "Cylinder", "#e0f7fa", (0, -0.02, 0), (0.1, 0.003, 0.1)),
    ]
    for i, (x, z) in enumerate([(0, 0), (0.025, 0), (-0.025, 0), (0, 0.025), (0, -0.025),
                                (0.018, 0.018), (-0.018, -0.018), (0.018, -0.018), (-0.018, 0.018)]):
        face.append(shape("Hole%d" % i, "Sphere", "#0097a7", (x, -0.022, z), (0.009, 0.004, 0.009)))
    water = obj("Water_01", (0, -0.04, 0.01), (80, 0, 0), comps=particles(
        "Particles/Water_01/Drop", additive=False, Looping=True, PlayOnAwake=False, Duration=1.0,
        StartLifetime=[0.45, 0.6], StartSpeed=[2.2, 2.6], StartSize=[0.02, 0.035],
        StartColor="#81d4fa", GravityModifier=0.35, RateOverTime=140, MaxParticles=160,
        Shape="Cone", ShapeAngle=9, ShapeRadius=0.05, Collision=True, Bounce=0.1, Dampen=0.7,
        LifetimeLoss=0.6, SizeOverLifetime=[[0, 0.7], [1, 1.2]],
        ColorOverLifetime=[[0, "#ffffff"], [0.7, "#b3e5fc"], [1, "#b3e5fc00"]]))
    model = obj("Model", rot=(-35, 0, 0), children=[
        obj("Face", children=face),
        shape("Neck", "Sphere", "#ffffff", (0, 0.03, 0), (0.06, 0.06, 0.06)),
        # Seen from below the hose would sit in shade: it keeps its own colour.
        shape("Pipe", "Capsule", "#e0f7fa", (0, 0.15, -0.03), (0.035, 0.1, 0.035), (-15, 0, 0),
              shader="Unlit/Color"),
        shape("Grip", "Capsule", "#ffab91", (0, 0.27, -0.06), (0.05, 0.07, 0.05), (-15, 0, 0),
              shader="Unlit/Color"),
        water,
    ])
    return obj("PR_JetRose", (-0.67, 2.3, JET_Z),
               comps=[comp("BoxCollider", Center=[0, 0.02, 0], Size=[0.2, 0.16, 0.16])],
               children=[model])


def tub():
    """A round pink tub on golden feet, full of foamy water, with a rubber duck."""
    x, _, z = PUPPY
    cz = z + 0.12
    parts = [
        shape("Belly", "Sphere", "#ffffff", (x, 0.2, cz), (1.46, 0.4, 0.92)),
        shape("Wall", "Cylinder", "#ffffff", (x, 0.3, cz), (1.46, 0.12, 0.92)),
        shape("Band", "Cylinder", "#f48fb1", (x, 0.26, cz), (1.475, 0.03, 0.935)),
        shape("Water", "Cylinder", "#81d4fa", (x, 0.425, cz), (1.36, 0.004, 0.84)),
    ]
    # A soft beaded rim: round beads close together along the tub's edge. Beads and foam
    # balls sit together under "Beads", which the page draws with coarser spheres.
    beads = []
    count = 28
    for i in range(count):
        a = 2 * math.pi * i / count
        beads.append(shape("Rim%d" % i, "Sphere", "#fff8fb" if i % 2 else "#fce4ec",
                           (x + 0.72 * math.cos(a), 0.43, cz + 0.455 * math.sin(a)),
                           (0.15, 0.11, 0.15)))
    for i, (dx, dz) in enumerate([(-0.55, -0.3), (0.55, -0.3), (-0.55, 0.4), (0.55, 0.4)]):
        parts.append(shape("Foot%d" % i, "Sphere", "#ffd54f", (x + dx, 0.04, z + 0.12 + dz),
                           (0.14, 0.12, 0.14)))
    foam = [(-0.5, -0.25, 0.16), (-0.34, -0.34, 0.12), (0.42, -0.28, 0.15), (0.55, -0.12, 0.11),
            (-0.58, 0.05, 0.12), (0.25, -0.37, 0.1), (-0.15, -0.4, 0.09), (0.6, 0.2, 0.13),
            (-0.45, 0.3, 0.12), (0.1, 0.38, 0.1)]
    for i, (dx, dz, s) in enumerate(foam):
        beads.append(shape("Foam%d" % i, "Sphere", "#ffffff", (x + dx, 0.45, z + 0.12 + dz),
                           (s, s * 0.7, s)))
    duck = obj("Duck", (x - 0.42, 0.44, z - 0.1), (0, 30, 0), children=[
        shape("Body", "Sphere", "#ffeb3b", (0, 0.04, 0), (0.16, 0.11, 0.2)),
        shape("Head", "Sphere", "#ffeb3b", (0, 0.12, -0.06), (0.1, 0.1, 0.1)),
        shape("Beak", "Sphere", "#ff9800", (0, 0.11, -0.115), (0.06, 0.025, 0.05)),
        shape("EyeL", "Sphere", "#5d4037", (0.03, 0.14, -0.1), (0.018, 0.018, 0.01)),
        shape("EyeR", "Sphere", "#5d4037", (-0.03, 0.14, -0.1), (0.018, 0.018, 0.01)),
        shape("Tail", "Sphere", "#fdd835", (0, 0.08, 0.1), (0.06, 0.05, 0.05))])
    return obj("Tub", children=parts + [obj("Beads", children=beads), duck])


def bathroom():
    """Tiles, a window with the sky, a shelf with bottles, a towel, a mat and a plant."""
    # Light tiles on a darker tiled wall: one box for the wall, one for every other tile.
    parts = [shape("Wall", "Box", "#b3e5fc", (-0.67, 1.26, 15.32), (5.2, 2.6, 0.02))]
    for ix in range(-6, 6):
        for iy in range(0, 6):
            if (ix + iy) % 2:
                parts.append(shape("Tile", "Box", "#e1f5fe",
                                   (-0.67 + ix * 0.42 + 0.21, 0.21 + iy * 0.42, 15.3),
                                   (0.4, 0.4, 0.02)))
    parts.append(shape("Border", "Box", "#f8bbd0", (-0.67, 1.05, 15.26), (5.2, 0.08, 0.04)))
    parts.append(shape("Floor", "Box", "#ffe0b2", (-0.67, -0.03, 13.8), (6, 0.04, 3)))
    for ix in range(-6, 6):
        for iz in range(0, 6):
            if (ix + iz) % 2:
                parts.append(shape("FloorTile", "Box", "#ffccbc",
                                   (-0.67 + ix * 0.5 + 0.25, -0.01, 12.55 + iz * 0.5),
                                   (0.5, 0.02, 0.5)))
    parts += [
        shape("WindowFrame", "Box", "#ffffff", (-0.67, 1.5, 15.25), (0.66, 0.48, 0.05)),
        shape("WindowSky", "Box", "#90caf9", (-0.67, 1.5, 15.22), (0.56, 0.38, 0.02)),
        shape("Sun", "Sphere", "#fff176", (-0.53, 1.58, 15.2), (0.12, 0.12, 0.02)),
        shape("Cloud", "Sphere", "#ffffff", (-0.79, 1.45, 15.2), (0.18, 0.08, 0.02)),
        shape("Cloud2", "Sphere", "#ffffff", (-0.71, 1.48, 15.19), (0.12, 0.08, 0.02)),
        shape("Shelf", "Box", "#ffffff", (-1.95, 1.25, 15.15), (0.7, 0.04, 0.22)),
        shape("Bottle1", "Capsule", "#ce93d8", (-2.15, 1.37, 15.15), (0.09, 0.08, 0.09)),
        shape("Cap1", "Sphere", "#ffffff", (-2.15, 1.47, 15.15), (0.05, 0.04, 0.05)),
        shape("Bottle2", "Capsule", "#a5d6a7", (-1.95, 1.36, 15.15), (0.08, 0.07, 0.08)),
        shape("Cap2", "Sphere", "#ffab91", (-1.95, 1.45, 15.15), (0.045, 0.04, 0.045)),
        shape("Soap", "Sphere", "#f48fb1", (-1.72, 1.3, 15.15), (0.14, 0.06, 0.09)),
        shape("TowelBar", "Capsule", "#ffd54f", (0.55, 0.95, 15.18), (0.03, 0.32, 0.03), (0, 0, 90)),
        shape("Towel", "Box", "#ff8a80", (0.55, 0.76, 15.17), (0.5, 0.38, 0.04)),
        shape("TowelStripe", "Box", "#ffffff", (0.55, 0.66, 15.145), (0.5, 0.05, 0.01)),
        shape("Mat", "Cylinder", "#a5d6a7", (-0.67, 0.005, 13.25), (1.3, 0.006, 0.55)),
        shape("MatIn", "Cylinder", "#c8e6c9", (-0.67, 0.01, 13.25), (1.05, 0.006, 0.4)),
        shape("PlantPot", "Cylinder", "#ff7043", (-2.2, 0.16, 14.6), (0.3, 0.16, 0.3)),
        shape("PotRim", "Torus", "#ff8a65", (-2.2, 0.32, 14.6), (0.42, 0.3, 0.42)),
        shape("Leaves", "Sphere", "#66bb6a", (-2.2, 0.58, 14.6), (0.42, 0.46, 0.42)),
        shape("Leaves2", "Sphere", "#81c784", (-2.1, 0.74, 14.52), (0.24, 0.24, 0.24)),
    ]
    return obj("Bathroom", children=parts)


def effects(res):
    write_json(os.path.join(res, "Particles/Water_01/Drop.json"), spark_texture())


def page_scene():
    x, y, z = PUPPY
    art = obj("Art", children=[
        main_camera((x, 1.55, 11.6), (17, 0, 0), "#fff3e0", fov=45),
        sun((40, -20, 0), 1.05),
        bathroom(),
        tub(),
        obj("AnimalPos", PUPPY, (0, 180, 0), (1.3, 1.3, 1.3)),
        obj("CamEndPos", (x, 0.98, 12.6), (6, 0, 0)),
        obj("ItemInPos", (x + 0.42, 0.66, 13.8)),
        # The brush slides over this sheet behind the puppy; particles pass through it.
        obj("DragObjectCollider", (x, 0.8, 14.7),
            comps=[comp("BoxCollider", Size=[6, 4, 0.02], IsTrigger=True)]),
        brush(),
        jet_rose(),
    ])
    root = ui_root({})
    page = obj("P001", comps=[comp("P001Scene", Art="Art", UIRoot="UI Root")])
    return scene(root, art, page)


def write(res, scenes):
    for n in (1, 2, 3):
        write_json(os.path.join(res, "Entities/Items/Prefab/PR_BubbleS_0%d.json" % n), bubble(n))
    effects(res)
    write_json(os.path.join(scenes, "P001.json"), page_scene())
