#!/usr/bin/env python3
"""Writes the dress-up page "DressUp": a turntable in a warm dressing room, the dress chest
with its four tabs and entries, the tips popup, the colour wheel and the icon atlas.

    python3 tools/scenes/make_dressup.py [--assets assets]
"""
import argparse
import colorsys
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_kit import (box, circle_sprite, comp, label, main_camera, obj, panel_sprite,  # noqa
                       particles, scene, shape, sprite, sun, template, ui,
                       ui_root, write_json)

ATLAS = "UI/Game/Atlas/DressUp"
GAME_ATLAS = "UI/Game/Atlas/Game"
BROWN = "#5d4037"

HATS = [i for i in range(1, 28) if i != 15]
# Each icon shows the model it puts on: hats come in thirteen kinds, (id - 1) % 13 (top hat,
# party cone, beanie, cap, crown, cowboy, bow, flower crown, witch, chef, bunny ears,
# propeller beanie, halo); glasses and collars one kind per id, the last glasses rows
# wearing the seventh pair (tools/art/make_puppies.py).
HAT_EMOJI = ["🎩", "🥳", "🧶", "🧢", "👑", "🤠", "🎀", "🌸", "🧙", "🍳", "🐰", "🌀", "😇"]
GLASSES_EMOJI = ["👓", "🤓", "🕶", "😍", "🤩", "🥽", "🧐"]
COLLAR_EMOJI = ["🏷", "🔔", "🎀", "🏷", "💎", "🧣"]
HAT_COLOURS = ["#ffcdd2", "#ffe0b2", "#fff9c4", "#c8e6c9", "#b3e5fc", "#d1c4e9", "#f8bbd0"]
# The wheel's hues in segment order; -1 is the dress's own colours.
HUES = [-1, 0, 30, 310, 151, 184, 212, 288]
# (location, tab caption, tab emoji)
TABS = [("cloth", "Cloth 衣服", "👕"), ("hat", "Hat 帽子", "🎩"),
        ("collar", "Collar 项圈", "🎀"), ("glass", "Glasses 眼镜", "👓")]


def hue_colour(h):
    r, g, b = colorsys.hsv_to_rgb(h / 360.0, 0.62, 0.97)
    return "#%02x%02x%02x" % (int(r * 255), int(g * 255), int(b * 255))


def icon(name, emoji, bg):
    return circle_sprite(name, 112, bg, "#ffffff", 5, "#ffffff", emoji=emoji, glyph_size=70)


def atlas():
    s = [panel_sprite("chest", 96, 96, 36, "#fff3e0", "#ffe0b2", 6, "#ffffff"),
         panel_sprite("tab", 96, 96, 30, "#ffcc80", "#ffa726", 5, "#ffffff"),
         panel_sprite("tab_on", 96, 96, 30, "#fff8e1", "#ffe0b2", 5, "#ff8a65"),
         panel_sprite("popup", 96, 96, 36, "#fff8e1", "#ffe0b2", 6, "#ffb74d"),
         panel_sprite("split", 24, 8, 3, "#ffcc80", None, 0),
         {"name": "frame", "size": [140, 140],
          "draw": [{"shape": "circle", "color": "#ffffff00", "outline": 9,
                    "outlineColor": "#ff7043"}]},
         circle_sprite("new", 56, "#ef5350", "#e53935", 3, glyph="N", glyph_size=30),
         circle_sprite("wheel", 220, "#fff8e1", "#ffe0b2", 8, "#ffb74d"),
         circle_sprite("hub", 70, "#ffffff", "#fff3e0", 5, "#ffb74d", emoji="🎨", glyph_size=40),
         circle_sprite("pointer", 48, "#ff7043", "#f4511e", 4, glyph="▼", glyph_size=26),
         circle_sprite("GiftBox_02", 112, "#f8bbd0", "#f48fb1", 5, emoji="🎁", glyph_size=70)]
    for h in HUES:
        if h < 0:
            s.append(circle_sprite("seg_own", 56, "#ffffff", "#e0e0e0", 4, "#ffffff",
                                   glyph="★", glyph_colour="#ffb74d", glyph_size=30))
        else:
            s.append(circle_sprite("seg_%d" % h, 56, hue_colour(h), None, 4, "#ffffff"))
    for n, (loc, _, e) in enumerate(TABS):
        s.append(circle_sprite("tabicon_" + loc, 72, "#ffffff00", outline=0, emoji=e,
                               glyph_size=52))
    for i in HATS:
        s.append(icon("CH_Hat_%02d" % i, HAT_EMOJI[(i - 1) % len(HAT_EMOJI)],
                      HAT_COLOURS[i % len(HAT_COLOURS)]))
    for i in range(1, 11):
        s.append(icon("Icon_Glasses_%02d" % i, GLASSES_EMOJI[min(i, 7) - 1],
                      HAT_COLOURS[(i + 2) % len(HAT_COLOURS)]))
    for i in range(1, 7):
        s.append(icon("Icon_Collar_%02d" % i, COLLAR_EMOJI[i - 1],
                      HAT_COLOURS[(i + 4) % len(HAT_COLOURS)]))
    return {"padding": 2, "sprites": s}


def chest_item():
    return template(ui("DressChestItem", comps=[box(150, 150), comp("DragObject")], children=[
        ui("Split", (0, -84, 0), [sprite(ATLAS, "split", 130, 6, 11, Type="Sliced")]),
        ui("Icon", comps=[sprite(ATLAS, "GiftBox_02", 112, 112, 13)]),
        ui("Selected", comps=[sprite(ATLAS, "frame", 140, 140, 14)]),
        ui("New", (48, 48, 0), [sprite(ATLAS, "new", 48, 48, 15)]),
    ]))


def wheel():
    """Eight colour dots round a ring; the one under the pointer is worn. Dot i sits where
    the pointer is when the wheel is turned by 45 * i degrees."""
    import math
    dots = []
    for i, h in enumerate(HUES):
        a = math.radians(90 - 45 * i)
        name = "seg_own" if h < 0 else "seg_%d" % h
        dots.append(ui(str(i + 1), (78 * math.cos(a), 78 * math.sin(a), 0),
                       [sprite(ATLAS, name, 52, 52, 33), box(52, 52)]))
    # The box moves a tiny local step to hide; its parent's scale makes that step a slide
    # off the right edge of the screen.
    return ui("ColoredTapeRoot", (-125, 330, 0), scale=(2500, 2500, 1), children=[
        ui("ColoredTapeBox", children=[
            ui("Art", scale=(1 / 2500.0, 1 / 2500.0, 1), children=[
                ui("Rim", comps=[sprite(ATLAS, "wheel", 210, 210, 31)]),
                ui("ColoredTape", children=dots),
                ui("Hub", comps=[sprite(ATLAS, "hub", 64, 64, 34)]),
                ui("Pointer", (0, 118, 0), [sprite(ATLAS, "pointer", 40, 40, 35)]),
                ui("ColoredTapeWidget", comps=[sprite(ATLAS, "split", 210, 210, 40, Color=[1, 1, 1, 0]),
                                                box(210, 210), comp("DragObject")]),
            ])])])


def chest():
    tabs, lists = [], []
    for n, (loc, caption, _) in enumerate(TABS):
        y = 470 - n * 125
        tabs.append(ui("Tab_" + loc, (-614, y, 0), children=[
            ui("On", comps=[sprite(ATLAS, "tab_on", 120, 116, 20, Type="Sliced")]),
            ui("btn_" + loc, comps=[sprite(ATLAS, "tab", 120, 116, 21, Type="Sliced"),
                                    box(120, 116), comp("DragObject", CanDragMove=False)]),
            ui("Icon", (0, 12, 0), [sprite(ATLAS, "tabicon_" + loc, 60, 60, 22)]),
            ui("Caption", (0, -36, 0), [label(caption, 18, 23, BROWN)]),
        ]))
        lists.append(ui(loc.capitalize() + "Box", (-334, 410, 0), comps=[
            comp("UIPanel", Depth=3, Clipping="SoftClip", BaseClipRegion=[-60, -180, 200, 580],
                 ClipSoftness=[4, 12]),
            comp("UIScrollView", Movement="Vertical", DragEffect="MomentumAndSpring")]))
    return template(ui("DressChest", comps=[comp("UIPanel", Depth=2)], children=[
        ui("Background", (-394, 290, 0), [sprite(ATLAS, "chest", 300, 560, 10, Type="Sliced")]),
        ui("Title", (-394, 540, 0), [label("装扮 Dress", 26, 12, "#e64a19", Effect="Outline",
                                            EffectColor="#ffffff")]),
    ] + tabs + lists + [wheel()]))


def tips_popup():
    return template(ui("DressTipsPopup", comps=[comp("UIPanel", Depth=100)], children=[
        ui("mask", comps=[sprite("UI/Base/Atlas/Base", "dim", 4000, 4000, 1,
                                 Color=[0, 0, 0, 1])]),
        ui("content", children=[
            ui("Background", comps=[sprite(ATLAS, "popup", 560, 400, 10, Type="Sliced")]),
            ui("DressIcon", (-120, 50, 0), [sprite(ATLAS, "GiftBox_02", 112, 112, 12)]),
            ui("DogIcon", (120, 50, 0), [sprite(ATLAS, "GiftBox_02", 112, 112, 12)]),
            ui("DressDescription", (0, -90, 0), [label("", 28, 13, BROWN)]),
            ui("Close", (250, 170, 0), [sprite(GAME_ATLAS, "btn_close", 72, 72, 14), box(72, 72),
                                        comp("UIButton")]),
        ])]))


def room():
    floor = [shape("Floor", "Box", "#f6d7b0", (0, -0.03, 0.8), (8, 0.06, 6))]
    for i in range(-6, 7):
        floor.append(shape("Board", "Box", "#efc89b" if i % 2 else "#f3cfa5",
                           (i * 0.6, -0.005, 0.8), (0.58, 0.02, 6)))
    wall = [shape("Wall", "Box", "#ffe4e1", (0, 1.4, 2.6), (8, 3, 0.1)),
            shape("Stripe", "Box", "#ffd1dc", (0, 0.45, 2.54), (8, 0.1, 0.04)),
            shape("Skirting", "Box", "#ffb199", (0, 0.08, 2.54), (8, 0.16, 0.06))]
    mirror = [shape("MirrorFrame", "Cylinder", "#ffcc80", (-1.35, 1.1, 2.5), (0.8, 0.03, 1.1),
                    (90, 0, 0)),
              shape("Mirror", "Cylinder", "#d6f0ff", (-1.35, 1.1, 2.47), (0.68, 0.03, 0.96),
                    (90, 0, 0))]
    wardrobe = [shape("Wardrobe", "Box", "#ffab91", (1.6, 0.8, 2.2), (1.2, 1.6, 0.6)),
                shape("WardrobeTop", "Box", "#fff3e0", (1.6, 1.63, 2.2), (1.3, 0.08, 0.66)),
                shape("DoorLine", "Box", "#ff8a65", (1.6, 0.8, 1.89), (0.03, 1.4, 0.02)),
                shape("KnobL", "Sphere", "#fff176", (1.52, 0.85, 1.88), (0.06, 0.06, 0.04)),
                shape("KnobR", "Sphere", "#fff176", (1.68, 0.85, 1.88), (0.06, 0.06, 0.04)),
                shape("HatBox", "Cylinder", "#ce93d8", (1.3, 1.78, 2.2), (0.34, 0.12, 0.34)),
                shape("HatBoxLid", "Cylinder", "#e1bee7", (1.3, 1.9, 2.2), (0.37, 0.03, 0.37))]
    lamp = [shape("Shade", "Cylinder", "#fff59d", (-2.1, 1.2, 1.8), (0.4, 0.2, 0.4)),
            shape("Stem", "Cylinder", "#bcaaa4", (-2.1, 0.6, 1.8), (0.04, 0.6, 0.04)),
            shape("Foot", "Cylinder", "#a1887f", (-2.1, 0.02, 1.8), (0.3, 0.02, 0.3))]
    rug = [shape("Rug", "Cylinder", "#ffcdd2", (0, 0.005, 0), (2.0, 0.005, 1.6)),
           shape("RugIn", "Cylinder", "#f8bbd0", (0, 0.008, 0), (1.6, 0.005, 1.25))]
    table = [shape("Turntable", "Cylinder", "#fff8e1", (0, 0.06, 0), (1.0, 0.06, 1.0)),
             shape("TurntableRim", "Torus", "#ffb74d", (0, 0.1, 0), (1.4, 0.5, 1.4)),
             shape("TurntableBase", "Cylinder", "#ffcc80", (0, 0.02, 0), (1.1, 0.02, 1.1))]
    return obj("Room", children=floor + wall + mirror + wardrobe + lamp + rug + table)


def page_scene():
    art = obj("Art", children=[
        main_camera((0.93, 0.8, -2.4), (14, 0, 0), "#ffe4e1", fov=45),
        sun((45, -25, 0), 1.05),
        room(),
        obj("DogPos", (0, 0.12, 0), (0, 180, 0)),
    ])
    ok = ui("Ok", (-337, 96, 0), [sprite(GAME_ATLAS, "btn_green", 220, 96, 40, Type="Sliced"),
                                   box(220, 96), comp("UIButton")],
            [ui("Label", comps=[label("Ok 好了", 36, 41, "#ffffff", Effect="Outline",
                                      EffectColor="#2e7d32")])])
    root = ui_root({"Screen_Bottom": [ok]})
    page = obj("DressUp", comps=[comp("DressUpScene", Art="Art", UIRoot="UI Root")])
    return scene(root, art, page)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(here, "..", "..", "assets"))
    args = ap.parse_args()
    res = os.path.join(args.assets, "resources")
    write_json(os.path.join(res, ATLAS + ".json"), atlas())
    prefabs = os.path.join(res, "UI/Game/Prefabs")
    write_json(os.path.join(prefabs, "DressChest.json"), chest())
    write_json(os.path.join(prefabs, "DressChestItem.json"), chest_item())
    write_json(os.path.join(prefabs, "DressTipsPopup.json"), tips_popup())
    write_json(os.path.join(args.assets, "scenes", "DressUp.json"), page_scene())


if __name__ == "__main__":
    main()
