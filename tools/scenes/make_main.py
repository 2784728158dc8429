#!/usr/bin/env python3
"""Writes the yard scene "Main", its widget atlas, the templates its page clones, the talk
bubble and lock items and the yard's effects, all as JSON under assets/. The yard is made of
soft primitives (spheres, capsules, cylinders, rounded boxes) in warm colours; edit the
tables here, run it, commit both.

    python3 tools/scenes/make_main.py [--assets assets]
"""
import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_kit as kit  # noqa: E402
from scene_kit import comp, glow_draw, obj, template, write_json  # noqa: E402

ATLAS = "UI/Game/Atlas/GameAtlas"
PREFABS = "UI/Game/Prefabs/"
LIT = "Mobile/Diffuse"
FONT = "Noto Sans CJK SC"


def mesh(prim, colour, shader=LIT):
    return kit.mesh(prim, colour, shader)


def shape(name, prim, colour, pos=(0, 0, 0), scale=(1, 1, 1), rot=(0, 0, 0), children=None,
          extra=None, layer=None):
    return obj(name, pos, rot, scale, mesh(prim, colour) + (extra or []), children, layer=layer)


# ---------------------------------------------------------------- widgets

def sprite(name, sprite_name, w, h, depth, pos=(0, 0, 0), collider=False, extra=None,
           children=None, active=True, atlas=ATLAS, colour=None, kind=None):
    s = {"Atlas": atlas, "SpriteName": sprite_name, "Width": w, "Height": h, "Depth": depth}
    if colour:
        s["Color"] = colour
    if kind:
        s.update(kind)
    comps = [comp("UISprite", **s)]
    if collider:
        comps.append(comp("BoxCollider", Size=[w, h, 0]))
    return obj(name, pos, comps=comps + (extra or []), children=children, active=active,
               layer="UI")


def label(name, text, size, depth, w, h, pos=(0, 0, 0), colour="#ffffff", outline="#8a4b24",
          active=True):
    return obj(name, pos, comps=[comp("UILabel", Text=text, FontSize=size, Depth=depth, Width=w,
                                      Height=h, Color=colour, Effect="Outline",
                                      EffectColor=outline)],
               active=active, layer="UI")


def button(name, sprite_name, size, depth, pos=(0, 0, 0), drag=False, extra=None,
           children=None, active=True):
    comps = [comp("UIButton", NormalSprite=sprite_name)]
    if drag:
        comps.append(comp("DragObject", CanDragMove=False))
    return sprite(name, sprite_name, size[0], size[1], depth, pos, True, comps + (extra or []),
                  children, active)


def rounded(name, w, h, colour, gradient, radius, outline=4, outline_colour="#ffffff",
            draw=None, border=True):
    s = {"name": name, "size": [w, h],
         "draw": [{"shape": "roundrect", "radius": radius, "color": colour, "gradient": gradient,
                   "outline": outline, "outlineColor": outline_colour}] + (draw or [])}
    if border:
        b = radius + outline
        s["border"] = [b, b, b, b]
    return s


def round_button(name, colour, gradient, glyph=None, emoji=None, size=96, glyph_size=None,
                 glyph_colour="#ffffff"):
    # The button stands on a solid lip of its own deeper colour that holds the white rim all
    # round: a see-through dark shadow beside the rim filtered to a grey seam.
    deep = "#" + "".join("%02x" % round(int(gradient[i:i + 2], 16) * 0.78) for i in (1, 3, 5))
    inner = size - 10
    draw = [{"shape": "circle", "color": deep, "box": [1, 2, inner + 6, inner + 6]},
            {"shape": "circle", "color": colour, "gradient": gradient, "outline": 4,
             "outlineColor": "#ffffff", "box": [4, 4, inner, inner]}]
    if emoji:
        e = int(inner * 0.62)
        draw.append({"shape": "emoji", "text": emoji,
                     "box": [4 + (inner - e) // 2, 4 + (inner - e) // 2, e, e]})
    if glyph:
        g = glyph_size or int(inner * 0.5)
        draw.append({"shape": "glyph", "text": glyph, "font": "DejaVu Sans", "size": g,
                     "color": glyph_colour, "box": [4, 4, inner, inner]})
    return {"name": name, "size": [size, size], "draw": draw}


GAMES = [  # page, emoji, colour, gradient
    ("P001", "🛁", "#7fd6ff", "#3aa6e8"),
    ("P002", "🚗", "#ffb36b", "#f07c2e"),
    ("P003", "🍖", "#ff8fa3", "#e85c7a"),
    ("P004", "🥤", "#c8a6ff", "#8e6ae8"),
    ("P005", "🥏", "#8fe388", "#44b54a"),
    ("P006", "⚾", "#ffd86b", "#e8a92e"),
    ("P007", "🎈", "#ff9ad5", "#e060a8"),
]


def atlas():
    sprites = [
        round_button("Btn_Play", "#6fe07a", "#2fa843", glyph="▶", size=150, glyph_size=64),
        round_button("ArrowLeft", "#ffcf6b", "#f29a2e", glyph="◀", size=88, glyph_size=40),
        round_button("ArrowRight", "#ffcf6b", "#f29a2e", glyph="▶", size=88, glyph_size=40),
        round_button("Btn_Operate", "#ff9f6b", "#f06a3a", glyph="▲", size=96, glyph_size=42),
        round_button("Btn_NearView", "#7fd6ff", "#3aa6e8", emoji="🏡"),
        round_button("Btn_Fly", "#8fe388", "#44b54a", emoji="🦅"),
        round_button("Btn_Editor", "#c8a6ff", "#8e6ae8", emoji="🔨"),
        round_button("Btn_Goback", "#ffcf6b", "#f29a2e", glyph="↩", size=96, glyph_size=50),
        round_button("Btn_Photo", "#7fd6ff", "#3aa6e8", emoji="📷"),
        round_button("Btn_Dress", "#ff9ad5", "#e060a8", emoji="🎀"),
        round_button("Btn_GetDiamond", "#7fe6e0", "#2fb5b0", emoji="💎"),
        round_button("Btn_Invite", "#ffd86b", "#e8a92e", emoji="💌"),
        round_button("Btn_Feed", "#ffb36b", "#f07c2e", emoji="🦴"),
        round_button("Btn_Swap", "#ffcf6b", "#f29a2e", glyph="▲", size=80, glyph_size=36),
        round_button("Btn_Close", "#ff8f8f", "#e85c5c", glyph="✕", size=80, glyph_size=38),
        round_button("Btn_PhotoShortCut", "#ffd86b", "#e8a92e", emoji="📸"),
        rounded("bar_bg", 96, 96, "#fff6e6", "#ffe2b8", 30, 4, "#f0a04b"),
        rounded("panel_bg", 128, 128, "#fffaf0", "#ffe8c8", 40, 6, "#f0a04b"),
        rounded("ribbon", 160, 64, "#ff9f43", "#ee7b1f", 28, 4, "#ffffff"),
        rounded("frame", 120, 56, "#ffffff", "#fff0dc", 24, 4, "#f0a04b"),
        {"name": "curtain_l", "size": [64, 64],
         "draw": [{"shape": "rect", "color": "#ffcf8a", "gradient": "#ff9f6b"}]},
        {"name": "curtain_r", "size": [64, 64],
         "draw": [{"shape": "rect", "color": "#ffb0c8", "gradient": "#ff8fa3"}]},
        {"name": "mask", "size": [16, 16], "draw": [{"shape": "rect", "color": "#3a2a1aff"}]},
        {"name": "clear", "size": [8, 8], "draw": [{"shape": "rect", "color": "#ffffff00"}]},
        {"name": "light", "size": [128, 128],
         "draw": glow_draw("#fff6a880", "#ffffffaa", [32, 32, 64, 64])},
        {"name": "new", "size": [48, 48],
         "draw": [{"shape": "circle", "color": "#ff5a5a", "outline": 3, "outlineColor": "#ffffff"},
                  {"shape": "glyph", "text": "!", "font": "DejaVu Sans", "size": 30,
                   "color": "#ffffff"}]},
        {"name": "star", "size": [48, 48], "draw": [{"shape": "emoji", "text": "⭐"}]},
        {"name": "gem", "size": [64, 64], "draw": [{"shape": "emoji", "text": "💎"}]},
    ]
    for page, emoji, colour, gradient in GAMES:
        n = "main_game%s" % page[-2:]
        sprites.append(round_button(n, colour, gradient, emoji=emoji, size=112))
        sprites.append(round_button(n + "_s", "#e6ded2", "#c9bfb2", emoji=emoji, size=112))
    return {"padding": 2, "sprites": sprites}


# ---------------------------------------------------------------- UI templates

def stage_view_switch():
    # the column of view buttons folds down under the toggle when it turns; its top stays
    # below the corner menu's opened column
    column = [button("NearView", "Btn_NearView", (88, 88), 31, (0, 104, 0)),
              button("Fly", "Btn_Fly", (88, 88), 31, (0, 202, 0)),
              button("Editor", "Btn_Editor", (88, 88), 31, (0, 300, 0))]
    return template(obj("StageViewSwitch", layer="UI", children=[
        obj("Pos", (60, 54, 0), layer="UI", children=[
            button("Operate", "Btn_Operate", (90, 90), 32, children=column)])]))


def curtain(name):
    # each half covers the whole screen at the centre; 2000 units off it is out of sight
    return template(obj(name, layer="UI", comps=[comp("UIPanel", Depth=800)], children=[
        sprite("Left", "curtain_l", 2400, 2400, 1, (-2000, 0, 0)),
        sprite("Right", "curtain_r", 2400, 2400, 2, (2000, 0, 0)),
        sprite("EventMask", "clear", 4000, 4000, 0, collider=True)]))


def near_view_goback():
    return template(obj("NearViewGoBack", layer="UI", children=[
        button("Goback", "Btn_Goback", (96, 96), 30, (64, -64, 0)),
        button("Forward", "Btn_Photo", (96, 96), 30, (64, -168, 0))]))


def game_icon():
    return template(button("GameIcon", "Btn_Play", (150, 150), 30))


def main_game_box():
    icon = sprite("GameTemplate", "main_game01_s", 112, 112, 12, collider=True, children=[
        sprite("Icon", "main_game01", 112, 112, 13, kind={"Type": "Filled",
                                                          "FillDirection": "Radial360"}),
        sprite("New", "new", 40, 40, 14, (40, 40, 0), active=False)], active=False)
    return template(obj("MainGameBox", layer="UI", children=[
        obj("Background", (0, 0, 0), layer="UI", children=[
            sprite("Board", "bar_bg", 2400, 150, 10, (0, 60, 0), kind={"Type": "Sliced"}),
            obj("ScrollView", layer="UI",
                comps=[comp("UIPanel", Depth=40, Clipping="SoftClip", ClipSoftness=[8, 8]),
                       comp("UIScrollView", Movement="Horizontal", DisableDragIfFits=True)],
                children=[icon])]),
        button("SwapButton", "Btn_Swap", (80, 80), 45, (52, 52, 0))]))


def level_up_popup():
    return template(obj("LevelUpPopup", layer="UI", comps=[comp("UIPanel", Depth=600)], children=[
        sprite("mask", "mask", 4000, 4000, 0, collider=True),
        obj("content", layer="UI", children=[
            sprite("Board", "panel_bg", 460, 420, 2, kind={"Type": "Sliced"}),
            sprite("Ribbon", "ribbon", 340, 84, 4, (0, 200, 0), kind={"Type": "Sliced"}),
            label("Title", "Level up! 升级啦!", 36, 5, 320, 60, (0, 200, 0)),
            obj("PonyPos", (0, -150, -40), (0, 180, 0), (260, 260, 260), layer="UI"),
            label("LevelNum", "Lv.2", 46, 6, 200, 60, (0, 130, 0), "#ff8a3d", "#ffffff"),
            sprite("Gem", "gem", 56, 56, 6, (-40, -170, 0)),
            label("CoinNum", "0", 40, 6, 140, 56, (40, -170, 0), "#2fb5b0", "#ffffff"),
            sprite("TouchBoard", "clear", 460, 420, 3, collider=True,
                   extra=[comp("DragObject", CanDragMove=False)]),
            button("BtnClose", "Btn_Close", (80, 80), 8, (210, 190, 0))])]))


def game_get_popup():
    return template(obj("GameGetPopup", layer="UI", comps=[comp("UIPanel", Depth=650)], children=[
        sprite("mask", "mask", 4000, 4000, 0, collider=True),
        obj("content", layer="UI", children=[
            sprite("GameGet01", "light", 360, 360, 3),
            sprite("GameGetIcon", "main_game01", 112, 112, 5),
            label("Title", "New game! 新游戏!", 40, 6, 420, 60, (0, 170, 0))]),
        obj("GameGet02", layer="UI", children=[sprite("Spark", "star", 48, 48, 7)])]))


def select_pony_info():
    return template(obj("SelectPonyInfo", (0, 60, 0), layer="UI", children=[
        sprite("Frame", "frame", 160, 64, 20, collider=True, kind={"Type": "Sliced"},
               extra=[comp("DragObject", CanDragMove=False, NoTouchEffect=True)]),
        label("LevelNum", "Lv.1", 32, 21, 140, 48, colour="#ff8a3d", outline="#ffffff"),
        sprite("Locked", "clear", 8, 8, 21), sprite("Opened", "clear", 8, 8, 21)]))


def take_photo_short_cut():
    return template(obj("TakePhotoShortCut", layer="UI", children=[
        button("Icon", "Btn_PhotoShortCut", (96, 96), 30, (70, 200, 0)),
        sprite("new", "new", 40, 40, 31, (105, 235, 0))]))


# ---------------------------------------------------------------- 3D items and effects

def bubble():
    # the talk bubble over a puppy: a cloud with either a paw call or a game's picture
    games = []
    for page, emoji, colour, gradient in GAMES:
        games.append(obj(page, (0, 0.01, -0.03), active=False, children=[
            shape("Disc", "Sphere", colour, (0, 0, 0), (0.13, 0.13, 0.03)),
            obj("Mark", (0, 0, -0.02), comps=[comp("TextMesh", Text=emoji, FontSize=64,
                                                    CharacterSize=0.0016, Anchor="MiddleCenter",
                                                    Color="#ffffff")])]))
    call = obj("CallObject", (0, 0.01, -0.03), active=False, children=[
        shape("Pad", "Sphere", "#ff8a3d", (0, -0.015, 0), (0.07, 0.06, 0.03)),
        shape("Toe1", "Sphere", "#ff8a3d", (-0.045, 0.04, 0), (0.03, 0.035, 0.02)),
        shape("Toe2", "Sphere", "#ff8a3d", (-0.015, 0.058, 0), (0.03, 0.035, 0.02)),
        shape("Toe3", "Sphere", "#ff8a3d", (0.018, 0.058, 0), (0.03, 0.035, 0.02)),
        shape("Toe4", "Sphere", "#ff8a3d", (0.047, 0.04, 0), (0.03, 0.035, 0.02))])
    big = (1.5, 1.5, 1.5)
    for g in games + [call]:
        g["transform"]["scale"] = list(big)
    return template(obj("DialogBoxTips", (0, 0.16, 0), layer="Bubble",
                        comps=[comp("BoxCollider", Size=[0.36, 0.33, 0.12])], children=[
        obj("BgTexture", scale=big, children=[
            shape("Cloud", "Sphere", "#ffffff", (0, 0, 0), (0.22, 0.19, 0.06)),
            shape("Puff1", "Sphere", "#ffffff", (-0.09, -0.05, 0), (0.1, 0.09, 0.05)),
            shape("Puff2", "Sphere", "#ffffff", (0.09, -0.05, 0), (0.1, 0.09, 0.05)),
            shape("Tail", "Sphere", "#ffffff", (0, -0.12, 0), (0.05, 0.05, 0.03))]),
        call] + games))


def particle(name, colour, colours, *, looping, rate=0, bursts=None, lifetime=(0.5, 0.9),
             speed=(0.2, 0.6), size=0.05, radius=0.1, shape_="Sphere", gravity=-0.05,
             tex=None, duration=1.0, play=True, children=None, pos=(0, 0, 0)):
    settings = {"Duration": duration, "Looping": looping, "PlayOnAwake": play,
                "StartLifetime": list(lifetime), "StartSpeed": list(speed), "StartSize": size,
                "StartColor": colour, "GravityModifier": gravity, "MaxParticles": 64,
                "SimulationSpace": "World", "RateOverTime": rate, "Shape": shape_,
                "ShapeRadius": radius, "SizeOverLifetime": [[0, 0.3], [0.2, 1], [1, 0]],
                "ColorOverLifetime": [[0, colours[0]], [0.5, colours[1]], [1, colours[2]]]}
    if bursts:
        settings["Bursts"] = bursts
    return obj(name, pos, comps=[comp("ParticleSystem", **settings),
                                 comp("ParticleSystemRenderer", Shader="Particles/Additive",
                                      Texture=tex)], children=children)


def spark_tex():
    return {"width": 32, "height": 32, "fill": "#ffffff00", "clamp": True,
            "shapes": [{"type": "circle", "center": [16, 16], "radius": 15,
                        "color": "#ffffffff", "softness": 12}]}


def ring_tex():
    return {"width": 64, "height": 64, "fill": "#ffffff00", "clamp": True,
            "shapes": [{"type": "circle", "center": [32, 32], "radius": 30,
                        "color": "#ffffffff", "softness": 6},
                       {"type": "circle", "center": [32, 32], "radius": 22,
                        "color": "#ffffff00", "softness": 4}]}


def effects():
    out = {}
    t = "Particles/%s/Spark"
    out["move_tip"] = template(obj("move_tip", comps=[comp("AutoDestroy", Delay=1.2)], children=[
        particle("Ring", "#fff2a8", ["#fff2a8", "#ffcf6b", "#ff9f4300"], looping=False,
                 bursts=[[0, 14]], speed=(0.3, 0.5), size=0.04, radius=0.05, gravity=0,
                 shape_="Sphere", tex=t % "move_tip", lifetime=(0.4, 0.6))]))
    out["touch_dog"] = template(particle(
        "touch_dog", "#ffb0c8", ["#ffd0e0", "#ff8fa3", "#ff8fa300"], looping=True, rate=24,
        speed=(0.05, 0.2), size=0.04, radius=0.03, gravity=-0.1, tex=t % "touch_dog",
        play=False))
    out["SelectDog"] = template(obj("SelectDog", children=[
        obj("Ring", (0, 0.002, 0), (90, 0, 0), (0.42, 0.42, 0.42),
            comps=[comp("MeshFilter", Mesh="Primitive/Quad"),
                   comp("MeshRenderer", Shader="Particles/Additive",
                        Texture="Particles/SelectDog/Ring", Color="#ffd86b")]),
        particle("Glow", "#fff2a8", ["#fff6c8", "#ffd86b", "#ff9f4300"], looping=True, rate=10,
                 speed=(0.05, 0.15), size=0.03, radius=0.16, shape_="Sphere", gravity=-0.08,
                 tex=t % "SelectDog")]))
    out["Lock"] = template(particle(
        "Lock", "#ffd84a", ["#fff6a8", "#ffd166", "#ff9f4300"], looping=False,
        bursts=[[0, 28], [0.15, 14]], speed=(0.4, 1.1), tex=t % "Lock"))
    out["Star_05"] = template(obj("Star_05", comps=[comp("AutoDestroy", Delay=1.0)], children=[
        particle("Stars", "#fff2a8", ["#ffffff", "#ffd86b", "#ff9f4300"], looping=False,
                 bursts=[[0, 16]], speed=(40, 120), size=14, radius=20, gravity=0,
                 tex=t % "Star", lifetime=(0.3, 0.6))]))
    return out


# ---------------------------------------------------------------- the yard

PALETTE = {"grass": "#8fd36a", "grass2": "#7cc45a", "path": "#f4d9a6", "fence": "#fff3e0",
           "rail": "#ffe2b8", "trunk": "#c98a4b", "leaf": "#6cc04a", "leaf2": "#8fd36a",
           "house": "#ff9f6b", "roof": "#e85c5c", "door": "#8a4b24"}


def tree(name, x, z, s, hue):
    return obj(name, (x, 0, z), scale=(s, s, s), children=[
        shape("Trunk", "Cylinder", PALETTE["trunk"], (0, 0.45, 0), (0.22, 0.45, 0.22)),
        shape("Crown", "Sphere", hue, (0, 1.15, 0), (1.0, 0.9, 1.0)),
        shape("Crown2", "Sphere", PALETTE["leaf2"], (0.3, 0.95, -0.2), (0.6, 0.55, 0.6)),
        shape("Crown3", "Sphere", PALETTE["leaf2"], (-0.32, 0.9, -0.1), (0.55, 0.5, 0.55)),
        obj("Block", (0, 0.5, 0), comps=[comp("NavMeshSource", Shape="Box", Size=[0.5, 1, 0.5],
                                              Walkable=False)])])


def flower(name, x, z, colour):
    return obj(name, (x, 0, z), children=[
        shape("Stem", "Cylinder", "#5fb04a", (0, 0.06, 0), (0.015, 0.06, 0.015)),
        shape("Bloom", "Sphere", colour, (0, 0.13, 0), (0.07, 0.05, 0.07)),
        shape("Heart", "Sphere", "#fff2a8", (0, 0.15, 0), (0.03, 0.025, 0.03))])


def bush(name, x, z, s):
    return obj(name, (x, 0, z), scale=(s, s, s), children=[
        shape("A", "Sphere", PALETTE["leaf"], (0, 0.2, 0), (0.5, 0.4, 0.45)),
        shape("B", "Sphere", PALETTE["leaf2"], (0.25, 0.15, 0.05), (0.35, 0.3, 0.35)),
        shape("C", "Sphere", PALETTE["leaf2"], (-0.25, 0.15, 0.05), (0.35, 0.3, 0.35))])


def dog_house(x, z):
    return obj("DogHouse", (x, 0, z), (0, -15, 0), children=[
        shape("Body", "Box", PALETTE["house"], (0, 0.35, 0), (0.9, 0.7, 0.8)),
        shape("RoofL", "Box", PALETTE["roof"], (-0.26, 0.85, 0), (0.62, 0.1, 0.95), (0, 0, 38)),
        shape("RoofR", "Box", PALETTE["roof"], (0.26, 0.85, 0), (0.62, 0.1, 0.95), (0, 0, -38)),
        shape("Door", "Capsule", PALETTE["door"], (0, 0.27, -0.401), (0.34, 0.2, 0.02)),
        shape("Bone", "Capsule", "#ffffff", (0, 0.62, -0.405), (0.06, 0.1, 0.02), (0, 0, 90)),
        obj("Block", (0, 0.4, 0), comps=[comp("NavMeshSource", Shape="Box", Size=[1.0, 0.8, 0.9],
                                              Walkable=False)])])


def fence(x0, x1, z):
    parts = []
    n = int(round((x1 - x0) / 0.6))
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        parts.append(shape("Post%02d" % i, "Capsule", PALETTE["fence"], (x, 0.25, z),
                           (0.09, 0.16, 0.09)))
    mid = (x0 + x1) / 2
    # a rail is a few pixels thick and its ends sit inside the end posts, so a cylinder
    # reads the same as a capsule at a sixth of the triangles
    for j, y in enumerate((0.18, 0.34)):
        parts.append(shape("Rail%d" % j, "Cylinder", PALETTE["rail"], (mid, y, z),
                           (0.05, (x1 - x0) / 2, 0.05), (0, 0, 90)))
    return parts


def yard():
    rnd = random.Random(14)
    art = []
    ground = obj("Ground", (3, 0, 3), layer="Ground", comps=[
        comp("MeshFilter", Mesh="Primitive/Plane"),
        comp("MeshRenderer", Shader=LIT, Color=PALETTE["grass"]),
        comp("BoxCollider", Size=[10, 0.02, 10], Center=[0, -0.01, 0])], scale=(2.6, 1, 2.2))
    art.append(ground)
    # a soft hill line and the sky-side meadow behind the fence
    art.append(shape("Meadow", "Sphere", PALETTE["grass2"], (3, -1.2, 14), (40, 3.2, 10)))
    for i, (x, s) in enumerate([(-6, 6), (2, 8), (11, 7), (18, 6)]):
        art.append(shape("Hill%d" % i, "Sphere", "#a8dc7a", (x, -1.0, 17), (s * 2, s * 0.6, 4)))
    # the path from the front to the dog house
    for i in range(9):
        x = 0.2 + i * 0.8
        z = 1.2 + 0.35 * math.sin(i * 0.9)
        art.append(shape("Path%02d" % i, "Cylinder", PALETTE["path"], (x, 0.004, z),
                         (0.62, 0.004, 0.46)))
    art.append(obj("FenceBack", children=fence(-3.4, 9.6, 6.4)))
    art.append(obj("FenceLeft", (-3.6, 0, 2.5), (0, 90, 0), children=fence(-3.6, 3.6, 0)))
    art.append(obj("FenceRight", (9.8, 0, 2.5), (0, 90, 0), children=fence(-3.6, 3.6, 0)))
    art.append(dog_house(7.6, 5.2))
    for i, (x, z, s) in enumerate([(-2.6, 5.6, 1.1), (1.2, 7.0, 1.4), (4.6, 7.2, 1.2),
                                   (9.0, 6.9, 1.3), (-3.0, 2.0, 0.9)]):
        art.append(tree("Tree%d" % i, x, z, s, PALETTE["leaf"]))
    for i, (x, z, s) in enumerate([(-1.4, 6.0, 1.0), (3.0, 6.1, 0.9), (6.0, 6.0, 1.1),
                                   (9.2, 4.0, 0.9)]):
        art.append(bush("Bush%d" % i, x, z, s))
    colours = ["#ff8fa3", "#ffd86b", "#c8a6ff", "#ff9f6b", "#7fd6ff", "#ffffff"]
    for i in range(26):
        x = rnd.uniform(-3.2, 9.4)
        z = rnd.choice([rnd.uniform(0.1, 0.7), rnd.uniform(5.4, 6.2)])
        art.append(flower("Flower%02d" % i, x, z, colours[i % len(colours)]))
    art.append(shape("Ball", "Sphere", "#ff5a5a", (5.1, 0.09, 3.3), (0.18, 0.18, 0.18)))
    art.append(shape("Bowl", "Cylinder", "#7fd6ff", (6.9, 0.04, 4.3), (0.32, 0.04, 0.32)))
    # walkable ground for the puppies inside the fence
    art.append(obj("NavGround", (3, 0, 2.6), comps=[
        comp("NavMeshSource", Shape="Quad", Size=[12.6, 0, 7.0]),
        comp("NavMeshSurface", AgentRadius=0.1, AgentHeight=0.5, CellSize=0.06, StepHeight=0.1,
             TileSize=64)]))
    return art


PUPPY_SPOTS = [(-0.8, 2.2), (0.4, 3.4), (1.0, 1.6), (-1.6, 3.8),
               (2.6, 2.4), (3.4, 3.8), (4.2, 1.8), (2.2, 4.6),
               (5.6, 2.8), (6.6, 1.8), (7.2, 3.6), (5.2, 4.6)]


def roaming():
    sets = []
    for i, cx in enumerate((0.0, 3.0, 6.2)):
        sets.append(obj("RoamSet%d" % (i + 1), comps=[comp(
            "RandomPoints", Width=4.2, Height=4.4, WidthTileNum=6, HeightTileNum=6,
            CenterPosX=3, CenterPosY=3, CenterRadius=1.2, Offset=[cx, 2.8])]))
    return sets


def camera_mark(name, pos, rot, fov, mn, mx, params=True):
    comps = [comp("CameraParams", FieldOfView=fov, MinCameraDistance=mn,
                  MaxCameraDistance=mx)] if params else None
    return obj(name, pos, rot, comps=comps)


def ui_root():
    anchors = []
    sides = ["Center", "TopRight", "TopLeft", "Top", "Right", "Left", "Bottom", "BottomLeft",
             "BottomRight"]
    content = {
        "Center": [obj("MainTouch", layer="UI", comps=[
            comp("UIWidget", Width=4000, Height=4000, Depth=-10),
            comp("BoxCollider", Size=[4000, 4000, 0]), comp("MainTouch")])],
        # the close-up's back and photo buttons come in below the dress button, all three
        # above the mini-game bar
        "Right": [button("BtnDress", "Btn_Dress", (96, 96), 30, (-64, 40, 0), drag=True),
                  button("GetDiamond", "Btn_GetDiamond", (96, 96), 30, (-64, 20, 0), drag=True,
                         active=False),
                  button("AppInvite", "Btn_Invite", (96, 96), 30, (-64, 70, 0), drag=True,
                         active=False)],
        "BottomLeft": [button("BtnFeed", "Btn_Feed", (96, 96), 30, (170, 64, 0), drag=True,
                              active=False)],
    }
    for side in sides:
        anchors.append(obj("Screen_" + side, layer="UI",
                           comps=[comp("UIAnchor", Side=side)], children=content.get(side)))
    # each arrow under an anchor of its side, so its offset is in UI units at any size; they
    # stand in from the edges, clear of the view buttons' column at the left
    arrows = obj("ArrowPanel", layer="UI", children=[
        obj("LeftSide", layer="UI", comps=[comp("UIAnchor", Side="Left", RunOnlyOnce=True)],
            children=[button("ArrowLeft", "ArrowLeft", (88, 88), 25, (180, 20, 0), drag=True)]),
        obj("RightSide", layer="UI", comps=[comp("UIAnchor", Side="Right", RunOnlyOnce=True)],
            children=[button("ArrowRight", "ArrowRight", (88, 88), 25, (-180, 20, 0),
                             drag=True)])])
    return obj("UI Root", layer="UI", comps=[
        comp("UIRoot", ScalingStyle="FixedSize", ManualHeight=720),
        comp("UIPanel", Depth=0)], children=[
        obj("Camera", layer="UI", comps=[
            comp("Camera", Orthographic=True, OrthographicSize=1, NearClipPlane=-10,
                 FarClipPlane=10, Depth=1, ClearFlags="Depth", CullingMask=32),
            comp("UICamera", EventType="UI", EventReceiverMask=32)]),
        obj("UILight", (0, 0, 0), (20, -30, 0), comps=[
            comp("Light", Type="Directional", Intensity=1.0, CullingMask=32)]),
        ] + anchors + [arrows])


def dark_mask():
    # the editor darkens the yard's ground through it; its centre lies beyond the grid's, so
    # the grid display draws over it
    return obj("DarkMask", (3, 0.003, 8), (90, 0, 0), (40, 30, 1), active=False, comps=[
        comp("MeshFilter", Mesh="Primitive/Quad"),
        comp("MeshRenderer", Shader="Unlit/Transparent", Color="#00000000")])


def scene():
    marks = [camera_mark("Cam00%d" % (i + 1), (x, 1.05, -1.5), (16, 0, 0), 50, 2, 12, False)
             for i, x in enumerate((0.0, 3.0, 6.0))]
    presets = [camera_mark("StandardCamera", (0.0, 1.05, -1.5), (16, 0, 0), 50, 2, 12),
               camera_mark("NearCamera", (0.0, 0.9, -1.6), (12, 0, 0), 50, 1, 6),
               camera_mark("FlyCamera", (3.0, 6.2, -3.6), (50, 0, 0), 50, 3, 12),
               camera_mark("EditorCamera", (3.0, 8.0, -1.8), (64, 0, 0), 50, 4, 14)]
    anchors = [obj(str(1001 + i), (x + 0.3, 0, z - 0.2)) for i, (x, z) in enumerate(PUPPY_SPOTS)]
    animals = [obj(str(1001 + i), (x, 0, z), (0, 180 + (i * 47) % 90 - 45, 0))
               for i, (x, z) in enumerate(PUPPY_SPOTS)]
    main_camera = obj("Main Camera", (0.0, 1.05, -1.5), (16, 0, 0), tag="MainCamera", comps=[
        comp("Camera", FieldOfView=50, NearClipPlane=0.1, FarClipPlane=60, Depth=0,
             ClearFlags="SolidColor", BackgroundColor="#bfe8ff", CullingMask=-33),
        comp("AudioListener"),
        # the building editor switches it on to let the yard's buildings take touches
        dict(comp("UICamera", EventType="World", EventReceiverMask=-33), enabled=False),
        comp("CameraMoveZoom", GroundHeight=0, MoveSmoothness=6, MinCameraDis=3, MaxCameraDis=12,
             GroundRegionPolys=[[-3, -1], [9.4, -1], [9.4, 6], [-3, 6]])])
    # the building grid (its map comes with the building library): the yard's fixed props as
    # obstacles, whose boxes block the cells, and the grid display the editor touches
    blocks = [("DogHouse", (7.6, 0.4, 5.2), (1.1, 0.8, 1.0)), ("Tree0", (-2.6, 0.5, 5.6), (0.6, 1, 0.6)),
              ("Tree4", (-3.0, 0.5, 2.0), (0.5, 1, 0.5)), ("Bush0", (-1.4, 0.2, 6.0), (0.9, 0.4, 0.8)),
              ("Bush1", (3.0, 0.2, 6.1), (0.8, 0.4, 0.7)), ("Bush2", (6.0, 0.2, 6.0), (0.9, 0.4, 0.8)),
              ("Bush3", (9.2, 0.2, 4.0), (0.8, 0.4, 0.7)), ("Bowl", (6.9, 0.05, 4.3), (0.4, 0.1, 0.4))]
    building = obj("Building", active=True, children=[
        obj("GridShower", comps=[comp("MeshFilter", Mesh="Primitive/Quad"),
                                 comp("MeshRenderer", Shader="Unlit/Transparent",
                                      Color="#ffffff55", Texture="Textures/BuildingGridCell"),
                                 comp("BoxCollider", Size=[1, 1, 0]),
                                 comp("WudgeEventDelegate")]),
        obj("Obstacles", children=[obj(n, comps=[comp("BoxCollider", Center=list(c), Size=list(sz))])
                                   for n, c, sz in blocks])])
    page = obj("MainScene", comps=[comp("MainScene", mRandomList=[
        "Art/Roam/RoamSet1", "Art/Roam/RoamSet2", "Art/Roam/RoamSet3"])])
    return {"objects": [
        ui_root(),
        main_camera,
        obj("Sun", (0, 5, 0), (48, -35, 0), comps=[
            comp("Light", Type="Directional", Intensity=1.05, CullingMask=-33)]),
        obj("Art", children=yard() + [obj("Roam", children=roaming()), dark_mask()]),
        obj("Animals", children=animals),
        obj("AniFlyRoot", children=anchors),
        obj("CameraMarks", children=marks + presets),
        building,
        page]}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(here, "..", "..", "assets"))
    args = ap.parse_args()
    out = os.path.normpath(args.assets)
    res = os.path.join(out, "resources")

    def put(path, data):
        write_json(os.path.join(res, path + ".json"), data)

    write_json(os.path.join(out, "scenes", "Main.json"), scene())
    put(ATLAS, atlas())
    put(PREFABS + "StageViewSwitch", stage_view_switch())
    put(PREFABS + "SwitchPage", curtain("SwitchPage"))
    put(PREFABS + "StageSwitchPage", curtain("StageSwitchPage"))
    put(PREFABS + "NearViewGoBack", near_view_goback())
    put(PREFABS + "GameIcon", game_icon())
    put(PREFABS + "MainGameBox", main_game_box())
    put(PREFABS + "LevelUpPopup", level_up_popup())
    put(PREFABS + "GameGetPopup", game_get_popup())
    put(PREFABS + "SelectPonyInfo", select_pony_info())
    put(PREFABS + "TakePhotoShortCut", take_photo_short_cut())
    put("Entities/Items/Prefab/DialogBoxTips", bubble())
    for name, data in effects().items():
        folder = "Star" if name == "Star_05" else name
        put("Particles/%s/%s" % (folder, name), data)
        put("Particles/%s/Spark" % folder, spark_tex())
    put("Particles/SelectDog/Ring", ring_tex())


if __name__ == "__main__":
    main()
