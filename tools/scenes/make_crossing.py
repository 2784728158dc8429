#!/usr/bin/env python3
"""The road-crossing page "P002": the course's lane templates (grass, road, river, rails and
the finish), the cars, logs, train, coins and the double-score star, the panels of the run,
and the scene with the selected puppy as the runner. Everything is soft primitives and
rounded textures: edit here, run, commit both.

    python3 tools/scenes/make_crossing.py [--assets assets]
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_kit import (comp, main_camera, obj, scene, shape, sun, template, ui, ui_root,  # noqa
                       write_json)

ROOT = "Trazzle"
LANES = ROOT + "/Lanes/"
OBJECTS = ROOT + "/Objects/"
TEX = ROOT + "/UI/"
HALF = 7.5          # lanes run from z -HALF to +HALF
EDGE = 5            # the player may stand from z -EDGE to +EDGE
REMOVE_BEHIND = 14  # lanes go once this far behind the camera
LANES_TO_VICTORY = 25
DEATH_LAG = 2.6
BROWN = "#5d4037"


# ---------------------------------------------------------------- touch blocks

def touch(name, target="Player", param=0):
    return {"functionName": name, "targetTag": target, "functionParameter": param}


def block(functions, size, centre=(0, 0, 0), remove=0, extra=None):
    c = [comp("BoxCollider", Size=list(size), Center=list(centre), IsTrigger=True),
         comp("TzlBlock", touchFunctions=functions, removeAfterTouches=remove)]
    return c + (extra or [])


def remover():
    return comp("TzlRemoveAfterDistance", distance=REMOVE_BEHIND)


# ---------------------------------------------------------------- lanes

def ground(colour, edge_colour):
    """The lane's strip, and the trigger that puts hops back on the ground after water."""
    return [shape("Strip", "Box", colour, (0, -0.1, 0), (1.0, 0.2, 2 * HALF)),
            shape("EdgeL", "Box", edge_colour, (0, -0.08, HALF - 1), (1.0, 0.2, 2)),
            shape("EdgeR", "Box", edge_colour, (0, -0.08, 1 - HALF), (1.0, 0.2, 2)),
            obj("Ground", comps=block([touch("ChangeHeight", "TouchTarget")],
                                      (0.8, 0.3, 2 * EDGE + 1), (0, -0.05, 0)))]


def walls(kill=False):
    """Keeps the player inside the course: a bump back on land, the current on water."""
    f = [touch("Die", "Player", 2)] if kill else [touch("CancelMove", "Player", 0.2)]
    return [obj("Wall" + s, (0, 0.3, z * (EDGE + 1)), comps=block(f, (0.9, 0.6, 0.8)))
            for s, z in (("L", 1), ("R", -1))]


def tree(name, z, big):
    h = 0.75 if big else 0.5
    return obj(name, (0, 0, z), comps=block([touch("CancelMove", "Player", 0.2)], (0.7, 1, 0.7),
                                            (0, 0.5, 0)), children=[
        shape("Trunk", "Cylinder", "#a1887f", (0, 0.18, 0), (0.18, 0.18, 0.18)),
        shape("Crown", "Sphere", "#43a047" if big else "#66bb6a", (0, 0.35 + h / 2, 0),
              (0.62, h, 0.62)),
        shape("Crown2", "Sphere", "#81c784", (0.05, 0.5 + h / 2, 0.05), (0.38, h * 0.6, 0.38))])


def flower(name, z, colour):
    return obj(name, (0.25, 0, z), children=[
        shape("Petals", "Sphere", colour, (0, 0.05, 0), (0.16, 0.06, 0.16)),
        shape("Heart", "Sphere", "#fff59d", (0, 0.08, 0), (0.06, 0.04, 0.06))])


GRASS_TREES = [[(-3, True), (2, False), (4, True)], [(-4, False), (-1, True), (3, True)],
               [(-2, True), (1, False), (5, False)], [(0, True), (-5, True)]]


def grass_lane(n):
    colour = "#9ccc65" if n % 2 == 0 else "#aed581"
    kids = ground(colour, "#7cb342") + walls()
    for i, (z, big) in enumerate(GRASS_TREES[n]):
        kids.append(tree("Tree%d" % i, z, big))
    for i, (z, c) in enumerate([(-2.4, "#f48fb1"), (3.6, "#ce93d8")]):
        kids.append(flower("Flower%d" % i, z + n * 0.3, c))
    return template(obj("LaneGrass%d" % n, comps=[remover()], children=kids))


def road_lane():
    kids = ground("#90a4ae", "#78909c") + walls()
    for i in range(-6, 7, 2):
        kids.append(shape("Dash%d" % i, "Box", "#ffffff", (0.46, 0.005, i), (0.06, 0.02, 0.8)))
    cars = [OBJECTS + "Car", OBJECTS + "Truck"]
    return template(obj("LaneRoad", comps=[
        remover(),
        comp("TzlLane", movingObjects=cars, movingObjectsNumber=[1, 3], moveSpeed=[1.2, 2.4],
             minimumObjectGap=2.5, laneStart=[0, 0, -HALF - 1], laneEnd=[0, 0, HALF + 1])],
        children=kids))


def river_lane():
    kids = [shape("Water", "Box", "#4fc3f7", (0, -0.3, 0), (1.0, 0.2, 2 * HALF)),
            shape("Shine", "Box", "#b3e5fc", (0.3, -0.19, 1.5), (0.08, 0.02, 1.2)),
            shape("Shine2", "Box", "#b3e5fc", (-0.2, -0.19, -3), (0.08, 0.02, 0.9)),
            # Stepping on the water lets the hop sink; the log below the surface drowns it.
            obj("Surface", (0, -0.6, 0), comps=block([touch("ChangeHeight", "TouchTarget")],
                                                     (0.8, 0.3, 2 * EDGE + 1), (0, 0.55, 0))),
            obj("Drown", (0, -0.5, 0), comps=block([touch("Die", "Player", 1)],
                                                   (0.8, 0.2, 2 * EDGE + 1)))] + walls(True)
    return template(obj("LaneRiver", comps=[
        remover(),
        comp("TzlLane", movingObjects=[OBJECTS + "Log", OBJECTS + "LongLog"],
             movingObjectsNumber=[2, 3], moveSpeed=[0.7, 1.3], minimumObjectGap=2.5,
             laneStart=[0, 0, -HALF - 1], laneEnd=[0, 0, HALF + 1])], children=kids))


def rail_lane():
    kids = ground("#bcaaa4", "#a1887f") + walls()
    for z in range(-7, 8):
        kids.append(shape("Sleeper%d" % z, "Box", "#8d6e63", (0, 0.01, z), (0.8, 0.04, 0.18)))
    kids += [shape("RailA", "Box", "#eceff1", (0.22, 0.04, 0), (0.05, 0.05, 2 * HALF)),
             shape("RailB", "Box", "#eceff1", (-0.22, 0.04, 0), (0.05, 0.05, 2 * HALF)),
             obj("Signal", (0.45, 0, EDGE + 0.6), children=[
                 shape("Pole", "Cylinder", "#eceff1", (0, 0.45, 0), (0.07, 0.45, 0.07)),
                 shape("Head", "Box", "#455a64", (0, 0.95, 0), (0.14, 0.3, 0.2)),
                 shape("Off", "Sphere", "#ffcdd2", (-0.08, 0.95, 0), (0.12, 0.12, 0.12))]),
             obj("WarningLight", (0.37, 0.95, EDGE + 0.6), active=False, children=[
                 shape("Lamp", "Sphere", "#ff1744", scale=(0.16, 0.16, 0.16), shader="Unlit"),
                 shape("Glow", "Sphere", "#ff8a80", scale=(0.3, 0.3, 0.3), shader="Unlit")])]
    return template(obj("LaneRail", comps=[
        remover(),
        comp("TzlLane", movingObjects=[OBJECTS + "Train"], movingObjectsNumber=[1, 1],
             moveSpeed=[9, 11], moveDelay=3, warningTime=1.5, warningEffect="LaneRail/WarningLight",
             laneStart=[0, 0, -HALF - 6], laneEnd=[0, 0, HALF + 6])], children=kids))


def victory_lane():
    kids = [shape("Strip", "Box", "#ffe082", (2, -0.1, 0), (5, 0.2, 2 * HALF)),
            shape("Carpet", "Box", "#ff8a65", (2, -0.02, 0), (5, 0.06, 2.2)),
            obj("Finish", comps=block([touch("Victory", "GameController", 1)], (0.8, 1, 2 * HALF))),
            obj("Ground", comps=block([touch("ChangeHeight", "TouchTarget")], (0.8, 0.3, 2 * HALF),
                                      (0, -0.05, 0)))]
    colours = ["#ef5350", "#ffca28", "#66bb6a", "#42a5f5", "#ab47bc"]
    for i, z in enumerate(range(-5, 6, 2)):
        c = colours[i % len(colours)]
        kids += [shape("Pole%d" % i, "Cylinder", "#ffffff", (0, 0.7, z), (0.08, 0.7, 0.08)),
                 shape("Flag%d" % i, "Box", c, (0, 1.2, z + 0.25), (0.04, 0.3, 0.45))]
    kids += [shape("Arch", "Torus", "#ff7043", (0, 0, 0), (3.2, 1.2, 3.2), (0, 0, 90)),
             shape("Cup", "Cylinder", "#ffd54f", (2, 0.35, 0), (0.4, 0.35, 0.4)),
             shape("CupTop", "Sphere", "#ffe082", (2, 0.75, 0), (0.5, 0.2, 0.5)),
             shape("Star", "Sphere", "#fff176", (2, 1.05, 0), (0.25, 0.25, 0.25))]
    return template(obj("LaneVictory", children=kids))


# ---------------------------------------------------------------- moving objects

CAR_COLOURS = ["#ef5350", "#42a5f5", "#ffca28", "#ab47bc", "#26a69a", "#ff7043"]


def wheels(xs, zs, r=0.14):
    return [shape("Wheel", "Cylinder", "#5d6d7e", (x, r, z), (r * 2, 0.06, r * 2), (0, 0, 90))
            for x in xs for z in zs]


def car(name, length):
    paint = obj("Paint", comps=[comp("TzlRandomizeColor", colorList=CAR_COLOURS)], children=[
        shape("Body", "Box", "#ef5350", (0, 0.3, 0), (0.7, 0.28, length)),
        shape("Nose", "Capsule", "#ef5350", (0, 0.3, length / 2 - 0.05), (0.7, 0.35, 0.28),
              (0, 0, 90)),
        shape("Cabin", "Box", "#ef5350", (0, 0.55, -0.05 * length), (0.6, 0.26, length * 0.5))])
    glass = [shape("Window", "Box", "#e1f5fe", (0, 0.57, 0.2 * length - 0.02), (0.52, 0.18, 0.04)),
             shape("Lamp", "Sphere", "#fff9c4", (0.22, 0.32, length / 2 + 0.08),
                   (0.1, 0.1, 0.06)),
             shape("Lamp2", "Sphere", "#fff9c4", (-0.22, 0.32, length / 2 + 0.08),
                   (0.1, 0.1, 0.06))]
    half = length / 2 - 0.2
    return template(obj(name, comps=block([touch("Die", "Player", 0)], (0.7, 0.7, length),
                                          (0, 0.35, 0)),
                        children=[paint] + glass + wheels((-0.3, 0.3), (-half, half))))


def log(name, cells):
    """A log the player rides: one trigger seat per cell, so a hop along the log lands in the
    next seat and rides on."""
    length = cells + 0.3
    seats = [obj("Seat%d" % i, (0, 0, i - (cells - 1) / 2.0),
                 comps=block([touch("AttachToThis", "TouchTarget")], (0.8, 0.6, 0.8),
                             (0, -0.1, 0)))
             for i in range(cells)]
    return template(obj(name, children=[
        shape("Bark", "Capsule", "#a1887f", (0, -0.15, 0), (0.55, length / 2, 0.4), (90, 0, 0)),
        shape("Top", "Box", "#bcaaa4", (0, -0.02, 0), (0.4, 0.04, length - 0.5)),
        shape("Ring", "Cylinder", "#d7ccc8", (0, -0.15, length / 2 - 0.05), (0.3, 0.02, 0.22),
              (90, 0, 0))] + seats))


def train():
    cars = []
    for i, c in enumerate(["#ef5350", "#ffca28", "#42a5f5"]):
        z = -i * 2.1
        cars += [shape("Coach%d" % i, "Box", c, (0, 0.5, z), (0.8, 0.8, 2.0)),
                 shape("Roof%d" % i, "Capsule", "#ffffff", (0, 0.92, z), (0.7, 0.95, 0.2),
                       (90, 0, 0)),
                 shape("Windows%d" % i, "Box", "#e1f5fe", (0, 0.62, z), (0.82, 0.22, 1.5))]
    cars += [shape("Nose", "Sphere", "#ef5350", (0, 0.5, 1.0), (0.8, 0.8, 0.6)),
             shape("Light", "Sphere", "#fff59d", (0, 0.6, 1.3), (0.2, 0.2, 0.1), shader="Unlit")]
    return template(obj("Train", comps=block([touch("Die", "Player", 0)], (0.8, 1, 6.4),
                                             (0, 0.5, -2.1)), children=cars))


def coin():
    return template(obj("Coin", comps=block([touch("AddCoin", "Player", 1)], (0.6, 0.8, 0.6),
                                            (0, 0.3, 0), 1, [remover()]), children=[
        shape("Disc", "Cylinder", "#ffca28", (0, 0.4, 0), (0.42, 0.05, 0.42), (90, 0, 0)),
        shape("Face", "Cylinder", "#fff176", (0, 0.4, 0), (0.3, 0.06, 0.3), (90, 0, 0)),
        shape("Shadow", "Cylinder", "#7cb342", (0, 0.01, 0), (0.36, 0.01, 0.36))]))


def star():
    return template(obj("Star", comps=block([touch("ActivatePowerup", "GameController", 0)],
                                            (0.6, 0.8, 0.6), (0, 0.3, 0), 1, [remover()]),
                        children=[
        shape("Ball", "Sphere", "#ff80ab", (0, 0.45, 0), (0.45, 0.45, 0.45)),
        shape("Band", "Torus", "#ffffff", (0, 0.45, 0), (0.6, 0.3, 0.6), (90, 0, 0)),
        shape("Spark", "Sphere", "#fff59d", (0.12, 0.6, -0.15), (0.12, 0.12, 0.12),
              shader="Unlit")]))


# ---------------------------------------------------------------- textures and panels

def rounded_texture(w, h, radius, colour="#ffffffff"):
    r = radius
    shapes = [{"type": "rect", "rect": [r, 0, w - 2 * r, h], "color": colour},
              {"type": "rect", "rect": [0, r, w, h - 2 * r], "color": colour}]
    for cx in (r, w - r):
        for cy in (r, h - r):
            shapes.append({"type": "circle", "center": [cx, cy], "radius": r, "color": colour})
    return {"width": w, "height": h, "fill": "#ffffff00", "shapes": shapes}


def circle_texture(size):
    return {"width": size, "height": size, "fill": "#ffffff00",
            "shapes": [{"type": "circle", "center": [size / 2, size / 2], "radius": size / 2 - 1,
                        "color": "#ffffffff"}]}


def image(w, h, colour, depth, tex="Round", **extra):
    s = {"Sprite": TEX + tex, "Width": w, "Height": h, "Color": colour, "Depth": depth}
    s.update(extra)
    return comp("Image", **s)


def text(t, size, depth, colour=BROWN, **extra):
    s = {"Text": t, "FontSize": size, "Depth": depth, "Color": colour, "Effect": "Outline",
         "EffectColor": "#ffffff", "Overflow": "ResizeFreely"}
    s.update(extra)
    return comp("Text", **s)


def button(name, pos, w, h, colour, caption, calls, size=30, depth=20, caption_colour="#ffffff"):
    return ui(name, pos, [image(w, h, colour, depth), comp("BoxCollider", Size=[w, h, 0]),
                          comp("Button", OnClick=calls)],
              [ui("Caption", comps=[text(caption, size, depth + 1, caption_colour,
                                         EffectColor="#00000055")])])


def call(target, component, method, arg=None):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def panel(name, title, title_cn, colour, children, active=True):
    return ui(name, active=active, comps=[comp("Canvas", SortingOrder=20)], children=[
        ui("Dim", comps=[image(4000, 4000, "#3e272333", 1)]),
        ui("Card", comps=[image(560, 460, "#fff8e1", 2)]),
        ui("Ribbon", (0, 190, 0), [image(420, 90, colour, 3)], [
            ui("Title", comps=[text(title + "  " + title_cn, 40, 4, "#ffffff",
                                    EffectColor="#00000055")])]),
    ] + children)


CTRL = "Art/GameController"


def end_panel(name, title, title_cn, colour):
    # The buttons' parent is the panel: the go-to-main action hides it.
    here = "UI Root/" + name + "/"
    kids = [ui("TextScore", (0, 70, 0), [text("SCORE 0", 44, 10, "#ff7043")]),
            ui("TextHighScore", (0, 10, 0), [text("HIGH SCORE 0", 30, 10, BROWN)]),
            ui("Hint", (0, -45, 0), [text("Coins are kept  金币已保存", 24, 10, "#8d6e63")]),
            button("ButtonHome", (-130, -140, 0), 220, 86, "#66bb6a", "Home 回家",
                   [call(here + "ButtonHome", "TzlLoadLevel", "GoMain")]),
            button("ButtonRestart", (130, -140, 0), 220, 86, "#ffa726", "Again 再来",
                   [call(here + "ButtonRestart", "TzlLoadLevel", "RestartLevel")])]
    for b in kids:
        if b["name"].startswith("Button"):
            b["components"].append(comp("TzlLoadLevel"))
    return panel(name, title, title_cn, colour, kids)


def arrow_button(name, pos, glyph, word):
    return ui(name, pos, [image(100, 100, "#ffffffcc", 30, "Circle"),
                          comp("BoxCollider", Size=[100, 100, 0]),
                          comp("TzlButtonFunction", functionTarget=CTRL,
                               functionName="MovePlayer", functionParameter=word)],
              [ui("Glyph", comps=[text(glyph, 52, 31, "#ff7043", EffectColor="#ffffff")])])


def game_canvas():
    return ui("GameCanvas", comps=[comp("Canvas", SortingOrder=10)], children=[
        ui("ScorePanel", (0, 290, 0), [image(240, 110, "#ffffffdd", 5)], [
            ui("Caption", (0, 30, 0), [text("SCORE 分数", 22, 6, "#8d6e63")]),
            ui("ScoreText", (0, -14, 0), [text("0", 50, 6, "#ff7043")])]),
        ui("LivesPanel", (-400, 300, 0), [image(170, 70, "#ffffffdd", 5)], [
            ui("Heart", (-45, 0, 0), [text("♥", 40, 6, "#ef5350")]),
            ui("LivesText", (25, 0, 0), [text("1", 36, 6, BROWN)])]),
        button("ButtonPause", (-580, -300, 0), 90, 90, "#4fc3f7", "II",
               [call(CTRL, "TzlGameController", "Pause")], 40),
        ui("ButtonSound", (-470, -300, 0),
           [image(90, 90, "#ffb74d", 20), comp("BoxCollider", Size=[90, 90, 0]),
            comp("Button", OnClick=[call("UI Root/GameCanvas/ButtonSound", "TzlToggleSound",
                                         "ToggleSound")]),
            comp("TzlToggleSound", soundObject=CTRL)],
           [ui("Caption", comps=[text("♪", 44, 21, "#ffffff", EffectColor="#00000055")])]),
        ui("PowerupIcon", (0, 215, 0), [image(150, 56, "#ff80ab", 5)], [
            ui("Caption", comps=[text("x2  双倍", 28, 7, "#ffffff", EffectColor="#00000055")]),
            ui("FillAmount", (0, -36, 0), [image(140, 12, "#ffffff", 8, Type="Filled",
                                                 FillMethod="Horizontal")])]),
        ui("MoveButtons", (0, 0, 0), children=[
            # a cross with room between the round buttons, clear of the screen's edges
            arrow_button("Forward", (455, -87, 0), "▲", "forward"),
            arrow_button("Back", (455, -303, 0), "▼", "backward"),
            arrow_button("Left", (335, -195, 0), "◀", "left"),
            arrow_button("Right", (575, -195, 0), "▶", "right")]),
        ui("Prompt", (0, -320, 0), [text("Swipe or use the arrows  滑动或方向键", 24, 6,
                                            "#ffffff", EffectColor="#5d4037aa")]),
    ])


def pause_canvas():
    return panel("PauseCanvas", "PAUSED", "暂停", "#4fc3f7", [
        ui("Hint", (0, 50, 0), [text("Take a rest!  休息一下", 32, 10, BROWN)]),
        button("ButtonResume", (0, -90, 0), 260, 90, "#66bb6a", "Play 继续",
               [call(CTRL, "TzlGameController", "Unpause")])], active=False)


def shop_canvas():
    """The runner's shop: the puppy is the one character, free and chosen from the start."""
    shop = "UI Root/ShopCanvas"
    return ui("ShopCanvas", (-470, -60, 0), comps=[
        comp("Canvas", SortingOrder=15),
        comp("TzlShop", coinsText=shop + "/Coins/CoinsText",
             shopItems=[{"itemButton": shop + "/ItemPuppy", "lockState": 1,
                         "costToUnlock": 0}])], children=[
        ui("Coins", (0, 0, 0), [image(200, 64, "#fff8e1ee", 5)], [
            ui("Icon", (-60, 0, 0), [image(44, 44, "#ffca28", 6, "Circle")]),
            ui("CoinsText", (20, 0, 0), [text("0", 32, 7, "#ff8f00")])]),
        ui("ItemPuppy", (0, -80, 0), [image(200, 70, "#ffffff", 5),
                                      comp("BoxCollider", Size=[200, 70, 0]),
                                      comp("Button", OnClick=[call(shop, "TzlShop", "BuyItem",
                                                                   0)])],
           [ui("Caption", comps=[text("Puppy 小狗", 28, 7, BROWN)]),
            ui("TextPrice", (70, 0, 0), active=False, comps=[text("0", 24, 7, "#ff7043")])]),
    ])


# ---------------------------------------------------------------- the scene

def start_area():
    """Grass behind the start line, so the first rows are safe."""
    kids = []
    for i, x in enumerate(range(-12, 1)):
        kids.append(shape("Grass%d" % i, "Box", "#9ccc65" if x % 2 == 0 else "#aed581",
                          (x, -0.1, 0), (1.0, 0.2, 2 * HALF)))
        if x < -2:
            kids.append(tree("Hedge%d" % i, EDGE + 1, x % 2 == 0))
            kids.append(tree("HedgeB%d" % i, -EDGE - 1, x % 2 == 1))
    kids.append(obj("Ground", (0, 0, 0), comps=block([touch("ChangeHeight", "TouchTarget")],
                                                     (0.8, 0.3, 2 * EDGE + 1), (0, -0.05, 0))))
    kids += walls()
    kids.append(obj("Back", (-1, 0.3, 0), comps=block([touch("CancelMove", "Player", 0.2)],
                                                      (0.9, 0.6, 2 * EDGE + 1))))
    return obj("StartArea", children=kids)


def page_scene():
    rig = obj("CameraRig", children=[
        main_camera((-5.5, 10.5, -3.2), (58, 62, 0), "#bfe8ff", fov=40, far=60)])
    player = obj("PlayerBimble", tag="Player", comps=[
        comp("TzlPlayer", moveLimits="Art/MoveLimits"),
        comp("Rigidbody", IsKinematic=True, UseGravity=False),
        comp("SphereCollider", Radius=0.2, Center=[0, 0.25, 0])])
    # The line follows the camera rig, which follows the player: it takes a dawdler from
    # behind, DEATH_LAG rows back.
    death = obj("DeathLine", (-4, 0, 0), comps=block([touch("Die", "Player", 0)],
                                                     (0.6, 2, 2 * HALF), (-DEATH_LAG, 0, 0)),
                children=[shape("Glow", "Box", "#ff8a80", (-DEATH_LAG, 0.01, 0),
                                (0.5, 0.02, 2 * HALF), shader="Unlit")])
    lanes = ([{"laneObject": LANES + "LaneGrass%d" % n, "laneChance": 1, "itemChance": 0.5}
              for n in range(4)] +
             [{"laneObject": LANES + "LaneRoad", "laneChance": 5, "itemChance": 0.35},
              {"laneObject": LANES + "LaneRiver", "laneChance": 3, "itemChance": 0},
              {"laneObject": LANES + "LaneRail", "laneChance": 1, "itemChance": 0.2}])
    controller = obj("GameController", tag="GameController", comps=[
        comp("AudioSource", Volume=1),
        comp("TzlGameController",
             playerObjects=["Art/PlayerBimble"], cameraObject="Art/CameraRig",
             livesText="UI Root/GameCanvas/LivesPanel/LivesText", lives=1,
             swipeControls=True, swipeDistance=20,
             powerups=[{"icon": "UI Root/GameCanvas/PowerupIcon"}],
             lanes=lanes, victoryLane=LANES + "LaneVictory", lanesToVictory=LANES_TO_VICTORY,
             objectDrops=[{"droppedObject": OBJECTS + "Coin", "dropChance": 4},
                          {"droppedObject": OBJECTS + "Star", "dropChance": 1}],
             objectDropOffset=4, precreateLanes=22,
             scoreText="UI Root/GameCanvas/ScorePanel/ScoreText",
             deathLineObject="Art/DeathLine", deathLineSpeed=0.25, deathLineSpeedIncrease=0.05,
             deathLineSpeedMax=0.6,
             gameCanvas="UI Root/GameCanvas", pauseCanvas="UI Root/PauseCanvas",
             gameOverCanvas="UI Root/GameOverCanvas", victoryCanvas="UI Root/VictoryCanvas",
             mainMenuLevelName="Main",
             # Escape is the back key, which leaves the page; P pauses.
             pauseButton="Pause",
             soundLevelUp="Audio/Click001", soundGameOver="Audio/Fail",
             soundVictory="Audio/Click001")])
    art = obj("Art", children=[rig, sun((55, -35, 0), 1.1), start_area(), player,
                               obj("MoveLimits"), death, controller])
    root = ui_root({"": [game_canvas(), pause_canvas(),
                         end_panel("GameOverCanvas", "OOPS!", "哎呀", "#ef5350"),
                         end_panel("VictoryCanvas", "YOU MADE IT!", "成功", "#66bb6a"),
                         shop_canvas(),
                         obj("EventSystem", comps=[comp("EventSystem")], layer="UI")]})
    page = obj("P002", comps=[comp("P002Scene", Art="Art", UIRoot="UI Root")])
    return scene(root, art, page)


def write(res, scenes):
    for n in range(4):
        write_json(os.path.join(res, LANES + "LaneGrass%d.json" % n), grass_lane(n))
    write_json(os.path.join(res, LANES + "LaneRoad.json"), road_lane())
    write_json(os.path.join(res, LANES + "LaneRiver.json"), river_lane())
    write_json(os.path.join(res, LANES + "LaneRail.json"), rail_lane())
    write_json(os.path.join(res, LANES + "LaneVictory.json"), victory_lane())
    write_json(os.path.join(res, OBJECTS + "Car.json"), car("Car", 1.2))
    write_json(os.path.join(res, OBJECTS + "Truck.json"), car("Truck", 1.9))
    write_json(os.path.join(res, OBJECTS + "Log.json"), log("Log", 2))
    write_json(os.path.join(res, OBJECTS + "LongLog.json"), log("LongLog", 3))
    write_json(os.path.join(res, OBJECTS + "Train.json"), train())
    write_json(os.path.join(res, OBJECTS + "Coin.json"), coin())
    write_json(os.path.join(res, OBJECTS + "Star.json"), star())
    write_json(os.path.join(res, TEX + "Round.json"), rounded_texture(128, 128, 36))
    write_json(os.path.join(res, TEX + "Circle.json"), circle_texture(128))
    write_json(os.path.join(scenes, "P002.json"), page_scene())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(here, "..", "..", "assets"))
    args = ap.parse_args()
    write(os.path.join(args.assets, "resources"), os.path.join(args.assets, "scenes"))


if __name__ == "__main__":
    main()
