"""Writes the yard's buildings: one template per building-table row (fences, houses, toys,
furniture, plants) under Entities/Build/Prefab wrapping its glTF model with the shared
clips, the cell marker and navigation strip under Entities/Items/Prefab, the shop's icon
atlas, and the editor's templates (back button, operate box, pick-up arrows, shop).

The models themselves, and the icons of them the atlas draws, are made in Blender from the
part layout below (--layout writes it); tools/art/make_buildings.sh runs both."""
import argparse
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_kit import comp, obj, write_json, template, ui, label, click  # noqa: E402

LIT = "Mobile/Diffuse"
CELL = 0.5
PREFAB = "Entities/Build/Prefab/"
MODELS = "Entities/Build/Models/"
CLIPS = "Entities/Build/Clips/"
ICONS = "UI/Game/Atlas/Building"
PREFABS = "UI/Game/Prefabs/"
GAME_ATLAS = "UI/Game/Atlas/GameAtlas"

# Rows of the building table: key, tab, X, Z, can copy, model, price (kept in step with
# game_model/tables/BuildingTemplate.cpp; the tests check every row has its template).
ROWS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "game_model",
                         "tables", "BuildingTemplate.cpp")

WARM = ["#ff9f6b", "#ffd86b", "#ff8fa3", "#7fd6ff", "#8fe388", "#c8a6ff", "#ffb36b", "#ff9ad5",
        "#7fe6e0"]
WOOD, BAMBOO, RATTAN = "#d9a066", "#c9d16b", "#e0b27a"
LEAF, LEAF2, TRUNK = "#5fbf4a", "#7fd35a", "#b07a4a"


def rows():
    text = open(ROWS_FILE, encoding="utf-8").read()
    out = []
    for m in re.finditer(r'add\("(\d+)", (\d), (\d+), (\d+), (true|false), (true|false), '
                         r'"([A-Za-z0-9_]+)", (\d+)(?:, "([A-Za-z0-9_]+)")?\);', text):
        key, tab, x, z, copy, _nav, model, price, icon = m.groups()
        out.append((key, int(tab), int(x), int(z), copy == "true", model, int(price),
                    icon or model))
    return out


def r4(v):
    return [round(float(a), 4) for a in v]


def part(name, prim, colour, pos, scale, rot=(0, 0, 0)):
    return obj(name, pos, rot, scale, comps=[comp("MeshFilter", Mesh="Primitive/" + prim),
                                             comp("MeshRenderer", Shader=LIT, Color=colour)])


def variant(model):
    m = re.search(r"(\d+)$", model)
    return int(m.group(1)) if m else 0


def tint(model, offset=0):
    return WARM[(variant(model) + offset + len(model)) % len(WARM)]


# ---------------------------------------------------------------- model makers
# Each takes the footprint (w along x, d along z, metres) and returns parts centred on the
# origin, standing on y = 0.

def fence(model, w, d):
    n = max(2, int(round(d / 0.25)) + 1)
    parts = []
    for i in range(n):
        z = -d / 2 + 0.08 + (d - 0.16) * i / (n - 1)
        parts.append(part("Post%d" % i, "Capsule", "#fff3e0", (0, 0.22, z), (0.09, 0.15, 0.09)))
        parts.append(part("Cap%d" % i, "Sphere", tint(model), (0, 0.4, z), (0.1, 0.1, 0.1)))
    for j, y in enumerate((0.14, 0.28)):
        parts.append(part("Rail%d" % j, "Capsule", "#f6d2a8", (0, y, 0), (0.05, d / 2, 0.05),
                          (90, 0, 0)))
    return parts


def chair(model, w, d, arms=False, stool=False):
    c = BAMBOO if "Bamboo" in model else RATTAN
    cushion = tint(model)
    parts = [part("Seat", "Sphere", c, (0, 0.2, 0), (w * 0.75, 0.12, d * 0.75)),
             part("Cushion", "Sphere", cushion, (0, 0.27, 0), (w * 0.62, 0.07, d * 0.62))]
    for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        parts.append(part("Leg%d" % i, "Capsule", c, (x * w * 0.27, 0.08, z * d * 0.27),
                          (0.05, 0.09, 0.05)))
    if not stool:
        parts.append(part("Back", "Capsule", c, (0, 0.4, d * 0.33), (w * 0.7, 0.18, 0.08),
                          (0, 0, 90)))
    if arms:
        for s in (-1, 1):
            parts.append(part("Arm%d" % (s + 1), "Capsule", c, (s * w * 0.36, 0.3, 0),
                              (0.07, d * 0.32, 0.07), (90, 0, 0)))
    return parts


def sofa(model, w, d, bed=False):
    c = BAMBOO if "Bamboo" in model else RATTAN
    parts = [part("Base", "Capsule", c, (0, 0.14, 0), (w * 0.8, d * 0.48, 0.22), (90, 0, 0))]
    for i in range(2):
        z = -d * 0.22 + i * d * 0.44
        parts.append(part("Cushion%d" % i, "Sphere", tint(model, i), (0, 0.26, z),
                          (w * 0.7, 0.1, d * 0.4)))
    if bed:
        parts.append(part("Pillow", "Sphere", "#ffffff", (0, 0.33, d * 0.36), (w * 0.5, 0.08, 0.16)))
    else:
        parts.append(part("Back", "Capsule", c, (w * 0.36, 0.36, 0), (0.1, d * 0.46, 0.2),
                          (90, 0, 0)))
    return parts


def table(model, w, d, low=False):
    c = BAMBOO if "Bamboo" in model else RATTAN
    h = 0.2 if low else 0.36
    return [part("Top", "Cylinder", c, (0, h, 0), (w * 0.85, 0.03, d * 0.85)),
            part("Cloth", "Cylinder", tint(model), (0, h + 0.02, 0), (w * 0.55, 0.012, d * 0.55)),
            part("Leg", "Capsule", c, (0, h / 2, 0), (0.08, h / 2, 0.08)),
            part("Foot", "Sphere", c, (0, 0.02, 0), (w * 0.4, 0.04, d * 0.4)),
            part("Fruit", "Sphere", "#ff5a5a", (0.05, h + 0.07, 0), (0.09, 0.09, 0.09))]


def shelf(model, w, d):
    c = BAMBOO if "Bamboo" in model else WOOD
    parts = []
    for i, y in enumerate((0.12, 0.34, 0.56)):
        parts.append(part("Board%d" % i, "Capsule", c, (0, y, 0), (w * 0.3, d * 0.46, 0.05),
                          (90, 0, 0)))
        for k in range(3):
            parts.append(part("Item%d%d" % (i, k), "Sphere", WARM[(i * 3 + k) % len(WARM)],
                              (0, y + 0.07, -d * 0.3 + k * d * 0.3), (0.1, 0.1, 0.1)))
    for s in (-1, 1):
        parts.append(part("Side%d" % (s + 1), "Capsule", c, (0, 0.34, s * d * 0.46),
                          (0.06, 0.34, 0.06)))
    return parts


def sink(model, w, d):
    return [part("Stand", "Capsule", BAMBOO, (0, 0.2, 0), (w * 0.6, 0.2, d * 0.7)),
            part("Bowl", "Sphere", "#ffffff", (0, 0.42, 0), (w * 0.55, 0.1, d * 0.5)),
            part("Water", "Cylinder", "#7fd6ff", (0, 0.47, 0), (w * 0.4, 0.01, d * 0.35)),
            part("Tap", "Capsule", "#d0d8e0", (0.16, 0.55, 0), (0.04, 0.08, 0.04))]


def umbrella(model, w, d, folded=False):
    top = tint(model)
    parts = [part("Pole", "Capsule", "#fff3e0", (0, 0.5, 0), (0.05, 0.5, 0.05)),
             part("Base", "Sphere", "#d9a066", (0, 0.03, 0), (0.22, 0.06, 0.22))]
    if folded:
        parts.append(part("Canopy", "Capsule", top, (0, 0.72, 0), (0.14, 0.3, 0.14)))
    else:
        parts += [part("Canopy", "Sphere", top, (0, 1.0, 0), (1.0, 0.28, 1.0)),
                  part("Stripe", "Sphere", "#ffffff", (0, 1.02, 0), (0.5, 0.2, 0.5)),
                  part("Knob", "Sphere", top, (0, 1.16, 0), (0.08, 0.08, 0.08))]
    return parts


def palm(model, w, d, round_top=False):
    parts = []
    for i in range(4):
        parts.append(part("Trunk%d" % i, "Capsule", TRUNK, (0.03 * i, 0.18 + i * 0.28, 0),
                          (0.12 - 0.01 * i, 0.16, 0.12 - 0.01 * i), (0, 0, -4 * i)))
    top = (0.12, 1.2, 0)
    if round_top:
        parts.append(part("Crown", "Sphere", LEAF, top, (0.8, 0.6, 0.8)))
    for k in range(6):
        a = k * 60
        parts.append(part("Leaf%d" % k, "Capsule", LEAF if k % 2 else LEAF2, top,
                          (0.12, 0.42, 0.05), (60, a, 0)))
    parts.append(part("Coconut", "Sphere", "#8a5a3a", (0.1, 1.12, -0.08), (0.1, 0.1, 0.1)))
    return parts


def potted(model, w, d, tree=False):
    pot = tint(model)
    parts = [part("Pot", "Cylinder", pot, (0, 0.12, 0), (0.28, 0.12, 0.28)),
             part("Rim", "Torus", pot, (0, 0.24, 0), (0.6, 0.3, 0.6)),
             part("Soil", "Cylinder", "#8a5a3a", (0, 0.235, 0), (0.24, 0.01, 0.24))]
    if tree:
        parts.append(part("Stem", "Capsule", TRUNK, (0, 0.45, 0), (0.05, 0.22, 0.05)))
        for k in range(5):
            parts.append(part("Leaf%d" % k, "Capsule", LEAF, (0, 0.68, 0), (0.08, 0.25, 0.04),
                              (55, k * 72, 0)))
    else:
        parts.append(part("Bush", "Sphere", LEAF2, (0, 0.36, 0), (0.34, 0.26, 0.34)))
        for k in range(5):
            parts.append(part("Bloom%d" % k, "Sphere", WARM[(variant(model) + k) % len(WARM)],
                              (0.12 * ((k % 3) - 1), 0.44 + 0.04 * (k % 2), 0.1 * ((k % 2) * 2 - 1)),
                              (0.09, 0.09, 0.09)))
    return parts


def fern(model, w, d, pointy=False):
    parts = [part("Heart", "Sphere", LEAF, (0, 0.1, 0), (0.22, 0.16, 0.22))]
    n = 7 if pointy else 6
    for k in range(n):
        parts.append(part("Frond%d" % k, "Capsule", LEAF2 if k % 2 else LEAF, (0, 0.2, 0),
                          (0.07, 0.3 if pointy else 0.24, 0.03),
                          (20 if pointy else 50, k * 360 / n + variant(model) * 11, 0)))
    return parts


def hut(model, w, d, high=False, restaurant=False):
    wall = tint(model)
    roof = "#e85c5c" if variant(model) % 2 else "#ff9f43"
    h = 0.9 if not restaurant else 1.2
    body_w, body_d = w * 0.8, d * 0.8
    y0 = 0.5 if high else 0
    parts = [part("Body", "Capsule", wall, (0, y0 + h / 2, 0), (body_w, h / 2, body_d)),
             part("Roof", "Cone", roof, (0, y0 + h + 0.35, 0), (w * 1.0, 0.7, d * 1.0)),
             part("RoofTop", "Sphere", roof, (0, y0 + h + 0.72, 0), (0.16, 0.16, 0.16)),
             part("Door", "Capsule", "#8a4b24", (0, y0 + 0.28, -body_d / 2), (0.3, 0.28, 0.06)),
             part("Window", "Sphere", "#bfe8ff", (body_w * 0.3, y0 + h * 0.62, -body_d / 2),
                  (0.22, 0.22, 0.05))]
    if high:
        for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
            parts.append(part("Stilt%d" % i, "Capsule", TRUNK, (x * w * 0.32, 0.25, z * d * 0.32),
                              (0.08, 0.26, 0.08)))
    if restaurant:
        for i in range(5):
            parts.append(part("Awning%d" % i, "Capsule", WARM[i % 2 * 2],
                              (-w * 0.32 + i * w * 0.16, 0.95, -body_d / 2 - 0.2),
                              (0.16, 0.06, 0.3), (90, 0, 0)))
        parts.append(part("Sign", "Sphere", "#ffd86b", (0, h + 0.1, -body_d / 2 - 0.05),
                          (0.7, 0.25, 0.08)))
    return parts


def hammock(model, w, d):
    return [part("PostA", "Capsule", TRUNK, (0, 0.35, -d * 0.44), (0.07, 0.35, 0.07)),
            part("PostB", "Capsule", TRUNK, (0, 0.35, d * 0.44), (0.07, 0.35, 0.07)),
            part("Net", "Sphere", tint(model), (0, 0.32, 0), (w * 0.6, 0.1, d * 0.8)),
            part("Pillow", "Sphere", "#ffffff", (0, 0.38, d * 0.25), (0.2, 0.07, 0.12))]


def ice_cream(model, w, d, cart=False):
    body = "#ffffff" if not cart else "#ff9ad5"
    parts = [part("Box", "Capsule", body, (0, 0.3, 0), (w * 0.7, d * 0.4, 0.3), (90, 0, 0)),
             part("Stripe", "Capsule", "#7fd6ff", (0, 0.3, 0), (w * 0.72, d * 0.3, 0.1), (90, 0, 0)),
             part("Cone", "Cone", "#e0b27a", (0, 0.62, 0), (0.14, -0.2, 0.14)),
             part("Scoop", "Sphere", "#ff8fa3", (0, 0.76, 0), (0.18, 0.16, 0.18)),
             part("Cherry", "Sphere", "#e85c5c", (0, 0.86, 0), (0.06, 0.06, 0.06))]
    if cart:
        for s in (-1, 1):
            parts.append(part("Wheel%d" % (s + 1), "Torus", "#f6a04d", (w * 0.36, 0.1, s * d * 0.3),
                              (0.4, 0.4, 0.4), (0, 0, 90)))
        parts.append(part("Parasol", "Sphere", "#ffd86b", (0, 1.05, 0), (0.7, 0.2, 0.7)))
        parts.append(part("Pole", "Capsule", "#fff3e0", (0, 0.75, 0.1), (0.06, 0.3, 0.06)))
    return parts


def torch(model, w, d):
    return [part("Stick", "Capsule", BAMBOO, (0, 0.4, 0), (0.07, 0.4, 0.07)),
            part("Bowl", "Sphere", TRUNK, (0, 0.82, 0), (0.16, 0.1, 0.16)),
            part("Flame", "Sphere", "#ffb347", (0, 0.95, 0), (0.13, 0.2, 0.13)),
            part("Core", "Sphere", "#fff2a8", (0, 0.93, 0), (0.07, 0.11, 0.07))]


def trash(model, w, d):
    return [part("Bin", "Cylinder", "#8fe388", (0, 0.2, 0), (0.32, 0.2, 0.32)),
            part("Lid", "Sphere", "#44b54a", (0, 0.41, 0), (0.36, 0.08, 0.36)),
            part("Handle", "Torus", "#44b54a", (0, 0.46, 0), (0.2, 0.2, 0.2), (90, 0, 0))]


def ring(model, w, d, stand=False):
    c = tint(model)
    if stand:
        return [part("Pole", "Capsule", "#fff3e0", (0, 0.4, 0), (0.06, 0.4, 0.06)),
                part("Foot", "Sphere", WOOD, (0, 0.03, 0), (0.3, 0.06, 0.3)),
                part("RingA", "Torus", "#ff5a5a", (0, 0.55, -0.08), (0.5, 0.5, 0.5), (90, 0, 0)),
                part("RingB", "Torus", "#ffd86b", (0, 0.4, 0.08), (0.5, 0.5, 0.5), (90, 0, 0))]
    return [part("Ring", "Torus", c, (0, 0.08, 0), (0.8, 0.8, 0.8)),
            part("Band", "Torus", "#ffffff", (0, 0.085, 0), (0.82, 0.3, 0.82), (0, 45, 0))]


def sand_castle(model, w, d):
    sand = "#f4d9a6"
    parts = [part("Keep", "Cylinder", sand, (0, 0.16, 0), (0.34, 0.16, 0.34)),
             part("KeepTop", "Cone", "#f0c27a", (0, 0.4, 0), (0.3, 0.16, 0.3)),
             part("Flag", "Sphere", "#ff5a5a", (0.04, 0.56, 0), (0.08, 0.05, 0.02))]
    for i, z in enumerate((-d * 0.3, d * 0.3) if d > 0.6 else (-0.14, 0.14)):
        parts.append(part("Tower%d" % i, "Cylinder", sand, (0.14, 0.1, z), (0.14, 0.1, 0.14)))
        parts.append(part("Roof%d" % i, "Cone", "#f0c27a", (0.14, 0.24, z), (0.14, 0.08, 0.14)))
    return parts


def towel(model, w, d, bed=False):
    c = tint(model)
    if bed:
        return [part("Bed", "Capsule", c, (0, 0.08, 0), (w * 0.8, d * 0.45, 0.16), (90, 0, 0)),
                part("Pillow", "Capsule", "#ffffff", (0, 0.16, d * 0.33), (w * 0.7, 0.07, 0.12),
                     (0, 0, 90))]
    return [part("Towel", "Capsule", c, (0, 0.012, 0), (w * 0.8, d * 0.46, 0.02), (90, 0, 0)),
            part("Stripe", "Capsule", "#ffffff", (0, 0.02, 0), (w * 0.8, d * 0.12, 0.012),
                 (90, 0, 0))]


def rack(model, w, d):
    parts = [part("Pole", "Capsule", WOOD, (0, 0.4, 0), (0.06, 0.4, 0.06)),
             part("Bar", "Capsule", WOOD, (0, 0.75, 0), (0.04, d * 0.42, 0.04), (90, 0, 0)),
             part("Foot", "Sphere", WOOD, (0, 0.03, 0), (0.3, 0.06, d * 0.6))]
    for k in range(3):
        parts.append(part("Hang%d" % k, "Sphere", WARM[(k + variant(model)) % len(WARM)],
                          (0, 0.6, -d * 0.28 + k * d * 0.28), (0.12, 0.2, 0.12)))
    return parts


def toy_rack(model, w, d):
    parts = shelf("Wood_" + model, w, d)
    parts.append(part("Ball", "Sphere", "#ff5a5a", (0, 0.72, 0), (0.14, 0.14, 0.14)))
    return parts


def maker(model):
    m = model
    if m.startswith("Fence"):
        return fence
    if "ArmChair" in m:
        return lambda n, w, d: chair(n, w, d, arms=True)
    if "Stool" in m:
        return lambda n, w, d: chair(n, w, d, stool=True)
    if "Chair" in m:
        return chair
    if "SunBed" in m or "Sunbed" in m:
        return lambda n, w, d: sofa(n, w, d, bed=True)
    if "Sofa" in m:
        return sofa
    if "TableLow" in m:
        return lambda n, w, d: table(n, w, d, low=True)
    if "Table" in m:
        return table
    if "Shelf" in m:
        return shelf
    if "Sink" in m:
        return sink
    if "Umbrella" in m or "Unmbrella" in m:
        return lambda n, w, d: umbrella(n, w, d, folded="Folded" in n)
    if m == "Roundpalmtree":
        return lambda n, w, d: palm(n, w, d, round_top=True)
    if "PalmTree" in m and "Pot" not in m:
        return palm
    if "Pot_Palm" in m or "Bamboo_Plant" in m:
        return lambda n, w, d: potted(n, w, d, tree=True)
    if "FlowerPot" in m:
        return potted
    if "fern" in m or "pointy" in m:
        return lambda n, w, d: fern(n, w, d, pointy="pointy" in n)
    if m.startswith("HutHigh"):
        return lambda n, w, d: hut(n, w, d, high=True)
    if m.startswith("Hut"):
        return hut
    if m.startswith("Restaurant"):
        return lambda n, w, d: hut(n, w, d, restaurant=True)
    if "Hammock" in m:
        return hammock
    if "IceCream_Cart" in m:
        return lambda n, w, d: ice_cream(n, w, d, cart=True)
    if "IceCream" in m:
        return ice_cream
    if "Torch" in m:
        return torch
    if "Trash" in m:
        return trash
    if "RubbeRing_Stand" in m:
        return lambda n, w, d: ring(n, w, d, stand=True)
    if "RubbeRing" in m:
        return ring
    if "SandCastle" in m:
        return sand_castle
    if "Inflatable" in m:
        return lambda n, w, d: towel(n, w, d, bed=True)
    if "Towel" in m:
        return towel
    if "Toy_Rack" in m:
        return toy_rack
    if "Rack" in m:
        return rack
    raise SystemExit("no model maker for " + m)


# The shop's icons: each model rendered small in Blender (tools/art/make_buildings.sh), drawn
# on a warm tile of its tab's colour.
ICON_IMAGES = "UI/Game/Icons/Building/"
ICON_SIZE = 96


def icon_sprite(name, model, colour):
    o = (112 - ICON_SIZE) // 2
    return {"name": name, "size": [112, 112], "draw": [
        {"shape": "roundrect", "radius": 30, "color": colour, "gradient": "#fff6e6",
         "outline": 4, "outlineColor": "#ffffff", "box": [2, 2, 108, 108]},
        {"shape": "ellipse", "color": "#a0603040", "box": [22, 74, 68, 22]},
        {"shape": "image", "image": ICON_IMAGES + model, "box": [o, o, ICON_SIZE, ICON_SIZE]}]}


def clips():
    return {
        # standing still: a clip that moves nothing costs nothing per frame
        "Idle": {"length": 1.0, "wrapMode": "Loop", "curves": []},
        "Put": {"length": 0.45, "wrapMode": "Once", "curves": [
            {"property": "localScale.y", "smooth": True,
             "keys": [[0, 1.15], [0.15, 0.82], [0.3, 1.06], [0.45, 1]]},
            {"property": "localScale.x", "smooth": True,
             "keys": [[0, 0.9], [0.15, 1.12], [0.3, 0.97], [0.45, 1]]},
            {"property": "localScale.z", "smooth": True,
             "keys": [[0, 0.9], [0.15, 1.12], [0.3, 0.97], [0.45, 1]]}]},
        "Take": {"length": 0.3, "wrapMode": "Once", "curves": [
            {"property": "localScale.y", "smooth": True, "keys": [[0, 1], [0.12, 1.12], [0.3, 1.04]]}]},
        "Special": {"length": 0.6, "wrapMode": "Once", "curves": [
            {"property": "localEulerAngles.z", "smooth": True,
             "keys": [[0, 0], [0.15, 6], [0.3, -6], [0.45, 3], [0.6, 0]]},
            {"property": "localScale.y", "smooth": True, "keys": [[0, 1], [0.2, 1.08], [0.6, 1]]}]},
    }


def arrow(name, pos, yaw):
    return obj(name, pos, (0, yaw, 0), comps=[comp("BoxCollider", Size=[0.4, 0.4, 0.4])], children=[
        obj("Shape", (0, 0, 0), (90, 0, 0), (0.22, 0.22, 0.22), comps=[
            comp("MeshFilter", Mesh="Primitive/Cone"),
            comp("MeshRenderer", Shader=LIT, Color="#6fe07a")]),
        obj("Ball", (0, 0, -0.12), scale=(0.16, 0.16, 0.16), comps=[
            comp("MeshFilter", Mesh="Primitive/Sphere"),
            comp("MeshRenderer", Shader=LIT, Color="#ffffff")])])


def layout(model, x, z):
    """The model's parts as the Blender script builds them: primitive, colour and pose."""
    out = []
    for p in maker(model)(model, x * CELL, z * CELL):
        t = p["transform"]
        settings = {c["type"]: c.get("settings", {}) for c in p["components"]}
        out.append({"name": p["name"], "prim": settings["MeshFilter"]["Mesh"].split("/")[1],
                    "color": settings["MeshRenderer"]["Color"], "pos": t["position"],
                    "rot": t["rotation"], "scale": t["scale"]})
    return out


def building(model, x, z, copy):
    w, d = x * CELL, z * CELL
    # the clip player comes first, so the model's parts hang under an animated object
    renderer = obj("Renderer", comps=[comp("Animation", Clips=[CLIPS + c for c in
                                                                ("Idle", "Put", "Take", "Special")],
                                           Clip=CLIPS + "Idle"),
                                      comp("ModelInstance", Model=MODELS + model)])
    kids = [obj("RendererRoot", (w / 2, 0, d / 2), children=[renderer])]
    if copy:
        kids.append(obj("CopyTip", children=[
            arrow("tipLeft", (-0.3, 0.3, d / 2), -90), arrow("tipDown", (w / 2, 0.3, -0.3), 180),
            arrow("tipRight", (w + 0.3, 0.3, d / 2), 90), arrow("tipUp", (w / 2, 0.3, d + 0.3), 0)]))
    return template(obj(model, comps=[comp("BoxCollider", Size=r4([w, 0.5, d]),
                                           Center=r4([w / 2, 0.25, d / 2]))], children=kids))


def grid_marker():
    # a rounded tile a little inside its cell, lying flat just above the ground
    return template(obj("Grid", children=[
        obj("Tile", (CELL / 2, 0, CELL / 2), (90, 0, 0), (CELL * 0.9, CELL * 0.9, 1), comps=[
            comp("MeshFilter", Mesh="Primitive/Quad"),
            comp("MeshRenderer", Shader="Unlit/Transparent", Color="#4dff00b0",
                 Texture="Textures/BuildingGrid")])]))


def grid_texture():
    # one cell's marker: a soft-edged tile
    return {"width": 64, "height": 64, "fill": "#ffffff00", "clamp": True, "shapes": [
        {"type": "rect", "rect": [4, 4, 56, 56], "color": "#ffffffe0", "softness": 10}]}


def grid_cell_texture():
    # the grid display, tiled once per cell: soft light lines at the cell's edges
    edge = "#fffbe8d0"
    return {"width": 64, "height": 64, "fill": "#ffffff18", "shapes": [
        {"type": "rect", "rect": [0, 0, 64, 3], "color": edge, "softness": 2},
        {"type": "rect", "rect": [0, 61, 64, 3], "color": edge, "softness": 2},
        {"type": "rect", "rect": [0, 0, 3, 64], "color": edge, "softness": 2},
        {"type": "rect", "rect": [61, 0, 3, 64], "color": edge, "softness": 2}]}


def nav_obstacle():
    return template(obj("NavObstacle", comps=[
        comp("NavMeshObstacle", Shape="Box", Size=[CELL, 1, CELL], Center=[0, 0.5, 0], Carving=True,
             CarveOnlyStationary=False)]))


# ---------------------------------------------------------------- editor templates

def uisprite(name, atlas, sprite_name, w, h, depth, pos=(0, 0, 0), collider=False, extra=None,
             children=None, active=True, colour=None, kind=None):
    s = {"Atlas": atlas, "SpriteName": sprite_name, "Width": w, "Height": h, "Depth": depth}
    if kind:
        s.update(kind)
    if colour:
        s["Color"] = colour
    comps = [comp("UISprite", **s)]
    if collider:
        comps.append(comp("BoxCollider", Size=[w, h, 0]))
    return ui(name, pos, comps=comps + (extra or []), children=children, active=active)


def atlas(rows_):
    sprites = [
        {"name": "op_rotate", "size": [96, 96], "draw": circle("#7fd6ff", "#3aa6e8", "🔄")},
        {"name": "op_remove", "size": [96, 96], "draw": circle("#ff8f8f", "#e85c5c", "💰")},
        {"name": "op_copy", "size": [96, 96], "draw": circle("#ffd86b", "#e8a92e", "➕")},
        {"name": "op_place", "size": [96, 96], "draw": circle("#8fe388", "#44b54a", "✅")},
        {"name": "op_off", "size": [96, 96], "draw": circle("#e6ded2", "#c9bfb2", None)},
    ] + [
        # a button that cannot act now: the same picture, faded, on a soft warm grey
        {"name": "op_%s_off" % n, "size": [96, 96],
         "draw": circle("#f2ebe1", "#d9cfc2", e, emoji_colour="#ffffff8c")}
        for n, e in OPERATE_EMOJI
    ] + [
        {"name": "goback", "size": [96, 96], "draw": circle("#ffcf6b", "#f29a2e", "🏡")},
        {"name": "shop_bg", "size": [96, 96], "border": [34, 34, 34, 34], "draw": [
            {"shape": "roundrect", "radius": 30, "color": "#fffaf0", "gradient": "#ffe8c8",
             "outline": 4, "outlineColor": "#f0a04b"}]},
        {"name": "row_bg", "size": [96, 96], "border": [30, 30, 30, 30], "draw": [
            {"shape": "roundrect", "radius": 26, "color": "#ffffff", "gradient": "#fff0dc",
             "outline": 3, "outlineColor": "#f6c58a"}]},
        {"name": "tab_on", "size": [80, 80], "draw": circle("#ff9f6b", "#f06a3a", None, 80)},
        {"name": "tab_off", "size": [80, 80], "draw": circle("#ffe2b8", "#f6c58a", None, 80)},
        {"name": "gem", "size": [48, 48], "draw": [{"shape": "emoji", "text": "💎"}]},
        {"name": "hint", "size": [96, 48], "draw": [
            {"shape": "roundrect", "radius": 20, "color": "#fff6a8", "outline": 3,
             "outlineColor": "#f0a04b"},
            {"shape": "glyph", "text": "➜", "font": "DejaVu Sans", "size": 30, "color": "#f06a3a"}]},
        {"name": "bar_bg", "size": [64, 24], "border": [11, 11, 11, 11], "draw": [
            {"shape": "roundrect", "radius": 10, "color": "#fff6e6", "outline": 3,
             "outlineColor": "#f0a04b"}]},
        {"name": "bar_fill", "size": [64, 24], "border": [11, 11, 11, 11], "draw": [
            {"shape": "roundrect", "radius": 10, "color": "#8fe388", "gradient": "#44b54a"}]},
        {"name": "arrow_up", "size": [48, 48], "draw": [
            {"shape": "glyph", "text": "⬆", "font": "DejaVu Sans", "size": 40, "color": "#ff9f43"}]},
    ]
    for tab, emoji in TABS:
        sprites.append({"name": "tab_icon%d" % tab, "size": [64, 64],
                        "draw": [{"shape": "emoji", "text": emoji}]})
    seen = set()
    for (_k, tab, _x, _z, _c, model, _p, icon) in rows_:
        if icon in seen:
            continue
        seen.add(icon)
        # a row may name another's icon, or one of its own: the picture is of its model
        sprites.append(icon_sprite(icon, model, TAB_COLOURS[tab]))
    return {"padding": 2, "sprites": sprites}


def shade(colour, f=0.78):
    return "#" + "".join("%02x" % round(int(colour[i:i + 2], 16) * f) for i in (1, 3, 5))


OPERATE_EMOJI = [("rotate", "🔄"), ("remove", "💰"), ("copy", "➕"), ("place", "✅")]


def circle(colour, gradient, emoji, size=96, emoji_colour=None):
    # The button stands on a solid lip of its own deeper colour that holds it all round (a
    # see-through dark shadow beside the white rim filters to a grey seam, and so do two edges
    # crossing) and stays inside the cell, clear of the padding its neighbours sample.
    d = size - 10
    draw = [{"shape": "circle", "color": shade(gradient), "box": [1, 2, d + 6, d + 6]},
            {"shape": "circle", "color": colour, "gradient": gradient, "outline": 4,
             "outlineColor": "#ffffff", "box": [4, 4, d, d]}]
    if emoji:
        e = int(d * 0.58)
        o = 4 + (d - e) // 2
        glyph = {"shape": "emoji", "text": emoji, "box": [o, o, e, e]}
        if emoji_colour:
            glyph["color"] = emoji_colour
        draw.append(glyph)
    return draw


TABS = [(1, "🏠"), (2, "🌴"), (3, "🍦"), (4, "🛟")]
TAB_COLOURS = {1: "#ffd8b0", 2: "#c8f0b0", 3: "#ffd0e0", 4: "#c8e8ff"}


def edit_goback():
    return template(uisprite("EditGoback", ICONS, "goback", 96, 96, 30, collider=True,
                             extra=[comp("UIButton", NormalSprite="goback")]))


def operate_box():
    def btn(name, spr, pos):
        return uisprite(name, ICONS, spr, 84, 84, 62, pos, collider=True,
                        # the greyed sprite is the whole look: no darkening tint over it
                        extra=[comp("UIButton", NormalSprite=spr, DisabledSprite=spr + "_off",
                                    Disabled="#ffffff")])
    return template(ui("BuildOperateBox", comps=[comp("UIPanel", Depth=60)], children=[
        ui("Root", (0, 70, 0), comps=[comp("UIWidget", Width=380, Height=100, Depth=61)], children=[
            btn("Rotate", "op_rotate", (-138, 0, 0)), btn("Copy", "op_copy", (-46, 0, 0)),
            btn("Remove", "op_remove", (46, 0, 0)), btn("Place", "op_place", (138, 0, 0))])]))


def jump_arrows():
    return template(ui("JumpArrows", comps=[
        comp("UIPanel", Depth=58),
        comp("UISlider", Foreground="JumpArrows/Bar/Fill")], children=[
        ui("Arrows", (0, 40, 0), children=[
            uisprite("Up", ICONS, "arrow_up", 48, 48, 59)]),
        uisprite("Bar", ICONS, "bar_bg", 120, 24, 56, (0, -10, 0), extra=[], children=[
            uisprite("Fill", ICONS, "bar_fill", 116, 20, 57, kind={"Type": "Filled", "FillDirection": "Horizontal"})])]))


def shop():
    tabs = []
    pages = []
    for i, (tab, _emoji) in enumerate(reversed(TABS)):
        n = tab
        y = 640 - i * 100
        page = "BuildingShop/Pos/Pages/Page_%d" % n
        tabs.append(ui("Type_%d" % n, (300, y, 0), comps=[
            comp("CheckBox", Tag=n, TargetPage=page,
                 SelectedButton="BuildingShop/Pos/Tabs/Type_%d/On" % n,
                 UnSelectedButton="BuildingShop/Pos/Tabs/Type_%d/Off" % n)], children=[
            uisprite("On", ICONS, "tab_on", 80, 80, 21, collider=True,
                     extra=[comp("UIButton", NormalSprite="tab_on",
                                 OnClick=[click("BuildingShop/Pos/Tabs/Type_%d" % n, "CheckBox",
                                                "OnClickSelecteBtn")])],
                     children=[uisprite("Icon", ICONS, "tab_icon%d" % n, 52, 52, 23)]),
            uisprite("Off", ICONS, "tab_off", 80, 80, 21, collider=True,
                     extra=[comp("UIButton", NormalSprite="tab_off",
                                 OnClick=[click("BuildingShop/Pos/Tabs/Type_%d" % n, "CheckBox",
                                                "OnClickUnSelecteBtn")])],
                     children=[uisprite("Icon", ICONS, "tab_icon%d" % n, 52, 52, 23)])]))
        pages.append(ui("Page_%d" % n, (0, 690, 0), active=(i == 0), comps=[
            comp("UIPanel", Depth=30, Clipping="SoftClip", ClipSoftness=[6, 6],
                 BaseClipRegion=[130, -272, 250, 528]),
            comp("UIScrollView", Movement="Vertical", DisableDragIfFits=True)]))
    row = ui("BuildingItemTemplate", active=False, children=[
        uisprite("Back", ICONS, "row_bg", 220, 118, 31, (110, -60, 0)),
        uisprite("BuildingIcon", ICONS, "Fence_01", 104, 104, 33, (70, -60, 0), collider=True,
                 extra=[comp("DragObject", CanDragMove=False), comp("UIDragScrollView")]),
        uisprite("DragHint", ICONS, "hint", 70, 36, 35, (150, -30, 0)),
        uisprite("Gem", ICONS, "gem", 34, 34, 33, (150, -82, 0)),
        ui("GemNum", (190, -82, 0), comps=[comp("UILabel", Text="X0", FontSize=26, Depth=34,
                                                 Width=70, Height=34, Color="#8a4b24")])])
    return template(ui("BuildingShop", comps=[comp("UIPanel", Depth=20)], children=[
        ui("Pos", (0, 0, 0), children=[
            # above the view switch in the corner, so the open shop never covers it
            uisprite("Board", ICONS, "shop_bg", 270, 560, 10, (130, 420, 0)),
            ui("Pages", comps=[comp("UIPanel", Depth=40)], children=pages + [row]),
            ui("Tabs", children=tabs)])]))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(here, "..", "..", "assets"))
    ap.add_argument("--layout", help="also write the models' part layout to this file")
    args = ap.parse_args()
    res = os.path.join(os.path.normpath(args.assets), "resources")

    def put(path, data):
        write_json(os.path.join(res, path + ".json"), data)

    table = rows()
    if args.layout:
        parts = {}
        for (_key, _tab, x, z, _copy, model, _price, _icon) in table:
            parts.setdefault(model, layout(model, x, z))
        with open(args.layout, "w", encoding="utf-8") as f:
            json.dump(parts, f, indent=1, sort_keys=True)
    done = set()
    for (_key, _tab, x, z, copy, model, _price, _icon) in table:
        if model in done:
            continue
        done.add(model)
        put(PREFAB + model, building(model, x, z, copy))
    for name, clip in clips().items():
        put(CLIPS + name, clip)
    put("Entities/Items/Prefab/Grid", grid_marker())
    put("Textures/BuildingGrid", grid_texture())
    put("Textures/BuildingGridCell", grid_cell_texture())
    put("Entities/Items/Prefab/NavObstacle", nav_obstacle())
    put(ICONS, atlas(table))
    put(PREFABS + "EditGoback", edit_goback())
    put(PREFABS + "BuildOperateBox", operate_box())
    put(PREFABS + "JumpArrows", jump_arrows())
    put(PREFABS + "BuildingShop", shop())


if __name__ == "__main__":
    main()
