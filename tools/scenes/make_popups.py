#!/usr/bin/env python3
"""Writes the yard's achievement entry and popup, food bar, puppy unlock popup, gold-pack
panel and tile, their atlas and their three effects under assets/resources/. Everything is
plain JSON over procedural atlases: edit here, run, commit both.

    python3 tools/scenes/make_popups.py [--assets assets]
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_kit import (box, circle_sprite, click, comp, label, obj, panel_sprite,  # noqa: E402
                       particles, spark_texture, sprite, template, ui, write_json)

ATLAS = "UI/Game/Atlas/Popups"
GAME = "UI/Game/Atlas/Game"          # puppy icons, close button
GAMES = "UI/Game/Atlas/GameAtlas"    # mini-game icons
DRESS = "UI/Game/Atlas/DressUp"      # dress icons
BASE = "UI/Base/Atlas/Base"          # dim layer
BROWN = "#5d4037"
WARM = "#fff8e1"

FOODS = [("food_01", "🦴", "#ffe0b2"), ("food_02", "🍖", "#ffccbc"), ("food_03", "🐟", "#b3e5fc"),
         ("food_04", "🍪", "#fff9c4"), ("food_05", "🥛", "#e1f5fe")]
PRICES = [5, 2, 3, 4, 6]


def text_sprite(name, w, h, text, colour, size, radius=None, outline="#ffffff"):
    return {"name": name, "size": [w, h],
            "draw": [{"shape": "roundrect", "radius": radius or h // 2 - 2, "color": colour,
                      "outline": 4, "outlineColor": outline},
                     {"shape": "glyph", "text": text, "font": "Noto Sans CJK SC", "size": size,
                      "color": "#ffffff"}]}


def atlas():
    sprites = [
        panel_sprite("ach_panel", 128, 128, 40, "#fff8e1", "#ffe0b2", 6, "#ffffff"),
        panel_sprite("item_card", 96, 96, 30, "#ffffff", "#fff3e0", 4, "#ffcc80"),
        panel_sprite("times_pill", 64, 40, 18, "#ffb74d", "#fb8c00", 3, "#ffffff"),
        panel_sprite("bar_panel", 96, 96, 36, "#fff3e0", "#ffe0b2", 5, "#ffffff"),
        panel_sprite("tile", 96, 96, 30, "#fffde7", "#fff59d", 4, "#ffca28"),
        panel_sprite("btn_buy", 96, 64, 28, "#81c784", "#43a047", 4, "#ffffff"),
        panel_sprite("lab_pill", 64, 40, 18, "#ffffff", "#ffe0b2", 3, "#ffcc80"),
        text_sprite("get_badge", 150, 64, "Get 达成", "#ef5350", 30),
        text_sprite("title_ach", 420, 84, "Achievements 成就", "#ff8a65", 40),
        text_sprite("title_unlock", 420, 84, "New friend 新朋友", "#4fc3f7", 40),
        text_sprite("title_gold", 420, 84, "Gold shop 金币", "#ffb300", 40),
        circle_sprite("badge_new", 48, "#ef5350", "#c62828", 3, glyph="!", glyph_size=34),
        circle_sprite("badge_gift", 52, "#ffffff00", outline=0, emoji="🎁", glyph_size=44),
        circle_sprite("btn_photo", 96, "#4fc3f7", "#0288d1", 5, emoji="📷", glyph_size=52),
        circle_sprite("btn_swap", 84, "#ffb74d", "#f57c00", 5, glyph="▲", glyph_size=40),
        circle_sprite("lock_big", 150, "#ffe082", "#ffb300", 6, emoji="🔒", glyph_size=90),
        circle_sprite("gift_glow", 64, "#ffffff00", outline=0),
        circle_sprite("gem_small", 40, "#ffffff00", outline=0, emoji="💎", glyph_size=32),
    ]
    for name, emoji, colour in FOODS:
        sprites.append(circle_sprite(name, 110, colour, None, 5, "#ffffff", emoji=emoji,
                                     glyph_size=70))
    for i, emoji in enumerate(["🪙", "💰", "👛", "🏆", "👑"], start=1):
        sprites.append(circle_sprite("pic_g%03d" % i, 110, "#fff176", "#ffca28", 5, "#ffffff",
                                     emoji=emoji, glyph_size=64))
    return {"padding": 2, "sprites": sprites}


def mask(collider=True):
    comps = [sprite(BASE, "dim", 4000, 4000, 1, Color=[0, 0, 0, 1])]
    if collider:
        comps.append(box(4000, 4000))
    return ui("mask", comps=comps)


# ---------------------------------------------------------------- achievements

def achievement_enter():
    a = ATLAS
    return template(ui("AchievementEnter", children=[
        ui("Achievement", (-64, -200, 0),
           [sprite(GAME, "Icon_ani_01", 96, 96, 20), box(96, 96),
            comp("UIButton", NormalSprite="Icon_ani_01")], [
            ui("new", (34, 34, 0), [sprite(a, "badge_new", 40, 40, 22)]),
            ui("gift", (34, 34, 0), [sprite(a, "badge_gift", 46, 46, 22)])]),
        ui("TakePhoto", (-176, -200, 0),
           [sprite(a, "btn_photo", 92, 92, 20), box(92, 92),
            comp("UIButton", NormalSprite="btn_photo")], [
            ui("time", (0, -50, 0), [sprite(a, "times_pill", 96, 36, 22, Type="Sliced")], [
                ui("time_label", comps=[label("00:00", 24, 23, "#ffffff", Effect="Shadow",
                                              EffectColor="#bf360c")])])],
           active=False),
    ]))


def achievement_item(k, x, y):
    g = GAMES
    icon = "main_game%02d" % (k + 1)
    return ui("Item0%d" % k, (x, y, 0), children=[
        ui("Card", comps=[sprite(ATLAS, "item_card", 170, 170, 11, Type="Sliced")]),
        ui("Icon_gray", (0, 8, 0), [sprite(g, icon + "_s", 124, 124, 12)]),
        ui("Icon", (0, 8, 0), [sprite(g, icon, 124, 124, 13, Type="Filled",
                                      FillDirection="Radial360")]),
        ui("timesbox", (0, -66, 0), [sprite(ATLAS, "times_pill", 96, 38, 14, Type="Sliced")], [
            ui("timesLabel", comps=[label("0/3", 26, 15, "#ffffff", Effect="Shadow",
                                          EffectColor="#bf360c")])]),
        ui("Get", (30, -52, 0), [sprite(ATLAS, "get_badge", 120, 52, 16)], rot=(0, 0, 12),
           active=False),
    ])


def achievement_popup():
    me = "AchievementPopup"
    items = []
    for k in range(1, 7):
        col, row = (k - 1) % 3, (k - 1) // 3
        items.append(achievement_item(k, -330 + col * 190, 95 - row * 200))
    gifts = [ui("Gift0%d" % i, (235 + (i - 1) % 2 * 96, -60 - (i - 1) // 2 * 96, 0),
                [sprite(DRESS, "CH_Hat_01", 84, 84, 30)], active=False) for i in range(1, 5)]
    gift_glow = ui("Gift_idle", (285, 70, 0), particles(
        "Particles/Gift_get/Spark", Duration=1.0, Looping=True, PlayOnAwake=True,
        StartLifetime=[0.6, 1.0], StartSpeed=[20, 60], StartSize=[10, 18], StartColor="#fff59d",
        MaxParticles=48, RateOverTime=24, Shape="Sphere", ShapeRadius=70,
        SimulationSpace="Local", SizeOverLifetime=[[0, 0.2], [0.3, 1], [1, 0]],
        ColorOverLifetime=[[0, "#ffffff"], [0.5, "#ffe082"], [1, "#ffb30000"]]), active=False)
    return template(ui(me, comps=[comp("UIPanel", Depth=100)], children=[
        mask(),
        ui("content", children=[
            ui("Background", comps=[sprite(ATLAS, "ach_panel", 1040, 600, 10, Type="Sliced")]),
            ui("Title", (0, 290, 0), [sprite(ATLAS, "title_ach", 420, 84, 20)]),
            ui("icon_dog", (-420, 250, 0), [sprite(GAME, "Icon_ani_01", 110, 110, 21)]),
            ui("AchBox", (-250, 250, 0), [sprite(ATLAS, "lab_pill", 150, 54, 20, Type="Sliced")], [
                ui("AchLab", comps=[label("0/6", 32, 21, BROWN)])]),
            ui("Items", children=items),
            ui("GiftCard", (285, 0, 0), [sprite(ATLAS, "item_card", 260, 440, 11,
                                                 Type="Sliced")]),
            ui("GiftTip", (285, 175, 0), [label("Gift 礼物", 30, 12, "#e65100", Width=220,
                                                Height=44)]),
            ui("GiftBox", (285, 70, 0),
               [comp("UIWidget", Width=200, Height=180, Depth=25), box(200, 180),
                comp("DragObject", CanDragMove=False, NoTouchEffect=True)],
               [obj("Place", (0, -60, -60), (-18, 35, 0), (420, 420, 420), layer="UI")]),
            gift_glow,
            ui("Gifts", children=gifts),
            ui("CloseBtn", (500, 280, 0),
               [sprite(GAME, "btn_close", 80, 80, 40), box(80, 80),
                comp("UIButton", NormalSprite="btn_close")]),
        ]),
    ]))


# ---------------------------------------------------------------- food bar

def food(k, x):
    name, _, _ = FOODS[k - 1]
    return ui("Food00%d" % k, (x, 82, 0), [sprite(ATLAS, name, 96, 96, 20), box(96, 96)], [
        ui("Gem", (-26, -58, 0), [sprite(ATLAS, "gem_small", 30, 30, 21)]),
        ui("Num", (14, -58, 0), [label("X  %d" % PRICES[k - 1], 24, 21, BROWN, Width=70,
                                       Height=30)])])


def feed_game_box():
    foods = [food(k, 230 + (k - 1) * 130) for k in range(1, 6)]
    return template(ui("FeedGameBox", children=[
        # Right of the view switch, which shares the corner.
        ui("Pos", (110, 0, 0), children=[
            ui("Background", (0, -165, 0), children=[
                ui("Board", (1300, 80, 0), [sprite(ATLAS, "bar_panel", 2400, 150, 10,
                                                   Type="Sliced")]),
                ui("ScrollView", comps=[comp("UIPanel", Depth=40, Clipping="SoftClip",
                                             ClipSoftness=[8, 8]),
                                        comp("UIScrollView", Movement="Horizontal",
                                             DisableDragIfFits=True)],
                   children=foods)]),
            ui("SwapButton", (52, 52, 0),
               [sprite(ATLAS, "btn_swap", 80, 80, 45), box(80, 80),
                comp("UIButton", NormalSprite="btn_swap")])]),
    ]))


# ---------------------------------------------------------------- unlock

def unlock_popup():
    return template(ui("UIUnLock", comps=[comp("UIPanel", Depth=100)], children=[
        mask(collider=False),
        ui("content", children=[
            ui("Background", comps=[sprite(ATLAS, "ach_panel", 620, 440, 10, Type="Sliced")]),
            ui("Title", (0, 215, 0), [sprite(ATLAS, "title_unlock", 420, 84, 20)]),
            ui("Lock", (-170, 40, 0), [sprite(ATLAS, "lock_big", 150, 150, 12)]),
            ui("desc", (90, 80, 0), [label("Unlock this puppy?\n解锁这只狗狗？", 30, 12, BROWN,
                                           Width=320, Height=96)]),
            ui("Price", (90, 0, 0), [sprite(ATLAS, "lab_pill", 220, 60, 11, Type="Sliced")], [
                ui("Gem", (-70, 0, 0), [sprite(GAME, "gem", 50, 50, 12)]),
                ui("Num", (20, 0, 0), [label("0", 32, 12, "#e65100", Width=130, Height=44)])]),
            ui("Buy", (0, -130, 0),
               [sprite(ATLAS, "btn_buy", 260, 84, 13, Type="Sliced"), box(260, 84),
                comp("DragObject", CanDragMove=False)],
               [ui("Label", comps=[label("Buy 购买", 34, 14, "#ffffff", Effect="Shadow",
                                         EffectColor="#2e7d32")])]),
            ui("Close", (285, 195, 0),
               [sprite(GAME, "btn_close", 72, 72, 14), box(72, 72),
                comp("DragObject", CanDragMove=False)]),
        ]),
    ]))


# ---------------------------------------------------------------- gold packs

def gold_item():
    return template(ui("GoldItem", comps=[comp("GoldItem")], children=[
        ui("Content", comps=[sprite(ATLAS, "tile", 170, 220, 11, Type="Sliced"), box(170, 220)]),
        ui("icon", (0, 30, 0), [sprite(ATLAS, "pic_g001", 110, 110, 12)]),
        ui("count", (0, -45, 0), [label("0", 28, 13, BROWN, Width=150, Height=36)]),
        ui("price", (0, -85, 0), [label("0", 26, 13, "#e65100", Width=150, Height=34)]),
    ]))


def gold_panel():
    me = "UIGoldPanel"
    return template(ui(me, comps=[comp("UIPanel", Depth=100),
                                  comp("UIGoldPanel", ScrollView=me + "/content/ScrollView",
                                       BtnClose=me + "/content/BtnClose",
                                       Content=me + "/content")], children=[
        mask(),
        ui("content", children=[
            ui("Background", comps=[sprite(ATLAS, "ach_panel", 900, 400, 10, Type="Sliced")]),
            ui("Title", (0, 195, 0), [sprite(ATLAS, "title_gold", 420, 84, 20)]),
            ui("ScrollView", (-340, -10, 0),
               comps=[comp("UIPanel", Depth=110, Clipping="SoftClip", ClipSoftness=[8, 8],
                           BaseClipRegion=[340, 0, 820, 260]),
                      comp("UIScrollView", Movement="Horizontal")]),
            ui("BtnClose", (420, 170, 0), [sprite(GAME, "btn_close", 72, 72, 30), box(72, 72),
                                           comp("UIButton", NormalSprite="btn_close")]),
        ]),
    ]))


# ---------------------------------------------------------------- effects

def burst(name, colours, count, speed, size, radius, lifetime, delay=1.5):
    return template(ui(name, comps=[comp("AutoDestroy", Delay=delay)], children=[
        ui("Sparks", comps=particles(
            "Particles/%s/Spark" % name, Duration=1.0, Looping=False, PlayOnAwake=True,
            StartLifetime=list(lifetime), StartSpeed=list(speed), StartSize=list(size),
            StartColor=colours[0], MaxParticles=96, RateOverTime=0, Bursts=[[0, count]],
            Shape="Sphere", ShapeRadius=radius, SimulationSpace="World", GravityModifier=0,
            SizeOverLifetime=[[0, 0.3], [0.2, 1], [1, 0]],
            ColorOverLifetime=[[0, "#ffffff"], [0.5, colours[1]], [1, colours[2]]]))]))


def effects():
    return {
        "Get_ach": burst("Get_ach", ["#fff59d", "#ffd54f", "#ff8a6500"], 24, (60, 160),
                         (12, 20), 30, (0.3, 0.7)),
        "Gift_get": burst("Gift_get", ["#ffffff", "#f8bbd0", "#ce93d800"], 40, (80, 220),
                          (14, 26), 40, (0.4, 0.9), 2.0),
        "ach_tip": burst("ach_tip", ["#fff59d", "#ffcc80", "#ff704300"], 18, (30, 90),
                         (10, 16), 40, (0.4, 0.8)),
    }


def write(res):
    def put(path, data):
        write_json(os.path.join(res, path + ".json"), data)
    put(ATLAS, atlas())
    put("UI/Game/Prefabs/AchievementEnter", achievement_enter())
    put("UI/Game/Prefabs/AchievementPopup", achievement_popup())
    put("UI/Game/Prefabs/FeedGameBox", feed_game_box())
    put("UI/Game/Prefabs/UIUnLock", unlock_popup())
    put("UI/Game/Prefabs/UIGoldPanel", gold_panel())
    put("UI/Common/Prefabs/GoldItem", gold_item())
    for name, data in effects().items():
        put("Particles/%s/%s" % (name, name), data)
        put("Particles/%s/Spark" % name, spark_texture())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(here, "..", "..", "assets"))
    args = ap.parse_args()
    write(os.path.join(args.assets, "resources"))


if __name__ == "__main__":
    main()
