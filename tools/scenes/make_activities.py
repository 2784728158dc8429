#!/usr/bin/env python3
"""Writes the shared heads-up templates (info box, reward icons, free-video popup), the
activity pages' common templates and every activity scene under assets/. Everything is
plain JSON made from primitive meshes and procedural atlases: edit here, run, commit both.

    python3 tools/scenes/make_activities.py [--assets assets]
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_kit import (box, circle_sprite, click, comp, glow_draw, label, panel_sprite,  # noqa: E402
                       sprite, template, ui, write_json)
import p001_bathing  # noqa: E402
import p003_feeding  # noqa: E402
import p004_cups  # noqa: E402
import p005_frisbee  # noqa: E402
import p006_ballhit  # noqa: E402
import p008_race  # noqa: E402
import p007_arrows  # noqa: E402

GAME_ATLAS = "UI/Game/Atlas/Game"
BASE_ATLAS = "UI/Base/Atlas/Base"
BROWN = "#5d4037"

# Puppy icon colours, in the order of the puppy keys 1001..1016.
ICON_COLOURS = ["#ffb74d", "#f48fb1", "#81d4fa", "#aed581", "#ffe082", "#ce93d8", "#80cbc4",
                "#ffab91", "#b0bec5", "#fff59d", "#90caf9", "#c5e1a5", "#f8bbd0", "#bcaaa4",
                "#b39ddb", "#80deea"]


def icon_name(i):
    return "Icon_ani_%02d" % i if i < 10 else "Icon_ani_0%d" % i


def game_atlas():
    sprites = [
        panel_sprite("info_panel", 96, 96, 30, "#fff8e1", "#ffe0b2", 4, "#ffffff"),
        panel_sprite("pill", 64, 40, 18, "#ff8a65", "#f4511e", 3, "#ffffff"),
        panel_sprite("gem_bar", 64, 56, 26, "#6d4c41", "#4e342e", 3, "#ffcc80"),
        panel_sprite("btn_green", 96, 64, 28, "#81c784", "#43a047", 4, "#ffffff"),
        panel_sprite("btn_orange", 96, 64, 28, "#ffb74d", "#fb8c00", 4, "#ffffff"),
        panel_sprite("card", 96, 96, 30, "#ffffff", "#fff3e0", 4, "#ffcc80"),
        {"name": "ring_bg", "size": [128, 128],
         "draw": [{"shape": "circle", "color": "#ffffff00", "outline": 12,
                   "outlineColor": "#ffe0b2"}]},
        {"name": "ring", "size": [128, 128],
         "draw": [{"shape": "circle", "color": "#ffffff00", "outline": 12,
                   "outlineColor": "#66bb6a"}]},
        # A wide strip with its dot at the right end: turned about its centre, the dot rides
        # the ring.
        {"name": "ring_edge", "size": [128, 22],
         "draw": [{"shape": "circle", "box": [106, 0, 22, 22], "color": "#fff176",
                   "outline": 3, "outlineColor": "#ffffff"}]},
        circle_sprite("gem", 64, "#ffffff00", outline=0, emoji="💎", glyph_size=50),
        circle_sprite("exp", 64, "#ffffff00", outline=0, emoji="⭐", glyph_size=50),
        circle_sprite("btn_plus", 64, "#66bb6a", "#2e7d32", 4, glyph="+", glyph_size=44),
        circle_sprite("btn_invite", 64, "#4fc3f7", "#0288d1", 4, glyph="✉", glyph_size=34),
        circle_sprite("btn_close", 72, "#ef5350", "#c62828", 4, glyph="×", glyph_size=52),
        {"name": "glow", "size": [64, 64],
         "draw": glow_draw("#fff59d80", "#ffffffc0", [14, 14, 36, 36])},
        circle_sprite("video", 128, "#ffcc80", "#ffa726", 5, emoji="🎬", glyph_size=80),
        circle_sprite("clock", 80, "#fff8e1", None, 5, "#ffb74d", glyph="⏱", glyph_colour="#ff7043",
                      glyph_size=46),
        circle_sprite("clock_fill", 80, "#ffcc80", None, 0),
        circle_sprite("cup_gold", 200, "#fff59d", "#ffd54f", 6, emoji="🥇", glyph_size=140),
        circle_sprite("cup_silver", 200, "#eceff1", "#cfd8dc", 6, emoji="🥈", glyph_size=140),
        circle_sprite("cup_copper", 200, "#ffe0b2", "#ffcc80", 6, emoji="🥉", glyph_size=140),
        title_sprite("title_perfect", "Perfect! 完美", "#ff7043"),
        title_sprite("title_great", "Great! 很棒", "#42a5f5"),
        title_sprite("title_good", "Good! 不错", "#66bb6a"),
        title_sprite("new_record", "New record! 新纪录", "#e53935", 300),
    ]
    for i, colour in enumerate(ICON_COLOURS, start=1):
        sprites.append(circle_sprite(icon_name(i), 96, colour, None, 4, "#ffffff",
                                     emoji="🐶", glyph_size=62))
    return {"padding": 2, "sprites": sprites}


def title_sprite(name, text, colour, w=360):
    return {"name": name, "size": [w, 80],
            "draw": [{"shape": "roundrect", "radius": 34, "color": colour, "outline": 4,
                      "outlineColor": "#ffffff"},
                     {"shape": "glyph", "text": text, "font": "Noto Sans CJK SC", "size": 38,
                      "color": "#ffffff"}]}


def info_box():
    """The top-right box: puppy icon in its level ring, level pill, gem counter, buttons."""
    g = GAME_ATLAS
    icon_x, y = -330, -72
    return template(ui("AniInfoBox", children=[
        ui("Background", (-200, y, 0), [sprite(g, "info_panel", 370, 108, 1, Type="Sliced")]),
        ui("RingBack", (icon_x, y, 0), [sprite(g, "ring_bg", 120, 120, 3)]),
        ui("levelSchedule", (icon_x, y, 0),
           [sprite(g, "ring", 120, 120, 4, Type="Filled", FillDirection="Radial360",
                   FillAmount=0)]),
        ui("levelScheduleEdge", (icon_x, y, 0), [sprite(g, "ring_edge", 120, 22, 6)],
           rot=(0, 0, 90)),
        ui("content", (icon_x, y, 0),
           [comp("UIWidget", Width=96, Height=96, Depth=5), box(96, 96),
            comp("UIButton", TweenTarget="AniInfoBox/content/PonyIcon", NormalSprite="Icon_ani_01")],
           [ui("PonyIcon", comps=[sprite(g, "Icon_ani_01", 92, 92, 5)])]),
        ui("Level", (icon_x, y - 58, 0), [sprite(g, "pill", 92, 36, 7, Type="Sliced")],
           [ui("LevelNum", comps=[label("Lv.1", 24, 8, "#ffffff", Effect="Shadow",
                                        EffectColor="#bf360c")])]),
        ui("GemBar", (-165, y, 0), [sprite(g, "gem_bar", 190, 56, 2, Type="Sliced")]),
        ui("CoinIcon", (-245, y + 2, 0), [sprite(g, "gem", 58, 58, 6)]),
        ui("CoinNum", (-160, y, 0),
           [label("0", 30, 7, "#ffffff", Width=110, Height=40, Overflow="ShrinkContent"),
            comp("JumpyNumber")]),
        ui("GetDiamond", (-58, y, 0),
           [sprite(g, "btn_plus", 56, 56, 6), box(64, 64), comp("DragObject", CanDragMove=False)]),
        ui("AppInvite", (-58, y - 70, 0),
           [sprite(g, "btn_invite", 50, 50, 6), box(56, 56), comp("DragObject", CanDragMove=False)],
           active=False),
    ]))


def reward_icon(name, icon):
    g = GAME_ATLAS
    burst = comp("ParticleSystem", Duration=0.5, Looping=False, PlayOnAwake=False,
                 StartLifetime=[0.3, 0.6], StartSpeed=[120, 260], StartSize=[10, 22],
                 StartColor="#fff176", MaxParticles=32, RateOverTime=0, Bursts=[[0, 18]],
                 Shape="Sphere", ShapeRadius=8, SimulationSpace="Local",
                 SizeOverLifetime=[[0, 1], [1, 0]],
                 ColorOverLifetime=[[0, "#ffffff"], [0.5, "#ffe082"], [1, "#ffb30000"]])
    draw = comp("ParticleSystemRenderer", Shader="Particles/Additive",
                Texture="Particles/Unlock/Spark")
    return template(ui(name, children=[
        ui("Trail", comps=[sprite(g, "glow", 96, 96, 20),
                           comp("TweenScale", From=[0.8, 0.8, 1], To=[1.2, 1.2, 1],
                                Duration=0.3, Style="PingPong")]),
        ui("EffectIcon", comps=[sprite(g, icon, 64, 64, 21)]),
        ui("Num", (0, 46, 0), [label("+0", 30, 22, "#ffffff", Effect="Outline",
                                     EffectColor="#e65100")]),
        ui("PS_Effect", comps=[burst, draw]),
    ]))


def free_video_popup():
    g, b = GAME_ATLAS, BASE_ATLAS
    me = "UIGetFreeVideo"
    # A panel of its own, so the popup and its dimming cover every page widget.
    return template(ui(me, comps=[comp("UIPanel", Depth=100),
                                  comp("UIGetFreeVideo", BtnGetFree=me + "/content/ButtonGetFree",
                                       removeTip=me + "/content/Tip")],
                       children=[
        ui("mask", comps=[sprite(b, "dim", 4000, 4000, 1, Color=[0, 0, 0, 1])]),
        ui("content", children=[
            ui("Background", comps=[sprite(b, "popup_panel", 620, 420, 10, Type="Sliced")]),
            ui("Video", (0, 90, 0), [sprite(g, "video", 150, 150, 12)]),
            ui("Tip", (0, -20, 0), [label("", 28, 12, BROWN, Width=540, Height=70,
                                          Overflow="ShrinkContent")]),
            ui("ButtonGetFree", (0, -120, 0),
               [sprite(g, "btn_green", 260, 84, 13, Type="Sliced"), box(260, 84),
                comp("UIButton", OnClick=[click(me, "UIGetFreeVideo", "OnButtonClick")])],
               [ui("Play", comps=[label("▶", 40, 14, "#ffffff")])]),
            ui("ButtonClose", (285, 185, 0),
               [sprite(g, "btn_close", 72, 72, 14), box(72, 72),
                comp("UIButton", OnClick=[click(me, "UIGetFreeVideo", "OnButtonClick")])]),
        ]),
    ]))


def count_down_panel():
    g = GAME_ATLAS
    return template(ui("CountDownPanel", children=[
        ui("Background", comps=[sprite(g, "pill", 220, 84, 1, Type="Sliced")]),
        ui("Icon", (-60, 0, 0), [sprite(g, "clock", 72, 72, 2)]),
        ui("IconFill", (-60, 0, 0), [sprite(g, "clock_fill", 60, 60, 3, Type="Filled",
                                            FillDirection="Radial360", FillAmount=0,
                                            Color=[1, 1, 1, 0.6])]),
        ui("time", (30, 0, 0), [label("0", 40, 4, "#ffffff", Effect="Shadow",
                                      EffectColor="#bf360c")]),
    ]))


def evaluate_popup():
    g, b = GAME_ATLAS, BASE_ATLAS
    cups = [ui(n, comps=[sprite(g, s, 200, 200, 13)])
            for n, s in [("_01", "cup_gold"), ("_02", "cup_silver"), ("_03", "cup_copper")]]
    titles = [ui(n, comps=[sprite(g, s, 360, 80, 14)])
              for n, s in [("_01", "title_perfect"), ("_02", "title_great"), ("_03", "title_good")]]

    def record(name, y, caption):
        return ui(name, (0, y, 0), children=[
            ui("Caption", (-90, 0, 0), [label(caption, 30, 13, BROWN)]),
            ui("Num", (110, 0, 0), [label("0", 36, 13, "#ff7043")])])
    return template(ui("EvaluatePopup", comps=[comp("UIPanel", Depth=100)], children=[
        ui("mask", comps=[sprite(b, "dim", 4000, 4000, 1, Color=[0, 0, 0, 1])]),
        ui("content", children=[
            ui("Background", comps=[sprite(b, "popup_panel", 620, 560, 10, Type="Sliced")]),
            ui("Cup", (0, 120, 0), children=cups),
            ui("EvaTitle", (0, 265, 0), children=titles),
            record("NowRecord", -40, "Time 用时"),
            record("BestRecord", -110, "Best 最佳"),
            ui("Coin", (0, -190, 0), children=[
                ui("Icon", (-40, 0, 0), [sprite(g, "gem", 48, 48, 13)]),
                ui("Num", (30, 0, 0), [label("", 32, 13, BROWN)])]),
            ui("NewRecord", (160, 30, 0), [sprite(g, "new_record", 300, 80, 16)],
               rot=(0, 0, 12)),
        ]),
    ]))


def test_yard():
    """A stand-in for the yard that the activity tests go out from and come back to: an
    empty page with the info box's anchor."""
    from scene_kit import obj, scene, ui_root
    return scene(ui_root({}, background="#bfe8a0"),
                 obj("Yard", comps=[comp("BaseSceneCopy", UIRoot="UI Root")]))


def write_hud(res):
    write_json(os.path.join(res, GAME_ATLAS + ".json"), game_atlas())
    write_json(os.path.join(res, "UI/Game/Prefabs/AniInfoBox.json"), info_box())
    write_json(os.path.join(res, "UI/Game/Prefabs/GetGem.json"), reward_icon("GetGem", "gem"))
    write_json(os.path.join(res, "UI/Game/Prefabs/GetExp.json"), reward_icon("GetExp", "exp"))
    write_json(os.path.join(res, "UI/Game/Prefabs/UIGetFreeVideo.json"), free_video_popup())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(here, "..", "..", "assets"))
    args = ap.parse_args()
    res = os.path.join(args.assets, "resources")
    write_hud(res)
    write_json(os.path.join(res, "UI/Game/Prefabs/CountDownPanel.json"), count_down_panel())
    write_json(os.path.join(res, "UI/Game/Prefabs/EvaluatePopup.json"), evaluate_popup())
    scenes = os.path.join(args.assets, "scenes")
    p001_bathing.write(res, scenes)
    p003_feeding.write(res, scenes)
    p004_cups.write(res, scenes)
    p005_frisbee.write(res, scenes)
    p006_ballhit.write(res, scenes)
    p008_race.write(res, scenes)
    p007_arrows.write(res, scenes)
    write_json(os.path.join(here, "..", "..", "tests/e2e/activities/data/scenes/Main.json"),
               test_yard())


if __name__ == "__main__":
    main()
