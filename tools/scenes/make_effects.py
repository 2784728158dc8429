#!/usr/bin/env python3
"""Writes the effect demo scenes (assets/scenes/Effects*.json) and their small textures
(assets/resources/Textures/). Run from anywhere; commit the output with this script."""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCENES = os.path.join(ROOT, "assets", "scenes")
TEXTURES = os.path.join(ROOT, "assets", "resources", "Textures")

WARM_SKY = "#ffe6c4"
CREAM = "#fff6e6"
WOOD = "#d38b57"
WOOD_DARK = "#b06a3d"
COCOA = "#8a4b2a"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def obj(name, pos=None, rot=None, scale=None, comps=(), children=(), **extra):
    o = {"name": name}
    t = {}
    if pos is not None:
        t["position"] = list(pos)
    if rot is not None:
        t["rotation"] = list(rot)
    if scale is not None:
        t["scale"] = list(scale)
    if t:
        o["transform"] = t
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    o.update(extra)
    return o


def comp(type_, **settings):
    return {"type": type_, "settings": settings} if settings else {"type": type_}


def shape(name, mesh, color, pos, scale=(1, 1, 1), rot=None, shader="Mobile/Diffuse", extra=()):
    return obj(name, pos, rot, scale,
               [comp("MeshFilter", Mesh="Primitive/" + mesh),
                comp("MeshRenderer", Shader=shader, Color=color), *extra])


def camera(pos, rot, bg=WARM_SKY, fov=50, extra=()):
    return obj("Main Camera", pos, rot, tag="MainCamera",
               comps=[comp("Camera", FieldOfView=fov, ClearFlags="SolidColor",
                           BackgroundColor=bg), *extra])


def sun(rot=(50, -30, 0), intensity=1.0):
    return obj("Sun", rot=rot, comps=[comp("Light", Type="Directional", Intensity=intensity)])


def label(name, text, pos, size=0.045, color=COCOA, font=44):
    return obj(name, pos, comps=[comp("TextMesh", Text=text, FontSize=font, CharacterSize=size,
                                      Anchor="MiddleCenter", Alignment="Center", Color=color)])


# Collider quad matching the renderer's unit quad (XY, texture coordinate x + 0.5, y + 0.5).
QUAD_COLLIDER = comp("MeshCollider",
                     Vertices=[[-0.5, -0.5, 0], [0.5, -0.5, 0], [0.5, 0.5, 0], [-0.5, 0.5, 0]],
                     Triangles=[0, 1, 2, 0, 2, 3], Uvs=[[0, 0], [1, 0], [1, 1], [0, 1]])


def textures():
    # Plain white: the clear cover and the default brush.
    write(os.path.join(TEXTURES, "none_texture.json"),
          {"width": 4, "height": 4, "fill": "#ffffffff"})
    # A round brush with a soft rim.
    write(os.path.join(TEXTURES, "EffectsBrush.json"),
          {"width": 24, "height": 24, "fill": "#ffffff00", "clamp": True,
           "shapes": [{"type": "circle", "center": [12, 12], "radius": 9,
                       "color": "#ffffffff", "softness": 5}]})


def sprite_textures():
    # 8 x 8 tiles of 64 pixels: a ball bouncing four times a round, squashed at the ground.
    shapes = [{"type": "rect", "rect": [0, 0, 512, 512], "color": "#fff3dcff", "softness": 0}]
    for k in range(64):
        col, row = k % 8, k // 8
        x0, y0 = col * 64, row * 64
        phase = (k % 16) / 16.0
        lift = math.sin(math.pi * phase)
        cy = y0 + 46 - 30 * lift
        shapes.append({"type": "circle", "center": [x0 + 32, y0 + 56], "radius": 6 - 3 * lift,
                       "color": "#d9a87a88", "softness": 4})
        shapes.append({"type": "circle", "center": [x0 + 32, cy], "radius": 11,
                       "color": "#ff7a59ff", "softness": 2})
        shapes.append({"type": "circle", "center": [x0 + 28, cy - 4], "radius": 3.5,
                       "color": "#ffd9c9ff", "softness": 2})
    write(os.path.join(TEXTURES, "EffectsBallSheet.json"),
          {"width": 512, "height": 512, "fill": "#fff3dcff", "shapes": shapes})
    bands = []
    colours = ["#5bc8f0ff", "#7fd8f5ff", "#4fb6e6ff", "#8ee0f7ff"]
    for i in range(8):
        bands.append({"type": "rect", "rect": [i * 16, 0, 16, 64],
                      "color": colours[i % 4], "softness": 10})
    for i in range(5):
        bands.append({"type": "circle", "center": [12 + i * 25, 10 + (i * 23) % 44], "radius": 3,
                      "color": "#ffffffcc", "softness": 3})
    write(os.path.join(TEXTURES, "EffectsRiver.json"),
          {"width": 128, "height": 64, "fill": "#5bc8f0ff", "shapes": bands})


def scene_sprite():
    ball = obj("Ball Screen", (0, 0.35, 0), None, (1.7, 1.7, 1),
               [comp("MeshFilter", Mesh="Primitive/Quad"),
                comp("MeshRenderer", Shader="Unlit/Texture", Texture="Textures/EffectsBallSheet"),
                comp("QvSpriteSheet", WaveRange=0)])
    river = obj("River", (0, -1.05, -0.6), None, (0.6, 1, 0.09),
                [comp("MeshFilter", Mesh="Primitive/Plane"),
                 comp("MeshRenderer", Shader="Unlit/Texture", Texture="Textures/EffectsRiver"),
                 comp("QvSpriteSheet", TileX=1, TileY=1, RollingSpeedX=0.3, WaveRange=0.04,
                      WaveFrequency=200)])
    root = obj("Sprite Root", children=[
        camera((0, 0.5, -4.4), (8, 0, 0)), sun((30, 20, 0)),
        shape("Wall", "Quad", "#ffd9a8", (0, 0, 1.5), (14, 9, 1), shader="Unlit/Color"),
        shape("Ground", "Plane", "#9fd67a", (0, -1.1, 0), (2, 1, 2)),
        shape("Screen Frame", "Box", WOOD, (0, 0.35, 0.06), (1.9, 1.9, 0.08)),
        shape("Bank Near", "Box", "#e8b07a", (0, -1.08, -1.08), (6.2, 0.1, 0.12)),
        shape("Bank Far", "Box", "#e8b07a", (0, -1.08, -0.12), (6.2, 0.1, 0.12)),
        river, ball,
        label("Title", "Bouncing ball and flowing stream  弹跳球与小溪", (0, 1.62, -0.1)),
    ])
    write(os.path.join(SCENES, "EffectsSprite.json"), {"objects": [root]})


def scene_scratch():
    balloon = obj("Balloon", (0, 0.1, 0), None, (1.3, 1.5, 1.3),
                  [comp("MeshFilter", Mesh="Primitive/Sphere"),
                   comp("MeshRenderer", Shader="Mobile/Diffuse", Color="#ff7a59"),
                   comp("SphereCollider")],
                  children=[shape("Shine", "Sphere", "#ffd9c9", (-0.2, 0.22, -0.38),
                                  (0.18, 0.22, 0.1))])
    string = shape("String", "Cylinder", COCOA, (0, -1.15, 0), (0.02, 0.5, 0.02))
    small = []
    for i, (c, p) in enumerate([("#ffd93d", (-2.6, 0.9, 1)), ("#7ccf6b", (2.5, 0.6, 1)),
                                ("#c58cf0", (-2.2, -0.9, 1)), ("#5bb8f0", (2.3, -1.0, 1))]):
        small.append(shape("Little Balloon %d" % i, "Sphere", c, p, (0.6, 0.7, 0.6)))
    cam = camera((0, 0, -5), (0, 0, 0), extra=[
        comp("UICamera", EventType="World"),
        comp("QvScratch", ScratchWith=0.045, ForwardLength=0.04, HitTarget="Scratch Root/Balloon",
             TopColor="#ff9a3cc8", BottomColor="#ff9a3cc8", MidColor="#fff6e6")])
    root = obj("Scratch Root", children=[
        cam, sun((35, 25, 0)),
        shape("Wall", "Quad", "#ffe0b8", (0, 0, 3), (16, 10, 1), shader="Unlit/Color"),
        balloon, string, *small,
        label("Title", "Swipe across the balloon  划过气球", (0, 2.0, 0), 0.05),
        label("Count", "Hits: 0  击中: 0", (0, -1.95, 0), 0.045),
        obj("Counter", comps=[comp("ScratchHitCounter", Scratch="Scratch Root/Main Camera",
                                   Label="Scratch Root/Count")]),
    ])
    write(os.path.join(SCENES, "EffectsScratch.json"), {"objects": [root]})


def scene_paint():
    board = obj("Board", (0, 0.1, 0), None, (3.2, 2.2, 1),
                [comp("MeshFilter", Mesh="Primitive/Quad"),
                 comp("MeshRenderer", Shader="Unlit/Texture"), QUAD_COLLIDER,
                 comp("QvDrawingboard", TextureWith=512, TextureHeigth=352,
                      PaintBrush="Textures/EffectsBrush", ClearColor="#fff8ecff",
                      LimitRange=[0.97, 0.97], Linegap=6)])
    easel = [
        shape("Frame", "Box", WOOD, (0, 0.1, 0.06), (3.45, 2.45, 0.08)),
        shape("Leg Left", "Cylinder", WOOD_DARK, (-1.2, -1.25, 0.2), (0.12, 0.6, 0.12), (0, 0, -8)),
        shape("Leg Right", "Cylinder", WOOD_DARK, (1.2, -1.25, 0.2), (0.12, 0.6, 0.12), (0, 0, 8)),
        shape("Tray", "Box", WOOD_DARK, (0, -1.14, -0.1), (3.3, 0.1, 0.35)),
    ]
    pots = []
    palette = ["#ff6f59", "#ffb347", "#ffd93d", "#7ccf6b", "#5bb8f0", "#c58cf0"]
    for i, c in enumerate(palette):
        pots.append(shape("Pot %d" % i, "Sphere", c, (-1.25 + i * 0.5, -1.02, -0.16),
                          (0.2, 0.2, 0.2)))
    root = obj("Paint Root", children=[
        camera((0, 0, -4.2), (0, 0, 0)), sun((30, 20, 0)),
        shape("Wall", "Quad", "#ffd9a8", (0, 0, 1.5), (14, 9, 1), shader="Unlit/Color"),
        *easel, board, *pots,
        label("Title", "Paint with your finger  用手指画画", (0, 1.55, -0.1)),
        obj("Painter", comps=[comp("PaintFinger", Board="Paint Root/Board",
                                   Palette=palette, BrushScale=[1.4, 1.4])]),
    ])
    write(os.path.join(SCENES, "EffectsPaint.json"), {"objects": [root]})


def scene_fluid():
    walls = []
    n, r = 28, 3.0
    for i in range(n):
        a = 360.0 * i / n
        rad = math.radians(a)
        pos = (math.sin(rad) * (r + 0.25), 0.55, math.cos(rad) * (r + 0.25))
        width = 2 * (r + 0.25) * math.tan(math.pi / n) + 0.08
        walls.append(shape("Wall %d" % i, "Box", "#e8b07a" if i % 2 else "#dd9d66", pos,
                           (width, 1.1, 0.5), (0, a, 0), extra=[comp("BoxCollider")]))
    flowers = []
    for i, c in enumerate(["#ff8fa3", "#ffd166", "#ff9f5a", "#f6a6ff", "#ffd166", "#ff8fa3"]):
        a = math.radians(25 + i * 60)
        pos = (math.sin(a) * 4.3, 0.25, math.cos(a) * 4.3)
        flowers.append(shape("Flower %d" % i, "Sphere", c, pos, (0.5, 0.5, 0.5)))
        flowers.append(shape("Leaf %d" % i, "Sphere", "#7ccf6b",
                             (pos[0] * 1.08, 0.1, pos[2] * 1.08), (0.6, 0.2, 0.6)))
    pond = obj("Pond", (0, 0, 0),
               comps=[comp("QvFluidWave", BaseHeight=0.85, Color="#4fc3f0f0", MaxRange=0.22,
                           Damping=0.05, MoveSpeed=2.5, Frequency=6, Duration=1.5,
                           DestoryDamping=0.2, DestoryDelay=4, Precision=40,
                           PrecisionCircle=24, MaxRadius=6)])
    root = obj("Fluid Root", children=[
        camera((0, 6.2, -6.4), (44, 0, 0), extra=[comp("UICamera", EventType="World")]),
        sun((55, -25, 0)),
        shape("Grass", "Plane", "#9fd67a", (0, 0, 0), (5, 1, 5)),
        shape("Pond Floor", "Cylinder", "#f2d7a6", (0, 0.01, 0), (6.2, 0.01, 6.2)),
        *walls, *flowers, pond,
        label("Title", "Touch the pond  摸摸池塘", (0, 2.6, 2.2), 0.06),
    ])
    root["children"][-1]["transform"]["rotation"] = [44, 0, 0]
    write(os.path.join(SCENES, "EffectsFluid.json"), {"objects": [root]})


def box_collider_mesh(convex=True):
    # The unit box primitive's corners, as a convex hull for the physics.
    v = [[x, y, z] for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
    tris = [0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
            2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3]
    return comp("MeshCollider", Convex=convex, Vertices=v, Triangles=tris)


def cylinder_collider_mesh(sides=24):
    # The cylinder primitive (1 wide, 2 tall) as a ring of points above and below.
    v, tris = [], []
    for i in range(sides):
        a = 2 * math.pi * i / sides
        v.append([round(0.5 * math.cos(a), 5), -1, round(0.5 * math.sin(a), 5)])
        v.append([round(0.5 * math.cos(a), 5), 1, round(0.5 * math.sin(a), 5)])
    for i in range(sides):
        j = (i + 1) % sides
        tris += [2 * i, 2 * i + 1, 2 * j + 1, 2 * i, 2 * j + 1, 2 * j]
    for i in range(1, sides - 1):
        tris += [0, 2 * i, 2 * (i + 1), 1, 2 * (i + 1) + 1, 2 * i + 1]
    return comp("MeshCollider", Convex=True, Vertices=v, Triangles=tris)


def cut_textures():
    # Cheese with soft holes, inside and out, so a cut face looks like the rest.
    holes = []
    spots = [(10, 12, 5), (40, 8, 4), (54, 30, 6), (22, 38, 7), (46, 52, 4), (8, 54, 3),
             (30, 20, 3), (58, 58, 3)]
    for x, y, r in spots:
        holes.append({"type": "circle", "center": [x, y], "radius": r, "color": "#f0b43cff",
                      "softness": 3})
        holes.append({"type": "circle", "center": [x - r * 0.3, y - r * 0.3], "radius": r * 0.5,
                      "color": "#e49a2aff", "softness": 3})
    write(os.path.join(TEXTURES, "EffectsCheese.json"),
          {"width": 64, "height": 64, "fill": "#ffd65cff", "shapes": holes})
    grain = [{"type": "rect", "rect": [0, i * 8, 128, 3], "color": "#c98a55ff", "softness": 4}
             for i in range(8)]
    write(os.path.join(TEXTURES, "EffectsBoard.json"),
          {"width": 128, "height": 64, "fill": "#e6ad74ff", "shapes": grain})


def cheese(name, mesh, collider, pos, scale, rot=(0, 0, 0)):
    return obj(name, pos, rot, scale,
               [comp("MeshFilter", Mesh="Primitive/" + mesh),
                comp("MeshRenderer", Shader="Mobile/Diffuse", Texture="Textures/EffectsCheese"),
                collider,
                comp("Rigidbody", Mass=1, Drag=1.5, AngularDrag=2),
                comp("CuttingTool", CutForce=40, DiscardMinMass=0.04, DiscardDelay=1.5,
                     DiscardForceDir=[0, 3, 0], DiscardForceScale=40)])


def scene_cut():
    board = obj("Board", (0, 0.08, 0), None, (4.2, 0.16, 2.6),
                [comp("MeshFilter", Mesh="Primitive/Box"),
                 comp("MeshRenderer", Shader="Mobile/Diffuse", Texture="Textures/EffectsBoard"),
                 comp("BoxCollider")])
    table = obj("Table", (0, -0.25, 0), None, (9, 0.5, 6),
                [comp("MeshFilter", Mesh="Primitive/Box"),
                 comp("MeshRenderer", Shader="Mobile/Diffuse", Color="#f6c89a"),
                 comp("BoxCollider")])
    cloth = shape("Cloth", "Box", "#ff9e8a", (3.4, 0.02, 1.6), (1.6, 0.04, 1.6), (0, 20, 0))
    cam = camera((0, 4.6, -4.4), (48, 0, 0), extra=[
        comp("UICamera", EventType="World"),
        comp("QvScratch", ScratchWith=0.03, ForwardLength=0.03,
             TopColor="#ffffffb0", BottomColor="#ffffffb0", MidColor="#fff6e6")])
    root = obj("Cut Root", children=[
        cam, sun((55, -20, 0)),
        shape("Wall", "Quad", "#ffd9a8", (0, 2, 4), (20, 10, 1), shader="Unlit/Color"),
        table, cloth, board,
        cheese("Cheese Block", "Box", box_collider_mesh(), (-0.8, 0.58, 0.1), (1.7, 0.84, 1.1),
               (0, -12, 0)),
        cheese("Cheese Wheel", "Cylinder", cylinder_collider_mesh(), (1.15, 0.44, -0.1),
               (1.25, 0.28, 1.25)),
        label("Title", "Swipe to cut the cheese  划一下切奶酪", (0, 1.62, 1.9), 0.055),
        label("Count", "Cuts: 0  切了: 0", (0, -1.15, -1.9), 0.045),
        obj("Knife", comps=[comp("KnifeSwipe", Label="Cut Root/Count")]),
    ])
    root["children"][-3]["transform"]["rotation"] = [30, 0, 0]
    root["children"][-2]["transform"]["rotation"] = [48, 0, 0]
    write(os.path.join(SCENES, "EffectsCut.json"), {"objects": [root]})


def jelly_rig(pos, scale):
    # The jelly's own rig: a main point and points over the dome, none below the plate.
    points = [obj("MainPoint"), obj("Point", (0, 0.5, 0))]
    for i in range(4):
        a = math.radians(45 + 90 * i)
        points.append(obj("Point", (round(0.35 * math.cos(a), 4), 0.35,
                                    round(0.35 * math.sin(a), 4))))
    for i in range(6):
        a = math.radians(60 * i)
        points.append(obj("Point", (round(0.5 * math.cos(a), 4), 0.05,
                                    round(0.5 * math.sin(a), 4))))
    return obj("Jelly_ReferencePoints", pos, None, scale, children=points)


def toy(name, mesh, color, pos, scale, collider, mass):
    return obj(name, pos, None, scale,
               [comp("MeshFilter", Mesh="Primitive/" + mesh),
                comp("MeshRenderer", Shader="Mobile/Diffuse", Color=color), collider,
                comp("Rigidbody", Mass=mass, Drag=0.3, AngularDrag=0.5),
                comp("QvDragRigidBody", Spring=6, Drag=8, AngularDrag=4, IsOpenAntiShake=True,
                     OpenAngularLimit=True)])


def scene_jelly():
    jpos, jscale = (0, 0.72, 0.2), (1.7, 1.3, 1.7)
    cherry = obj("SubGameObject", (0, 0.56, 0), None, (0.2, 0.26, 0.2),
                 [comp("MeshFilter", Mesh="Primitive/Sphere"),
                  comp("MeshRenderer", Shader="Mobile/Diffuse", Color="#e8304a")],
                 children=[shape("Stem", "Cylinder", "#6aa84f", (0.1, 0.75, 0), (0.12, 0.4, 0.12),
                                 (0, 0, -20))])
    jelly = obj("Jelly", jpos, None, jscale,
                [comp("MeshFilter", Mesh="Primitive/Sphere"),
                 comp("MeshRenderer", Shader="Mobile/Diffuse", Color="#ff86b0"),
                 comp("SphereCollider", IsTrigger=True),
                 comp("JellyObject", ReferencePointRoot="Jelly Root/Jelly_ReferencePoints",
                      IsKinematic=True, Mass=0.05, Drag=1, JSpring=12, JDamper=0.05,
                      ReferencePointRadius=0.14),
                 comp("JellyPoke", Force=6, Label="Jelly Root/Count")],
                children=[cherry])
    rims = []
    for name, pos, size in [("Rim Back", (0, 0.12, 2.6), (8.4, 0.24, 0.2)),
                            ("Rim Front", (0, 0.12, -2.6), (8.4, 0.24, 0.2)),
                            ("Rim Left", (-4.1, 0.12, 0), (0.2, 0.24, 5.4)),
                            ("Rim Right", (4.1, 0.12, 0), (0.2, 0.24, 5.4))]:
        rims.append(shape(name, "Box", "#f2b27c", pos, size, extra=[comp("BoxCollider")]))
    cam = camera((0, 3.6, -6.2), (27, 0, 0), extra=[comp("UICamera", EventType="World")])
    fill = obj("Fill Light", rot=(12, 60, 0),
               comps=[comp("Light", Type="Directional", Intensity=0.45, Color="#ffe2c8")])
    root = obj("Jelly Root", children=[
        cam, sun((50, -25, 0)), fill,
        shape("Wall", "Quad", "#ffd9a8", (0, 2, 4), (24, 12, 1), shader="Unlit/Color"),
        obj("Table", (0, -0.25, 0), None, (8.4, 0.5, 5.4),
            [comp("MeshFilter", Mesh="Primitive/Box"),
             comp("MeshRenderer", Shader="Mobile/Diffuse", Color="#f6c89a"),
             comp("BoxCollider")]),
        *rims,
        obj("Plate", (0, 0.03, 0.2), None, (2.9, 0.03, 2.9),
            [comp("MeshFilter", Mesh="Primitive/Cylinder"),
             comp("MeshRenderer", Shader="Mobile/Diffuse", Color="#fff6e6"),
             comp("BoxCollider", Size=[0.95, 2, 0.95])]),
        jelly_rig(jpos, jscale), jelly,
        toy("Ball", "Sphere", "#ffb347", (-2.4, 0.4, -0.6), (0.7, 0.7, 0.7),
            comp("SphereCollider"), 0.5),
        toy("Block", "Box", "#5bb8f0", (2.4, 0.3, -0.4), (0.6, 0.6, 0.6),
            comp("BoxCollider"), 0.4),
        toy("Star Ball", "Sphere", "#a5e07a", (2.2, 0.3, 1.3), (0.5, 0.5, 0.5),
            comp("SphereCollider"), 0.3),
        label("Title", "Poke the jelly, drag the toys  戳戳果冻，拖拖玩具", (0, 2.7, 1.5), 0.055),
        label("Count", "Pokes: 0  戳了: 0", (0, -0.55, -2.4), 0.045),
    ])
    root["children"][-2]["transform"]["rotation"] = [27, 0, 0]
    root["children"][-1]["transform"]["rotation"] = [27, 0, 0]
    write(os.path.join(SCENES, "EffectsJelly.json"), {"objects": [root]})


def scene_camera():
    import random
    rng = random.Random(19)
    things = []
    for i in range(240):
        x, z = rng.uniform(-48, 48), rng.uniform(-45, 48)
        if abs(x) < 4 and abs(z) < 4:
            continue
        kind = rng.random()
        if kind < 0.45:
            h = rng.uniform(1.2, 2.0)
            things.append(shape("Trunk %d" % i, "Cylinder", "#b67b4f", (x, h / 2, z),
                                (0.35, h / 2, 0.35)))
            things.append(shape("Crown %d" % i, "Sphere", rng.choice(["#7ccf6b", "#8fdc74", "#6cc27a"]),
                                (x, h + 0.8, z), (2.0, 1.8, 2.0)))
        elif kind < 0.8:
            c = rng.choice(["#ff8fa3", "#ffd166", "#ff9f5a", "#f6a6ff", "#ffffff"])
            things.append(shape("Flower %d" % i, "Sphere", c, (x, 0.35, z), (0.6, 0.6, 0.6)))
            things.append(shape("Leaf %d" % i, "Sphere", "#7ccf6b", (x, 0.1, z), (0.9, 0.2, 0.9)))
        else:
            c = rng.choice(["#ffb347", "#5bb8f0", "#ff7a59", "#c58cf0"])
            yaw = rng.uniform(0, 90)
            things.append(shape("House %d" % i, "Box", "#fff1dc", (x, 1.0, z), (2.4, 2.0, 2.4),
                                (0, yaw, 0)))
            things.append(shape("Roof %d" % i, "Cone", c, (x, 2.6, z), (3.2, 1.4, 3.2), (0, yaw, 0)))
    ponds = [shape("Pond %d" % i, "Cylinder", "#6fcdf2", p, (9, 0.02, 6))
             for i, p in enumerate([(14, 0.02, 10), (-20, 0.02, -18), (30, 0.02, -30)])]
    paths = [shape("Path %d" % i, "Box", "#f3d9a4", (0, 0.01, z), (120, 0.02, 2.2))
             for i, z in enumerate([-12, 22])]
    cam = camera((0, 18, -15), (50, 0, 0), bg="#bfe6ff", fov=40, extra=[
        comp("MoveZoomScreen", Player="Camera Root/Anchor",
             MoveAbleBottomLeft="Camera Root/Region Low BL", MoveAbleTopRight="Camera Root/Region Low TR",
             MoveAbleBottomLeftWhenZoomToMaxY="Camera Root/Region High BL",
             MoveAbleTopRightWhenZoomToMaxY="Camera Root/Region High TR",
             MoveAbleBufferDistance=8, ZoomMinY=8, ZoomMaxY=30)])
    cam["children"] = [
        shape("Title Plate", "Quad", CREAM, (0, 1.42, 5.02), (3.9, 0.22, 1), shader="Unlit/Color"),
        label("Title", "Drag to look around, pinch or wheel to zoom  拖动看看，捏合或滚轮缩放",
              (0, 1.42, 5), 0.026),
    ]
    root = obj("Camera Root", children=[
        cam, sun((55, -30, 0)),
        shape("Meadow", "Plane", "#a8dc7e", (0, 0, 0), (16, 1, 16)),
        *paths, *ponds, *things,
        obj("Anchor", (0, 0, 0)),
        obj("Region Low BL", (-60, -1, -62)), obj("Region Low TR", (60, 1, 60)),
        obj("Region High BL", (-75, -1, -80)), obj("Region High TR", (75, 1, 40)),
    ])
    write(os.path.join(SCENES, "EffectsCamera.json"), {"objects": [root]})


BUBBLE_COLOURS = ["#ff8fb1", "#7fd3ff", "#ffd36b", "#a8e67f"]
PREFABS = os.path.join(ROOT, "assets", "resources", "Entities", "Items", "Prefab")


def bubble_art():
    for i, c in enumerate(BUBBLE_COLOURS):
        write(os.path.join(TEXTURES, "EffectsBubble%d.json" % i),
              {"width": 128, "height": 128, "fill": "#ffffff00", "clamp": True,
               "shapes": [
                   {"type": "circle", "center": [64, 64], "radius": 58, "color": c + "ff",
                    "softness": 4},
                   {"type": "circle", "center": [64, 64], "radius": 48, "color": c + "66",
                    "softness": 18},
                   {"type": "circle", "center": [44, 42], "radius": 13, "color": "#ffffffdd",
                    "softness": 8},
                   {"type": "circle", "center": [84, 88], "radius": 5, "color": "#ffffff99",
                    "softness": 4}]})
    write(os.path.join(TEXTURES, "EffectsBubbleGlow.json"),
          {"width": 64, "height": 64, "fill": "#ffffff00", "clamp": True,
           "shapes": [{"type": "circle", "center": [32, 32], "radius": 30, "color": "#fff6c8aa",
                       "softness": 16}]})
    for i, c in enumerate(BUBBLE_COLOURS):
        name = "Bubble%d" % i
        tip = obj("Tip", (0.5, 0.5, -0.01), None, (0.3, 0.3, 1),
                  [comp("MeshFilter", Mesh="Primitive/Quad"),
                   comp("MeshRenderer", Shader="Unlit/Transparent",
                        Texture="Textures/EffectsBubbleGlow")])
        light = obj("BubbleLight", (0, 0, 0.01), None, (1, 1, 1),
                    [comp("MeshFilter", Mesh="Primitive/Quad"),
                     comp("MeshRenderer", Shader="Unlit/Transparent",
                          Texture="Textures/EffectsBubbleGlow")])
        bubble = obj(name, comps=[
            comp("MeshFilter"),
            comp("MeshRenderer", Shader="Unlit/Transparent", Texture="Textures/EffectsBubble%d" % i),
            comp("JellySprite", mMass=0.2, mGravityScale=0, mDrag=1.2, mFrequency=2.5,
                 mDampingRatio=0.15, mIsInterconnect=True, mCircleRadius=0.12, mVertexDensity=12),
            comp("P002Bubble", mTipObject=name + "/Tip")],
            children=[tip, light])
        write(os.path.join(PREFABS, name + ".json"), {"objects": [bubble]})


def scene_bubbles():
    clouds = []
    for i, (x, y, sc) in enumerate([(-5.5, 2.6, 1.4), (-3.8, 2.9, 1.0), (4.6, 2.4, 1.5),
                                    (6.0, 2.7, 1.0), (0.8, 3.3, 0.9)]):
        clouds.append(shape("Cloud %d" % i, "Sphere", "#ffffff", (x, y, 3), (sc * 1.8, sc, 0.4),
                            shader="Unlit/Color"))
    hills = [shape("Hill %d" % i, "Sphere", c, (x, -4.3, 2.5), (w, 3.2, 0.5), shader="Unlit/Color")
             for i, (x, w, c) in enumerate([(-5, 9, "#9fd67a"), (3.5, 10, "#8dcc6b"),
                                            (9, 7, "#a8dc7e")])]
    layout = [(0, 3, (-4.2, 0.6)), (1, 7, (-1.4, 1.4)), (2, 1, (1.4, 0.3)), (3, 10, (4.2, 1.1)),
              (1, 5, (-3.0, -1.6)), (0, 12, (0.2, -1.7)), (2, 8, (3.2, -1.4))]
    field = obj("Field", comps=[comp("BubbleField", Templates=[t for t, _, _ in layout],
                                     Numbers=[n for _, n, _ in layout],
                                     Positions=[list(p) for _, _, p in layout], PushForce=30)])
    root = obj("Bubbles Root", children=[
        camera((0, 0, -10), (0, 0, 0), bg="#cdeeff", extra=[comp("UICamera", EventType="World")]),
        *clouds, *hills, field,
        label("Title", "Drag the bubbles, tap to push  拖拖泡泡，点一点推一推", (0, 3.45, 0), 0.07),
    ])
    write(os.path.join(SCENES, "EffectsBubbles.json"), {"objects": [root]})


def scene_day_night():
    sun_light = obj("Sun", rot=(50, 10, 0),
                    comps=[comp("Light", Type="Directional", Intensity=1.1, Color="#fff1d6"),
                           comp("DemoTimeOfDay", lightSource="Day Root/Sun", cycleDuration=16)])
    blades = obj("Blades", (0, 3.1, -0.35), None, (1, 1, 1),
                 comps=[comp("AnimationScript", isAnimated=True, isRotating=True,
                             rotationAngle=[0, 0, 1], rotationSpeed=90)],
                 children=[shape("Blade %d" % i, "Box", "#fff6e6", (0, 0, 0), (0.28, 2.6, 0.06),
                                 (0, 0, 45 * i)) for i in range(4)])
    windmill = obj("Windmill", (3.2, 0, 1.5), children=[
        shape("Tower", "Cylinder", "#f2b27c", (0, 1.5, 0), (0.9, 1.5, 0.9)),
        shape("Cap", "Cone", "#ff7a59", (0, 3.3, 0), (1.3, 0.8, 1.3)),
        blades])
    house = obj("House", (-2.8, 0, 2.0), None, None, children=[
        shape("Walls", "Box", "#fff1dc", (0, 0.9, 0), (2.4, 1.8, 2.0)),
        shape("Roof", "Cone", "#ff8fa3", (0, 2.35, 0), (3.2, 1.2, 2.8)),
        shape("Door", "Box", "#d38b57", (0, 0.55, -1.01), (0.6, 1.1, 0.04)),
        shape("Window", "Box", "#ffe27a", (0.75, 1.2, -1.01), (0.45, 0.45, 0.04))])
    trees = []
    for i, (x, z) in enumerate([(-5.5, 4), (-0.6, 5.5), (6.2, 4.5), (-6.8, 0.5)]):
        trees.append(shape("Trunk %d" % i, "Cylinder", "#b67b4f", (x, 0.7, z), (0.3, 0.7, 0.3)))
        trees.append(shape("Crown %d" % i, "Sphere", "#7ccf6b", (x, 2.0, z), (1.6, 1.5, 1.6)))
    balloon = obj("Balloon", (0.6, 2.2, -0.5), (-90, 0, 0), (0.7, 0.7, 0.85),
                  [comp("MeshFilter", Mesh="Primitive/Sphere"),
                   comp("MeshRenderer", Shader="Mobile/Diffuse", Color="#ff9f5a"),
                   comp("AnimationScript", isAnimated=True, isFloating=True, floatSpeed=0.006,
                        floatRate=1.5)])
    flower = obj("Flower", (-0.9, 0.35, -1.6), None, (0.5, 0.5, 0.5),
                 [comp("MeshFilter", Mesh="Primitive/Sphere"),
                  comp("MeshRenderer", Shader="Mobile/Diffuse", Color="#f6a6ff"),
                  comp("AnimationScript", isAnimated=True, isScaling=True,
                       startScale=[0.45, 0.45, 0.45], endScale=[0.7, 0.7, 0.7], scaleSpeed=2,
                       scaleRate=1)])
    bird = obj("Bird", (6, 4.2, 0), None, None, comps=[comp("Orbit", degreesPerSecond=25)],
               children=[shape("Body", "Sphere", "#5bb8f0", (0, 0, 0), (0.45, 0.3, 0.3)),
                         shape("Wing", "Sphere", "#8fd0f5", (0, 0.12, 0), (0.2, 0.06, 0.6))])
    root = obj("Day Root", children=[
        camera((0, 3.2, -9.5), (12, 0, 0), bg="#3b4d78"),
        sun_light,
        shape("Sky", "Quad", "#bfe6ff", (0, 4, 12), (60, 30, 1)),
        shape("Meadow", "Plane", "#a8dc7e", (0, 0, 4), (3, 1, 2)),
        shape("Path", "Box", "#f3d9a4", (0, 0.01, -0.5), (2, 0.02, 7), (0, 20, 0)),
        house, windmill, *trees, balloon, flower, bird,
        shape("Title Plate", "Quad", CREAM, (0, 5.1, 0.02), (6.6, 0.55, 1), (12, 0, 0),
              shader="Unlit/Color"),
        label("Title", "Day and night go round  白天和黑夜轮流来", (0, 5.1, 0), 0.06),
    ])
    root["children"][-1]["transform"]["rotation"] = [12, 0, 0]
    write(os.path.join(SCENES, "EffectsDayNight.json"), {"objects": [root]})


# ---- The crowd: two soft little characters as glTF models, one mesh and one material each,
# so the 200 units of a crowd draw as two instanced batches.

RESOURCES = os.path.join(ROOT, "assets", "resources")
CROWD_LAYER = 9  # the units' layer: what the projector does not land on
CASTER_LAYER = 10  # the units' coarse outlines: the shadow camera's casters, hidden from the view


def _linear(hex_colour):
    h = hex_colour.lstrip("#")
    out = []
    for i in (0, 2, 4):
        c = int(h[i:i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return out


def _blob(centre, radii, colour, rings=7, sides=11):
    """An ellipsoid: positions, normals, colours and triangles (indices from 0)."""
    cx, cy, cz = centre
    rx, ry, rz = radii
    lin = _linear(colour)
    pos, nrm, col, tri = [], [], [], []
    for i in range(rings + 1):
        v = math.pi * i / rings
        for j in range(sides + 1):
            u = 2 * math.pi * j / sides
            nx, ny, nz = math.sin(v) * math.cos(u), math.cos(v), math.sin(v) * math.sin(u)
            pos.append((cx + rx * nx, cy + ry * ny, cz + rz * nz))
            n = (nx / rx, ny / ry, nz / rz)
            length = math.sqrt(sum(c * c for c in n)) or 1
            nrm.append(tuple(c / length for c in n))
            col.append(lin)
    for i in range(rings):
        for j in range(sides):
            a = i * (sides + 1) + j
            b = a + sides + 1
            # At the poles one of the two triangles has no area: left out, it costs nothing.
            if i > 0:
                tri += [a, a + 1, b]
            if i < rings - 1:
                tri += [a + 1, b + 1, b]
    return pos, nrm, col, tri


def write_glb(path, name, parts):
    """One node, one mesh of one vertex-coloured primitive, one white material."""
    import struct
    pos, nrm, col, tri = [], [], [], []
    for p, n, c, t in parts:
        base = len(pos)
        pos += p
        nrm += n
        col += c
        tri += [base + k for k in t]
    blob = bytearray()

    def view(data, fmt):
        off = len(blob)
        blob.extend(struct.pack("<%d%s" % (len(data), fmt), *data))
        while len(blob) % 4:
            blob.append(0)
        return off, len(blob) - off

    flat = lambda rows: [round(x, 5) for r in rows for x in r]
    views, accessors = [], []
    for rows, kind in ((pos, "VEC3"), (nrm, "VEC3"), (col, "VEC3")):
        off, size = view(flat(rows), "f")
        views.append({"buffer": 0, "byteOffset": off, "byteLength": size, "target": 34962})
        acc = {"bufferView": len(views) - 1, "componentType": 5126, "count": len(rows),
               "type": kind}
        if kind == "VEC3" and rows is pos:
            acc["min"] = [min(r[k] for r in rows) for k in range(3)]
            acc["max"] = [max(r[k] for r in rows) for k in range(3)]
        accessors.append(acc)
    off, size = view(tri, "H")
    views.append({"buffer": 0, "byteOffset": off, "byteLength": size, "target": 34963})
    accessors.append({"bufferView": 3, "componentType": 5123, "count": len(tri), "type": "SCALAR"})
    doc = {
        "asset": {"version": "2.0", "generator": "make_effects.py"},
        "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": [{"name": name, "primitives": [{
            "attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 2}, "indices": 3,
            "material": 0}]}],
        "materials": [{"name": name, "pbrMetallicRoughness": {
            "baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0, "roughnessFactor": 1}}],
        "buffers": [{"byteLength": len(blob)}], "bufferViews": views, "accessors": accessors,
    }
    text = json.dumps(doc, separators=(",", ":")).encode()
    while len(text) % 4:
        text += b" "
    out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(blob))
    out += struct.pack("<II", len(text), 0x4E4F534A) + text
    out += struct.pack("<II", len(blob), 0x004E4942) + bytes(blob)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out)


SKIN = "#ffd9b8"
EYES = "#5a3426"
CHEEKS = "#ff9fa8"


def crowd_character(dress, hair, female):
    """A round little person about 2.4 tall, facing +z. Seen from the demo's camera a unit
    is 40 to 200 pixels tall: eleven sides keep the outlines round, the small parts need fewer."""
    parts = [
        _blob((0, 0.72, 0), (0.46, 0.55, 0.42), dress),             # body
        _blob((0, 1.62, 0), (0.42, 0.4, 0.4), SKIN),                # head
        _blob((-0.2, 0.12, 0.05), (0.17, 0.12, 0.24), "#a0643e", 4, 8),  # feet
        _blob((0.2, 0.12, 0.05), (0.17, 0.12, 0.24), "#a0643e", 4, 8),
        _blob((-0.14, 1.66, 0.36), (0.055, 0.075, 0.04), EYES, 3, 6),   # eyes
        _blob((0.14, 1.66, 0.36), (0.055, 0.075, 0.04), EYES, 3, 6),
        _blob((-0.25, 1.52, 0.3), (0.07, 0.045, 0.03), CHEEKS, 3, 6),   # cheeks
        _blob((0.25, 1.52, 0.3), (0.07, 0.045, 0.03), CHEEKS, 3, 6),
    ]
    if female:
        parts += [_blob((0, 1.8, -0.04), (0.45, 0.3, 0.44), hair),       # hair cap
                  _blob((-0.42, 1.62, -0.05), (0.15, 0.18, 0.15), hair, 4, 8),  # buns
                  _blob((0.42, 1.62, -0.05), (0.15, 0.18, 0.15), hair, 4, 8)]
    else:
        parts += [_blob((0, 1.86, 0), (0.44, 0.24, 0.43), hair),        # cap
                  _blob((0, 1.8, 0.34), (0.3, 0.05, 0.2), hair, 3, 8)]  # its bill
    return parts


def crowd_caster(female):
    """The same person's outline in a few blobs, for the shadow texture only: there a unit
    is some 40 texels tall, and its full mesh would cost the shadow pass as much as the view."""
    shade = "#ffffff"
    parts = [
        _blob((0, 0.66, 0.02), (0.46, 0.62, 0.42), shade, 4, 8),    # body and feet
        _blob((0, 1.68, -0.02), (0.45, 0.46, 0.44), shade, 4, 8),   # head with hair or cap
    ]
    if female:
        parts += [_blob((-0.42, 1.62, -0.05), (0.15, 0.18, 0.15), shade, 3, 6),  # buns
                  _blob((0.42, 1.62, -0.05), (0.15, 0.18, 0.15), shade, 3, 6)]
    else:
        parts += [_blob((0, 1.8, 0.34), (0.3, 0.05, 0.2), shade, 3, 6)]  # the cap's bill
    return parts


def crowd_art():
    models = os.path.join(RESOURCES, "Entities", "Crowd")
    write_glb(os.path.join(models, "Female.glb"), "Female",
              crowd_character("#ff8fa3", "#b5653a", True))
    write_glb(os.path.join(models, "Male.glb"), "Male",
              crowd_character("#6fc3f0", "#ffc857", False))
    for name, female in (("Female", True), ("Male", False)):
        write_glb(os.path.join(models, name + "Caster.glb"), name + "Caster",
                  crowd_caster(female))
    # The unit templates the unit manager clones: the model, on the units' layer, with a
    # collider whose bounds the shadow's command buffer tests, and below it the coarse
    # outline that only the shadow camera draws.
    for name in ("Female", "Male"):
        root = obj(name, layer=CROWD_LAYER, comps=[
            comp("ModelInstance", Model="Entities/Crowd/" + name),
            comp("CapsuleCollider", Center=[0, 1.2, 0], Radius=0.5, Height=2.4)],
            children=[obj("Shadow Caster", layer=CASTER_LAYER, comps=[
                comp("ModelInstance", Model="Entities/Crowd/" + name + "Caster")])])
        write(os.path.join(RESOURCES, name + ".json"), {"objects": [root]})
    # The projector's material: reads "_ShadowTex", a soft cocoa shade.
    write(os.path.join(RESOURCES, "Effects", "Crowd", "CrowdShadowMat.mat.json"),
          {"shader": "ProjectorShadow/ShadowReceiver", "color": "#6b4a3a80"})


# Lit ground that lays the crowd's shared shadow in its own pass.
RECEIVER = "ProjectorShadow/Diffuse"


def scene_crowd():
    import random
    rng = random.Random(200)
    decor = []
    for i in range(70):
        x, z = rng.uniform(-58, 58), rng.uniform(-58, 58)
        if rng.random() < 0.35:
            decor.append(shape("Trunk %d" % i, "Cylinder", "#b67b4f", (x, 0.8, z), (0.4, 0.8, 0.4),
                               shader=RECEIVER))
            decor.append(shape("Crown %d" % i, "Sphere", rng.choice(["#7ccf6b", "#8fdc74"]),
                               (x, 2.4, z), (2.4, 2.1, 2.4), shader=RECEIVER))
        else:
            c = rng.choice(["#ff8fa3", "#ffd166", "#ff9f5a", "#f6a6ff", "#ffffff"])
            decor.append(shape("Flower %d" % i, "Sphere", c, (x, 0.3, z), (0.55, 0.55, 0.55),
                               shader=RECEIVER))
    sun_rot = (55, -100, 0)
    cam = camera((0, 20, -17), (50, 0, 0), bg="#bfe6ff", fov=40, extra=[
        comp("MoveZoomScreen", Player="Crowd Root/Anchor",
             MoveAbleBottomLeft="Crowd Root/Region Low BL", MoveAbleTopRight="Crowd Root/Region Low TR",
             MoveAbleBottomLeftWhenZoomToMaxY="Crowd Root/Region High BL",
             MoveAbleTopRightWhenZoomToMaxY="Crowd Root/Region High TR",
             MoveAbleBufferDistance=8, ZoomMinY=9, ZoomMaxY=32)])
    cam["components"][0]["settings"]["CullingMask"] = 0xFFFFFFFF & ~(1 << CASTER_LAYER)
    cam["children"] = [
        shape("Title Plate", "Quad", CREAM, (0, 1.42, 5.02), (3.9, 0.34, 1), shader="Unlit/Color"),
        label("Title", "Drag, wheel to zoom, Space switches the shadow  拖动、滚轮缩放、空格换影子",
              (0, 1.48, 5), 0.022),
        label("Mode", "", (0, 1.36, 5), 0.02, color="#b06a3d"),
    ]
    units = (1 << CROWD_LAYER) | (1 << CASTER_LAYER)
    shadow = obj("Shadow Projector", rot=sun_rot, comps=[
        comp("Projector", Orthographic=True, OrthographicSize=30, AspectRatio=1,
             NearClipPlane=0.1, FarClipPlane=100, IgnoreLayers=units,
             Material="Effects/Crowd/CrowdShadowMat"),
        comp("ProjectorShadow", mProjectorSize=30, mRenderTexSize=512,
             mLayerCaster=1 << CASTER_LAYER, mLayerIgnoreReceiver=units,
             mFollowObj="Crowd Root/Anchor", mFitView=True)])
    root = obj("Crowd Root", children=[
        cam, sun(sun_rot),
        shape("Meadow", "Plane", "#a8dc7e", (0, 0, 0), (14, 1, 14), shader=RECEIVER),
        shape("Path", "Box", "#f3d9a4", (0, 0.01, 6), (140, 0.02, 2.6), shader=RECEIVER),
        *decor,
        obj("Units", comps=[comp("UnitManager"),
                            comp("CrowdWander", ModeLabel="Crowd Root/Main Camera/Mode",
                                 Shadow="Crowd Root/Shadow Projector")]),
        shadow,
        obj("Anchor", (0, 0, 0)),
        obj("Region Low BL", (-55, -1, -60)), obj("Region Low TR", (55, 1, 52)),
        obj("Region High BL", (-70, -1, -80)), obj("Region High TR", (70, 1, 40)),
    ])
    write(os.path.join(SCENES, "EffectsCrowd.json"), {"objects": [root]})


def scene_planar_shadow():
    """A puppy walking a ring on the grass, its flat shadow turning as the sun goes round."""
    import random
    rng = random.Random(122)
    sun_light = obj("Sun", rot=(40, -40, 0),
                    comps=[comp("Light", Type="Directional", Intensity=1.05, Color="#fff1d6"),
                           comp("Orbit", degreesPerSecond=30)])
    puppy = obj("Puppy", (2.0, 0, 0), (0, 0, 0), (3.4, 3.4, 3.4), comps=[
        comp("Animation", PlayAutomatically=False),
        comp("ModelInstance", Model="Entities/Characters/Models/CH_01"),
        comp("ModelStart", Shader="Character/PlanarShadow Double Sided", Clip="A_walk"),
        comp("UpdateShadow", mLight="Shadow Root/Sun")])
    walk = obj("Walk", comps=[comp("Orbit", degreesPerSecond=-24)], children=[puppy])
    decor = []
    for i in range(18):
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(3.6, 7.5)
        x, z = r * math.cos(a), r * math.sin(a) + 1.5
        c = rng.choice(["#ff8fa3", "#ffd166", "#f6a6ff", "#ffffff", "#ff9f5a"])
        decor.append(shape("Flower %d" % i, "Sphere", c, (x, 0.18, z), (0.32, 0.32, 0.32)))
    for i, (x, z) in enumerate([(-5.2, 5.5), (5.6, 6.2), (-6.8, 1.2), (6.9, 2.0)]):
        decor.append(shape("Trunk %d" % i, "Cylinder", "#b67b4f", (x, 0.7, z), (0.35, 0.7, 0.35)))
        decor.append(shape("Crown %d" % i, "Sphere", "#7ccf6b", (x, 2.0, z), (1.7, 1.5, 1.7)))
    root = obj("Shadow Root", children=[
        camera((0, 4.2, -7.0), (30, 0, 0), bg="#bfe6ff", fov=45),
        sun_light,
        shape("Meadow", "Plane", "#a8dc7e", (0, 0, 3), (3, 1, 3)),
        shape("Ring", "Cylinder", "#f3d9a4", (0, 0.005, 0), (5.6, 0.005, 5.6)),
        shape("Ring Grass", "Cylinder", "#b8e48c", (0, 0.01, 0), (3.2, 0.005, 3.2)),
        walk, *decor,
        shape("Title Plate", "Quad", CREAM, (0, 2.75, 0.52), (7.0, 0.5, 1), (30, 0, 0),
              shader="Unlit/Color"),
        label("Title", "The puppy's shadow follows the sun  小狗的影子跟着太阳走", (0, 2.75, 0.5),
              0.055),
    ])
    root["children"][-1]["transform"]["rotation"] = [30, 0, 0]
    write(os.path.join(SCENES, "EffectsPlanarShadow.json"), {"objects": [root]})


if __name__ == "__main__":
    textures()
    scene_paint()
    scene_fluid()
    sprite_textures()
    scene_sprite()
    scene_scratch()
    cut_textures()
    scene_cut()
    scene_jelly()
    scene_camera()
    bubble_art()
    scene_bubbles()
    scene_day_night()
    crowd_art()
    scene_crowd()
    scene_planar_shadow()
