#!/usr/bin/env python3
"""Writes the puppy models, their clips, the dresses, shadows, gift box and change sparkles
as JSON under assets/resources. Everything is built from primitive meshes, so the art is
plain text that this script regenerates: edit the tables here, run it, commit both.

    python3 tools/art/make_puppies.py [--out assets/resources]
"""
import argparse
import math
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenes"))
from scene_kit import obj, r, template, vec, write_json  # noqa: E402

HUE = "Custom/HueShift"


# ---------------------------------------------------------------- object helpers

TEX_DIR = "Entities/Textures/"
USED_COLOURS = set()


def tex(colour):
    """A small solid texture of the colour: the hue-shift shader takes its colours from the
    texture, leaving the material colour free for the tint."""
    hexcode = colour.lstrip("#").lower()
    USED_COLOURS.add(hexcode)
    return TEX_DIR + "C_" + hexcode


def renderer(prim, colour=None, texture=None, shader=HUE):
    if shader == HUE and colour and not texture:
        texture, colour = tex(colour), None
    settings = {"Shader": shader}
    if colour:
        settings["Color"] = colour
    if texture:
        settings["Texture"] = texture
    return [{"type": "MeshFilter", "settings": {"Mesh": "Primitive/" + prim}},
            {"type": "MeshRenderer", "settings": settings}]


def shape(name, prim, colour, pos=(0, 0, 0), scale=(1, 1, 1), rot=(0, 0, 0), children=None,
          texture=None, shader=HUE, extra=None):
    comps = renderer(prim, colour, texture, shader) + (extra or [])
    return obj(name, pos, rot, scale, comps, children)


# ---------------------------------------------------------------- the sixteen puppies

# fur, second (snout, belly, socks), ears colour, ear style, tail style, leg length,
# body length, head size, snout length, extras
BREEDS = [
    # CH_01 beagle: tan saddle over white, long brown floppy ears, white-tipped tail
    dict(name="CH_01", fur="#c98a4b", second="#f4efe6", ear="#7a4a24", ears="floppy",
         tail="long", leg=0.09, body=0.26, head=0.26, snout=0.07,
         saddle="#2e2620", tailtip="#ffffff"),
    # CH_02 dalmatian: white with black spots, black ears
    dict(name="CH_02", fur="#f7f7f4", second="#ffffff", ear="#222222", ears="floppy",
         tail="long", leg=0.1, body=0.26, head=0.25, snout=0.07, spots="#1d1d1d"),
    # CH_03 pug: fawn, black flat snout, small folded ears, curled tail
    dict(name="CH_03", fur="#e0c08e", second="#3a3027", ear="#3a3027", ears="fold",
         tail="curl", leg=0.08, body=0.24, head=0.27, snout=0.025, wrinkles=True),
    # CH_04 husky: grey with white mask, pointed ears, blue eyes
    dict(name="CH_04", fur="#7d8590", second="#f3f3f3", ear="#5d646e", ears="up",
         tail="curl", leg=0.1, body=0.27, head=0.26, snout=0.075, eye="#3d8fe0",
         mask=True),
    # CH_05 corgi: orange and white, short legs, big ears, stubby tail
    dict(name="CH_05", fur="#e08a35", second="#fbf5ea", ear="#e08a35", ears="big",
         tail="stub", leg=0.05, body=0.29, head=0.25, snout=0.065),
    # CH_06 poodle: pink fluff, pompom tail, puff on the head
    dict(name="CH_06", fur="#f3b7c8", second="#f8d3de", ear="#eea0b6", ears="fluffy",
         tail="pom", leg=0.11, body=0.22, head=0.24, snout=0.07, puff=True),
    # CH_07 shiba: red-orange, white cheeks, upright ears, curled tail
    dict(name="CH_07", fur="#d6763a", second="#fff3e0", ear="#d6763a", ears="up",
         tail="curl", leg=0.09, body=0.25, head=0.26, snout=0.06),
    # CH_08 golden retriever: golden, floppy ears, feathered tail
    dict(name="CH_08", fur="#e6b54f", second="#f2d48c", ear="#cf9a38", ears="floppy",
         tail="plume", leg=0.1, body=0.27, head=0.26, snout=0.075),
    # CH_09 chihuahua: light fawn, huge ears, big eyes, small body
    dict(name="CH_09", fur="#e9cfa3", second="#fbf0dd", ear="#e9cfa3", ears="huge",
         tail="thin", leg=0.08, body=0.2, head=0.28, snout=0.04, eyesize=1.3),
    # CH_010 dachshund: brown, long body, very short legs, long ears
    dict(name="CH_010", fur="#8a4b24", second="#b8743f", ear="#6e3a1a", ears="floppy",
         tail="thin", leg=0.045, body=0.38, head=0.24, snout=0.09),
    # CH_011 schnauzer: salt and pepper, beard and brows
    dict(name="CH_011", fur="#8c8c8c", second="#d9d9d9", ear="#6b6b6b", ears="fold",
         tail="stub", leg=0.1, body=0.25, head=0.25, snout=0.08, beard=True),
    # CH_012 samoyed: white fluff, upright ears, plume tail
    dict(name="CH_012", fur="#fbfbf7", second="#ffffff", ear="#f1efe8", ears="up",
         tail="plume", leg=0.09, body=0.27, head=0.27, snout=0.06, mane="#ffffff"),
    # CH_013 black labrador: glossy black, floppy ears
    dict(name="CH_013", fur="#27272b", second="#3a3a40", ear="#1d1d21", ears="floppy",
         tail="long", leg=0.1, body=0.27, head=0.26, snout=0.075, eye="#6b3b12"),
    # CH_014 bernese: black with rust and a white chest and blaze
    dict(name="CH_014", fur="#222225", second="#ffffff", ear="#222225", ears="floppy",
         tail="plume", leg=0.1, body=0.28, head=0.27, snout=0.07, cheeks="#b8612a",
         blaze=True),
    # CH_015 pomeranian: orange fluff ball with a mane, tiny ears
    dict(name="CH_015", fur="#f0a04b", second="#f7c68a", ear="#e48a30", ears="tiny",
         tail="plume", leg=0.07, body=0.22, head=0.25, snout=0.035, mane="#f6b86a"),
    # CH_016 border collie: black and white, one ear up one folded
    dict(name="CH_016", fur="#1f1f22", second="#ffffff", ear="#1f1f22", ears="mixed",
         tail="long", leg=0.1, body=0.26, head=0.26, snout=0.07, blaze=True),
]

HAT_IDS = [i for i in range(1, 28) if i != 15]
GLASS_IDS = list(range(1, 8))
COLLAR_IDS = list(range(1, 7))


class Dims:
    def __init__(self, b):
        self.L = b["leg"]
        self.bl = b["body"]
        self.bw = 0.19 if b["body"] < 0.3 else 0.17
        self.bh = 0.17 if b["body"] < 0.3 else 0.14
        self.hd = b["head"]
        self.sn = b["snout"]
        self.bodyY = self.L + self.bh * 0.42
        self.shoulder = -self.bh * 0.22  # leg pivots, below the spine
        self.legDrop = self.bodyY + self.shoulder - 0.02
        self.neckY = self.bh * 0.38
        self.neckZ = self.bl * 0.3
        self.headY = self.hd * 0.42


def ear_parts(b, d, side):
    """The ear pivot's rest rotation and its renderer, for the left (-1) or right (1) ear."""
    hd = d.hd
    style = b["ears"]
    if style == "mixed":
        style = "up" if side < 0 else "fold"
    colour = b["ear"]
    if style in ("floppy", "fluffy"):
        length = 0.13 if style == "floppy" else 0.11
        width = 0.075 if style == "floppy" else 0.09
        part = shape("Ear", "Sphere", colour, (0, -length * 0.42, 0), (0.035, length, width))
        return (0, 0, 12 * side), [part], "down"
    if style == "fold":
        part = shape("Ear", "Sphere", colour, (0, -0.025, 0.01), (0.03, 0.07, 0.07))
        return (0, 0, 55 * side), [part], "down"
    size = {"up": (0.08, 0.1), "big": (0.1, 0.13), "huge": (0.13, 0.17), "tiny": (0.05, 0.05)}[style]
    inner = shape("Inner", "Cone", "#f1b1b1", (0, -0.05, 0.12), (0.6, 0.75, 0.4))
    part = shape("Ear", "Cone", colour, (0, size[1] * 0.45, 0), (size[0], size[1], 0.035),
                 children=[inner])
    tilt = 25 if style in ("big", "huge") else 15
    return (0, 0, -tilt * side), [part], "up"


def tail_parts(b, d):
    fur = b["fur"]
    style = b["tail"]
    if style == "stub":
        return -60, [shape("Tail", "Sphere", fur, (0, 0.015, 0), (0.05, 0.05, 0.05))]
    if style == "pom":
        return -40, [shape("Tail", "Capsule", fur, (0, 0.04, 0), (0.025, 0.04, 0.025)),
                     shape("Pom", "Sphere", b["second"], (0, 0.09, 0), (0.07, 0.07, 0.07))]
    if style == "curl":
        return -10, [shape("Tail", "Capsule", fur, (0, 0.035, 0), (0.04, 0.035, 0.04)),
                     shape("Curl", "Sphere", fur, (0, 0.075, 0.02), (0.06, 0.05, 0.06)),
                     shape("Tip", "Sphere", b["second"], (0, 0.09, 0.04), (0.035, 0.03, 0.035))]
    if style == "plume":
        return -35, [shape("Tail", "Sphere", fur, (0, 0.06, 0), (0.06, 0.14, 0.06)),
                     shape("Feather", "Sphere", b["second"], (0, 0.08, -0.012), (0.045, 0.1, 0.04))]
    if style == "thin":
        return -30, [shape("Tail", "Capsule", fur, (0, 0.05, 0), (0.022, 0.05, 0.022))]
    parts = [shape("Tail", "Capsule", fur, (0, 0.055, 0), (0.03, 0.055, 0.03))]
    if b.get("tailtip"):
        parts.append(shape("Tip", "Sphere", b["tailtip"], (0, 0.11, 0), (0.034, 0.04, 0.034)))
    return -35, parts


def numbered(ids, design=None):
    mounts = []
    for i in ids:
        if design is None:
            mounts.append(obj("_%02d" % i))
            continue
        _, (pos, rot, scale) = design(i)
        mounts.append(obj("_%02d" % i, pos, rot, scale))
    return mounts


def leg(name, paw_name, x, z, d, b, back):
    drop = d.legDrop
    width = 0.055 if d.L > 0.06 else 0.05
    sock = b["second"] if b["name"] not in ("CH_02",) else b["fur"]
    thigh = []
    if back:
        thigh.append(shape("Thigh", "Sphere", b["fur"], (0, -0.01, -0.005), (0.075, 0.085, 0.09)))
    return obj(name, (x, d.shoulder, z), children=thigh + [
        shape("Leg", "Cylinder", b["fur"], (0, -drop / 2, 0), (width, drop / 2, width)),
        obj(paw_name, (0, -drop, 0.012), children=[
            shape("Paw", "Sphere", sock, (0, 0, 0), (width * 1.25, 0.04, width * 1.55))]),
    ])


def head(b, d):
    hd = d.hd
    fur, second = b["fur"], b["second"]
    eye = b.get("eye", "#1b1410")
    es = b.get("eyesize", 1.0)
    parts = [shape("Head", "Sphere", fur, (0, 0, 0), (hd, hd * 0.92, hd * 0.9))]
    if b.get("mask"):
        parts.append(shape("Mask", "Sphere", second, (0, -hd * 0.12, hd * 0.2), (hd * 0.8, hd * 0.55, hd * 0.55)))
    if b.get("blaze"):
        parts.append(shape("Blaze", "Sphere", second, (0, hd * 0.1, hd * 0.33), (hd * 0.16, hd * 0.5, hd * 0.25)))
    if b.get("cheeks"):
        for s in (-1, 1):
            parts.append(shape("Cheek", "Sphere", b["cheeks"], (s * hd * 0.22, -hd * 0.14, hd * 0.3), (hd * 0.22, hd * 0.18, hd * 0.2)))
    if b["name"] == "CH_07":
        for s in (-1, 1):
            parts.append(shape("Cheek", "Sphere", second, (s * hd * 0.2, -hd * 0.15, hd * 0.3), (hd * 0.3, hd * 0.22, hd * 0.22)))
    if b.get("saddle"):
        parts.append(shape("Cap", "Sphere", fur, (0, hd * 0.05, -hd * 0.02), (hd * 1.01, hd * 0.85, hd * 0.85)))
    if b.get("wrinkles"):
        for i, y in enumerate((0.18, 0.24)):
            parts.append(shape("Wrinkle%d" % i, "Capsule", "#b89668", (0, hd * y, hd * 0.4), (hd * 0.28, 0.006, 0.01)))
    if b.get("puff"):
        parts.append(shape("Puff", "Sphere", second, (0, hd * 0.45, -hd * 0.02), (hd * 0.55, hd * 0.4, hd * 0.5)))
    if b.get("beard"):
        parts.append(shape("Brows", "Box", second, (0, hd * 0.16, hd * 0.42), (hd * 0.55, 0.02, 0.03)))
    if b.get("mane"):
        parts.append(shape("Ruff", "Sphere", b["mane"], (0, -hd * 0.38, -hd * 0.05), (hd * 1.05, hd * 0.45, hd * 0.85)))

    eyes = []
    for side, nm in ((-1, "cu_puppy_L_eye"), (1, "cu_puppy_R_eye")):
        eyes.append(obj(nm, (side * hd * 0.17, hd * 0.06, hd * 0.4), children=[
            shape("Eye", "Sphere", eye, (0, 0, 0), (0.045 * es, 0.052 * es, 0.03)),
            shape("Shine", "Sphere", "#ffffff", (0.008, 0.012, 0.013), (0.014, 0.014, 0.008)),
        ]))

    sn = d.sn
    sw = 0.11 if sn > 0.03 else 0.12
    snout_colour = second if b["name"] not in ("CH_013", "CH_016") else "#45454b"
    if b["name"] == "CH_016":
        snout_colour = "#ffffff"
    jaw_kids = [
        shape("Jaw", "Sphere", snout_colour, (0, -0.004, sn * 0.3 + 0.008), (sw * 0.8, sw * 0.3, sn * 1.1 + 0.05)),
        obj("cu_puppy_tongue1", (0, 0.004, sn * 0.3 + 0.005), children=[
            shape("Tongue", "Sphere", "#ef6f86", (0, 0, 0), (0.045, 0.012, 0.055))]),
    ]
    if b.get("beard"):
        jaw_kids.append(shape("Beard", "Sphere", "#e6e6e6", (0, -0.02, sn * 0.5 + 0.01), (sw * 0.8, sw * 0.45, sn + 0.03)))
    snout = obj("cu_puppy_snout", (0, -hd * 0.13, hd * 0.36), children=[
        shape("Snout", "Sphere", snout_colour, (0, 0, sn * 0.35), (sw, sw * 0.62, sn * 1.2 + 0.06)),
        shape("cu_puppy_nose", "Sphere", "#171212", (0, sw * 0.2, sn * 0.95 + 0.028), (0.045, 0.034, 0.03)),
        obj("cu_puppy_jaw", (0, -sw * 0.2, 0), children=jaw_kids),
    ])

    ears = []
    for side, nm in ((-1, "cu_puppy_L_ear"), (1, "cu_puppy_R_ear")):
        rot, part, kind = ear_parts(b, d, side)
        # hanging ears sit on the sides of the head, standing ones on top
        at = (side * hd * 0.45, hd * 0.2, -hd * 0.04) if kind == "down" else (side * hd * 0.33, hd * 0.3, -hd * 0.02)
        ears.append(obj(nm, at, rot, children=part))

    k = hd / 0.26
    mounts = [
        obj("location_Hat", (0, hd * 0.44, -hd * 0.02), scale=(k, k, k), children=numbered(HAT_IDS, hat)),
        obj("location_Glass", (0, hd * 0.06, hd * 0.42), scale=(k, k, k), children=numbered(GLASS_IDS, glasses)),
        obj("location_tips", (0, hd * 0.95, 0)),
        obj("Touch_Head", (0, 0, 0), comps=[
            {"type": "BoxCollider", "settings": {"Center": [0, 0, 0], "Size": vec((hd, hd, hd))}},
            {"type": "TouchAnimation", "settings": {"AniamtionName": "Bark_01", "TouchValue": 300}}]),
    ]
    return obj("cu_puppy_head", (0, d.headY, 0.01), children=parts + eyes + [snout] + ears + mounts)


def body_mesh(b, d):
    kids = [shape("Belly", "Sphere", b["second"], (0, -0.14, 0.1), (0.78, 0.7, 0.8))]
    if b.get("spots"):
        spots = [(-0.45, 0.2, 0.1), (0.4, 0.3, -0.2), (0.1, 0.45, 0.25), (-0.3, 0.35, -0.35),
                 (0.46, 0.05, 0.25), (-0.2, 0.46, -0.05), (0.25, 0.2, -0.42), (-0.46, -0.05, -0.2)]
        for i, p in enumerate(spots):
            kids.append(shape("Spot%d" % i, "Sphere", b["spots"], p, (0.2, 0.18, 0.16)))
    if b.get("saddle"):
        kids.append(shape("Saddle", "Sphere", b["saddle"], (0, 0.16, -0.06), (0.96, 0.78, 0.8)))
    if b.get("mane"):
        kids.append(shape("Fluff", "Sphere", b["mane"], (0, 0.05, 0.3), (1.1, 1.05, 0.6)))
    if b.get("cheeks"):
        kids.append(shape("Chest", "Sphere", b["second"], (0, -0.05, 0.38), (0.5, 0.7, 0.3)))
    if b["name"] == "CH_016":
        kids.append(shape("Collar", "Sphere", "#ffffff", (0, 0.1, 0.36), (0.95, 0.7, 0.35)))
    return obj("cu_puppy_mesh", (0, d.bodyY, 0), scale=(d.bw, d.bh, d.bl),
               comps=renderer("Sphere", b["fur"]), children=kids)


MODEL_DIR = "Entities/Characters/Models/"
TOUCH_PREFIX = "Touch_"


def puppy(b):
    d = Dims(b)
    tail_rest, tail = tail_parts(b, d)
    spine = obj("cu_puppy_spine", (0, d.bodyY, 0), children=[
        obj("effect", (0, 0.06, 0.05)),
        obj("location_Collar", (0, d.neckY * 0.95, d.neckZ * 0.95),
            scale=(d.bw / 0.19,) * 3, children=numbered(COLLAR_IDS, collar)),
        obj("Touch_Back", (0, d.bh * 0.3, -d.bl * 0.1), comps=[
            {"type": "BoxCollider", "settings": {"Center": [0, 0, 0], "Size": vec((d.bw, d.bh * 0.5, d.bl * 0.7))}},
            {"type": "TouchAnimation", "settings": {"AniamtionName": "A_wag", "TouchValue": 300}}]),
        obj("cu_puppy_neck", (0, d.neckY, d.neckZ), children=[
            shape("Neck", "Sphere", b["fur"], (0, 0.03, 0), (d.bw * 0.62, 0.12, 0.11)),
            head(b, d)]),
        leg("cu_puppy_FL_leg", "cu_puppy_L_hand", -d.bw * 0.28, d.bl * 0.27, d, b, False),
        leg("cu_puppy_FR_leg", "cu_puppy_R_hand", d.bw * 0.28, d.bl * 0.27, d, b, False),
        leg("cu_puppy_BL_leg", "cu_puppy_L_foot", -d.bw * 0.28, -d.bl * 0.3, d, b, True),
        leg("cu_puppy_BR_leg", "cu_puppy_R_foot", d.bw * 0.28, -d.bl * 0.3, d, b, True),
        obj("cu_puppy_tail", (0, d.bh * 0.22, -d.bl * 0.46), (tail_rest, 0, 0), children=tail),
    ])
    root = obj(b["name"], comps=[
        {"type": "Animation", "settings": {"PlayAutomatically": True}},
        {"type": "AniTags", "settings": ANITAGS},
    ], children=[
        body_mesh(b, d),
        spine,
        obj("location_select", (0, 0.005, 0)),
        obj("Epos11", (0, d.bodyY, -d.bl * 0.6)),
    ])
    return template(root), d, tail_rest


def touch_zones(o, at=(0.0, 0.0, 0.0), out=None, bone=None):
    """The touch zones of a primitive puppy with their world positions and the bone they sit
    on; their parts above them carry no turn or scale."""
    out = [] if out is None else out
    p = [a + b for a, b in zip(at, o["transform"]["position"])]
    for c in o.get("children", []):
        if c["name"].startswith(TOUCH_PREFIX):
            out.append((c, [a + b for a, b in zip(p, c["transform"]["position"])], bone))
        elif c["name"].startswith("cu_puppy_"):
            t = c["transform"]
            if t["rotation"] == vec((0, 0, 0)) and t["scale"] == vec((1, 1, 1)):
                touch_zones(c, p, out, c["name"])
    return out


def model_prefab(b, layout):
    """The puppy the game loads: the skinned model (made by blender/puppies.py from the same
    layout) with the clip player, the clip-name tags and the touch zones around it, each
    moved onto its bone so it follows the head or the back."""
    root = layout["objects"][0]
    found = touch_zones(root)
    zones = [obj(z["name"], at, comps=z["components"]) for z, at, _ in found]
    attach = ["%s:%s" % (z["name"], bone) for z, _, bone in found if bone]
    # the clip player first: the model fills the one it finds
    return template(obj(b["name"], comps=[
        {"type": "Animation", "settings": {"PlayAutomatically": True}},
        {"type": "ModelInstance", "settings": {"Model": MODEL_DIR + b["name"], "Attach": attach}},
        {"type": "AniTags", "settings": ANITAGS},
    ], children=zones))


ANITAGS = {
    "_idleAnimations": ["A_idle", "B_idle", "C_idle", "B_paw", "A_wag"],
    "_lockAnimations": ["A_cry", "B_idle"],
    "AniIdel1": "A_idle", "AniIdel2": "B_idle", "AniIdel3": "C_idle",
    "AniWalk": "A_walk", "AniRun": "A_run", "AniSleep": "A_sleep", "AniCry": "A_cry",
    "AniEat": "A_eat", "AniJump": "A_jump", "AtoB": "AtoB", "BtoA": "BtoA",
    "CtoSleep": "A_tosleep", "AniPlay": "A_play", "Scale": 1, "SpineName": "cu_puppy_spine",
}

# ---------------------------------------------------------------- clips

LEGS = ["cu_puppy_FL_leg", "cu_puppy_FR_leg", "cu_puppy_BL_leg", "cu_puppy_BR_leg"]


def channels(b, d, tail_rest):
    """Every channel any clip moves, with its rest value; each clip keys all of them so a
    cross-fade always lands on a whole pose."""
    hd = d.hd
    ch = {}
    for path in ("cu_puppy_spine", "cu_puppy_mesh"):
        ch[(path, "localPosition.y")] = d.bodyY
        ch[(path, "localPosition.z")] = 0
        ch[(path, "localEulerAngles.x")] = 0
        ch[(path, "localEulerAngles.z")] = 0
    ch[("cu_puppy_mesh", "localScale.y")] = d.bh
    for path in ("cu_puppy_spine/cu_puppy_neck", "cu_puppy_spine/cu_puppy_neck/cu_puppy_head"):
        for a in "xyz":
            ch[(path, "localEulerAngles." + a)] = 0
    hp = "cu_puppy_spine/cu_puppy_neck/cu_puppy_head/"
    ch[(hp + "cu_puppy_snout/cu_puppy_jaw", "localEulerAngles.x")] = 0
    ch[(hp + "cu_puppy_snout/cu_puppy_jaw/cu_puppy_tongue1", "localPosition.z")] = d.sn * 0.3 + 0.005
    for e in ("cu_puppy_L_eye", "cu_puppy_R_eye"):
        ch[(hp + e, "localScale.y")] = 1
    for side, e in ((-1, "cu_puppy_L_ear"), (1, "cu_puppy_R_ear")):
        rot, _, _ = ear_parts(b, d, side)
        ch[(hp + e, "localEulerAngles.x")] = rot[0]
        ch[(hp + e, "localEulerAngles.z")] = rot[2]
    for l in LEGS:
        ch[("cu_puppy_spine/" + l, "localEulerAngles.x")] = 0
    ch[("cu_puppy_spine/cu_puppy_tail", "localEulerAngles.x")] = tail_rest
    ch[("cu_puppy_spine/cu_puppy_tail", "localEulerAngles.z")] = 0
    return ch


class Pose:
    """Key lists by short channel names over a clip of `length` seconds."""

    def __init__(self, b, d, tail_rest, length):
        self.b, self.d, self.length = b, d, length
        self.rest = channels(b, d, tail_rest)
        self.keys = {}
        self.tail_rest = tail_rest
        _, _, self.ear_kind = ear_parts(b, d, -1)

    HP = "cu_puppy_spine/cu_puppy_neck/cu_puppy_head/"
    ALIAS = {
        "neck.x": ("cu_puppy_spine/cu_puppy_neck", "localEulerAngles.x"),
        "neck.y": ("cu_puppy_spine/cu_puppy_neck", "localEulerAngles.y"),
        "neck.z": ("cu_puppy_spine/cu_puppy_neck", "localEulerAngles.z"),
        "head.x": (HP[:-1], "localEulerAngles.x"),
        "head.y": (HP[:-1], "localEulerAngles.y"),
        "head.z": (HP[:-1], "localEulerAngles.z"),
        "jaw": (HP + "cu_puppy_snout/cu_puppy_jaw", "localEulerAngles.x"),
        "tongue": (HP + "cu_puppy_snout/cu_puppy_jaw/cu_puppy_tongue1", "localPosition.z"),
        "eyeL": (HP + "cu_puppy_L_eye", "localScale.y"),
        "eyeR": (HP + "cu_puppy_R_eye", "localScale.y"),
        "earL.x": (HP + "cu_puppy_L_ear", "localEulerAngles.x"),
        "earR.x": (HP + "cu_puppy_R_ear", "localEulerAngles.x"),
        "earL.z": (HP + "cu_puppy_L_ear", "localEulerAngles.z"),
        "earR.z": (HP + "cu_puppy_R_ear", "localEulerAngles.z"),
        "FL": ("cu_puppy_spine/cu_puppy_FL_leg", "localEulerAngles.x"),
        "FR": ("cu_puppy_spine/cu_puppy_FR_leg", "localEulerAngles.x"),
        "BL": ("cu_puppy_spine/cu_puppy_BL_leg", "localEulerAngles.x"),
        "BR": ("cu_puppy_spine/cu_puppy_BR_leg", "localEulerAngles.x"),
        "tail.x": ("cu_puppy_spine/cu_puppy_tail", "localEulerAngles.x"),
        "tail.z": ("cu_puppy_spine/cu_puppy_tail", "localEulerAngles.z"),
        "breath": ("cu_puppy_mesh", "localScale.y"),
    }

    def rest_of(self, name):
        if name in ("y", "z", "pitch", "roll"):
            prop = {"y": "localPosition.y", "z": "localPosition.z", "pitch": "localEulerAngles.x",
                    "roll": "localEulerAngles.z"}[name]
            return self.rest[("cu_puppy_spine", prop)]
        return self.rest[self.ALIAS[name]]

    def set(self, name, keys, relative=True):
        """keys: [(t, v)]; relative values are offsets from the rest value."""
        base = self.rest_of(name) if relative else 0
        ks = [[r(t), r(base + v)] for t, v in keys]
        if name in ("y", "z", "pitch", "roll"):
            prop = {"y": "localPosition.y", "z": "localPosition.z", "pitch": "localEulerAngles.x",
                    "roll": "localEulerAngles.z"}[name]
            # the body mesh and the spine move as one
            self.keys[("cu_puppy_spine", prop)] = ks
            self.keys[("cu_puppy_mesh", prop)] = ks
        else:
            self.keys[self.ALIAS[name]] = ks

    def wave(self, name, amp, period, phase=0.0, offset=0.0, steps=8):
        """A sine around rest + offset, sampled so it loops seamlessly over the clip."""
        n = max(2, int(round(self.length / period * steps)))
        keys = []
        for i in range(n + 1):
            t = self.length * i / n
            keys.append((t, offset + amp * math.sin(2 * math.pi * (t / period + phase))))
        self.set(name, keys)

    def hold(self, name, value):
        self.set(name, [(0, value), (self.length, value)])

    def blink(self, at, closed=0.1):
        for e in ("eyeL", "eyeR"):
            self.set(e, [(0, 0), (at, 0), (at + 0.06, closed - 1), (at + 0.12, 0), (self.length, 0)])

    def build(self, wrap):
        curves = []
        for (path, prop), rest in self.rest.items():
            keys = self.keys.get((path, prop)) or [[0, r(rest)], [r(self.length), r(rest)]]
            curves.append({"path": path, "property": prop, "smooth": True, "keys": keys})
        return {"length": r(self.length), "wrapMode": wrap, "curves": curves}


# Poses as offsets from standing. Sitting: the body tips back on folded hind legs.
def sit(p, t0=None):
    d = p.d
    return {"y": -d.L * 0.35, "pitch": -28, "FL": 28, "FR": 28, "BL": -70, "BR": -70,
            "neck.x": 18, "tail.x": -40 - p.tail_rest}


def lie(p):
    d = p.d
    return {"y": -d.L * 0.95 - 0.005, "pitch": 0, "FL": -80, "FR": -80, "BL": 80, "BR": 80,
            "neck.x": 10, "tail.x": -95 - p.tail_rest}


def apply_pose(p, pose, extra=None):
    for k, v in pose.items():
        p.hold(k, v)
    for k, v in (extra or {}).items():
        p.hold(k, v)


def transition(p, a, b, t0, t1, end=None):
    """Moves every channel named in poses a or b from a to b between t0 and t1."""
    end = p.length if end is None else end
    for k in set(a) | set(b):
        va, vb = a.get(k, 0), b.get(k, 0)
        p.set(k, [(0, va), (t0, va), (t1, vb), (end, vb)])


def ears_flap(p, amp, period, phase=0.0):
    # floppy ears swing back and forth; upright ones twitch less
    s = 1.0 if p.ear_kind == "down" else 0.35
    p.wave("earL.x", amp * s, period, phase)
    p.wave("earR.x", amp * s, period, phase + 0.1)


def clip_A_idle(b, d, tr):
    p = Pose(b, d, tr, 2.4)
    p.wave("y", 0.003, 1.2)
    p.wave("breath", d.bh * 0.025, 1.2)
    p.wave("tail.z", 15, 1.2)
    p.set("head.y", [(0, 0), (0.6, 12), (1.2, 0), (1.8, -12), (2.4, 0)])
    p.blink(1.5)
    return p.build("Loop")


def clip_B_idle(b, d, tr):
    p = Pose(b, d, tr, 2.4)
    apply_pose(p, sit(p))
    p.wave("breath", d.bh * 0.03, 1.2)
    p.set("head.z", [(0, 0), (0.8, 10), (1.6, 0), (2.0, -6), (2.4, 0)])
    tz = sit(p)["tail.x"]
    p.hold("tail.x", tz)
    p.wave("tail.z", 25, 0.8)
    p.blink(0.9)
    return p.build("Loop")


def clip_C_idle(b, d, tr):
    # alert and happy: little hops on the spot, panting, fast wag
    p = Pose(b, d, tr, 1.2)
    p.set("y", [(0, 0), (0.15, -0.006), (0.3, 0.012), (0.45, 0), (0.6, 0), (0.75, -0.006),
                (0.9, 0.012), (1.05, 0), (1.2, 0)])
    p.wave("tail.z", 30, 0.3)
    p.hold("tail.x", -20 - tr)
    p.wave("jaw", 4, 0.4, offset=14)
    p.hold("tongue", 0.03)
    ears_flap(p, 8, 0.6)
    p.blink(0.5)
    return p.build("Loop")


def clip_walk(b, d, tr, period=0.8, swing=24, bob=0.006, name="Loop"):
    p = Pose(b, d, tr, period)
    # diagonal pairs step together
    p.wave("FL", swing, period)
    p.wave("BR", swing, period)
    p.wave("FR", swing, period, 0.5)
    p.wave("BL", swing, period, 0.5)
    p.wave("y", bob, period / 2, 0.25)
    p.wave("head.x", 3, period / 2)
    p.wave("roll", 2, period)
    p.wave("tail.z", 14, period)
    ears_flap(p, 6, period / 2)
    return p.build(name)


def clip_run(b, d, tr):
    period = 0.42
    p = Pose(b, d, tr, period)
    # gallop: front pair then back pair, the back arching with each bound
    p.wave("FL", 45, period)
    p.wave("FR", 45, period, 0.06)
    p.wave("BL", 45, period, 0.5)
    p.wave("BR", 45, period, 0.56)
    p.wave("pitch", 7, period, 0.25)
    p.wave("y", 0.022, period, 0.0, offset=0.012)
    p.wave("neck.x", 6, period, 0.6)
    p.hold("tail.x", -70 - tr)
    p.wave("tail.z", 8, period)
    p.hold("jaw", 14)
    p.hold("tongue", 0.035)
    ears_flap(p, 25, period, 0.3)
    return p.build("Loop")


def clip_sleep(b, d, tr):
    p = Pose(b, d, tr, 3.6)
    apply_pose(p, lie(p), {"head.x": 18, "eyeL": -0.9, "eyeR": -0.9})
    # slow, deep breathing
    p.wave("breath", d.bh * 0.06, 3.6)
    p.wave("y", 0.003, 3.6, offset=lie(p)["y"])
    p.wave("neck.x", 2, 3.6, offset=10)
    p.hold("earL.z", -10)
    p.hold("earR.z", 10)
    return p.build("Loop")


def clip_tosleep(b, d, tr):
    p = Pose(b, d, tr, 1.4)
    target = dict(lie(p), **{"head.x": 18, "eyeL": -0.9, "eyeR": -0.9})
    transition(p, {}, target, 0.1, 1.2)
    return p.build("Once")


def clip_AtoB(b, d, tr):
    p = Pose(b, d, tr, 0.9)
    transition(p, {}, sit(p), 0.05, 0.7)
    p.set("tail.z", [(0, 0), (0.6, 0), (0.7, 20), (0.8, -20), (0.9, 0)])
    return p.build("Once")


def clip_BtoA(b, d, tr):
    p = Pose(b, d, tr, 0.9)
    transition(p, sit(p), {}, 0.1, 0.75)
    return p.build("Once")


def clip_sit_high(b, d, tr):
    p = Pose(b, d, tr, 1.2)
    high = dict(sit(p), **{"neck.x": 4, "head.x": -10})
    transition(p, {}, high, 0.05, 0.7)
    p.set("tail.z", [(0, 0), (0.7, 0), (0.8, 25), (0.9, -25), (1.0, 25), (1.1, -25), (1.2, 0)])
    return p.build("Once")


def clip_paw(b, d, tr):
    p = Pose(b, d, tr, 1.6)
    apply_pose(p, sit(p))
    s = sit(p)["FR"]
    # the right paw comes up and waves
    p.set("FR", [(0, s), (0.3, -95), (0.5, -75), (0.7, -100), (0.9, -75), (1.1, -95), (1.4, s), (1.6, s)])
    p.set("head.z", [(0, 0), (0.3, -12), (1.3, -12), (1.6, 0)])
    p.wave("tail.z", 20, 0.4)
    p.hold("tail.x", sit(p)["tail.x"])
    return p.build("Once")


def clip_cry(b, d, tr):
    p = Pose(b, d, tr, 1.6)
    p.hold("neck.x", 28)
    p.hold("head.x", 10)
    p.hold("eyeL", -0.6)
    p.hold("eyeR", -0.6)
    if p.ear_kind == "down":
        p.hold("earL.x", 20)
        p.hold("earR.x", 20)
    else:
        p.hold("earL.x", -55)
        p.hold("earR.x", -55)
    # sobbing shudder and a tucked tail
    p.wave("roll", 3, 0.2)
    p.wave("y", 0.004, 0.4, offset=-0.01)
    p.wave("head.y", 6, 0.8)
    p.hold("tail.x", -150 - tr)
    return p.build("Loop")


def clip_eat(b, d, tr):
    p = Pose(b, d, tr, 1.2)
    p.set("neck.x", [(0, 0), (0.2, 48), (0.5, 48), (0.6, 35), (0.7, 48), (1.0, 48), (1.2, 0)])
    p.set("head.x", [(0, 0), (0.2, 18), (1.0, 18), (1.2, 0)])
    p.set("jaw", [(0, 0), (0.25, 0), (0.35, 18), (0.45, 0), (0.55, 18), (0.65, 0), (0.75, 18),
                  (0.85, 0), (1.2, 0)])
    p.set("FL", [(0, 0), (0.2, -8), (1.0, -8), (1.2, 0)])
    p.set("FR", [(0, 0), (0.2, -8), (1.0, -8), (1.2, 0)])
    p.wave("tail.z", 18, 0.4)
    return p.build("Once")


def jump_air(p):
    return {"y": 0.12, "FL": -45, "FR": -45, "BL": 50, "BR": 50, "pitch": -8,
            "earL.x": -20 if p.ear_kind == "down" else -10, "earR.x": -20 if p.ear_kind == "down" else -10,
            "tail.x": -60 - p.tail_rest}


def clip_jump(b, d, tr):
    p = Pose(b, d, tr, 0.9)
    crouch = {"y": -0.03, "FL": 15, "FR": 15, "BL": -25, "BR": -25, "pitch": 6}
    air = jump_air(p)
    for k in set(crouch) | set(air):
        c, a = crouch.get(k, 0), air.get(k, 0)
        p.set(k, [(0, 0), (0.15, c), (0.4, a), (0.55, a), (0.75, c * 0.5), (0.9, 0)])
    return p.build("Once")


def clip_jump_idle(b, d, tr):
    p = Pose(b, d, tr, 0.6)
    apply_pose(p, jump_air(p))
    p.wave("y", 0.008, 0.6, offset=jump_air(p)["y"])
    p.wave("tail.z", 15, 0.3)
    return p.build("Loop")


def clip_play(b, d, tr):
    # the play bow: chest down, rump up, bouncing, then up again
    p = Pose(b, d, tr, 1.0)
    bow = {"pitch": 20, "y": -d.L * 0.25, "FL": -45, "FR": -45, "BL": -18, "BR": -18,
           "neck.x": -25, "jaw": 18, "tongue": 0.03}
    for k, v in bow.items():
        p.set(k, [(0, 0), (0.2, v), (0.7, v), (1.0, 0)])
    p.set("y", [(0, 0), (0.2, bow["y"]), (0.35, bow["y"] + 0.012), (0.5, bow["y"]),
                (0.65, bow["y"] + 0.012), (0.8, bow["y"]), (1.0, 0)])
    p.wave("tail.z", 32, 0.25)
    p.hold("tail.x", -30 - tr)
    ears_flap(p, 12, 0.5)
    return p.build("Loop")


def clip_bark(b, d, tr):
    p = Pose(b, d, tr, 0.7)
    p.set("jaw", [(0, 0), (0.08, 32), (0.22, 0), (0.32, 32), (0.46, 0), (0.7, 0)])
    p.set("head.x", [(0, 0), (0.08, -10), (0.22, 0), (0.32, -10), (0.46, 0), (0.7, 0)])
    p.set("pitch", [(0, 0), (0.08, -3), (0.22, 0), (0.32, -3), (0.46, 0), (0.7, 0)])
    p.set("earL.x", [(0, 0), (0.08, -15), (0.3, -15), (0.55, 0), (0.7, 0)])
    p.set("earR.x", [(0, 0), (0.08, -15), (0.3, -15), (0.55, 0), (0.7, 0)])
    p.hold("tail.x", -20 - tr)
    p.wave("tail.z", 15, 0.35)
    return p.build("Once")


def clip_wag(b, d, tr):
    p = Pose(b, d, tr, 1.0)
    p.wave("tail.z", 38, 0.25)
    p.hold("tail.x", -15 - tr)
    # the whole rear wiggles with the tail
    p.wave("roll", 4, 0.25, 0.5)
    p.wave("head.z", 8, 1.0)
    p.hold("jaw", 10)
    p.hold("tongue", 0.028)
    p.blink(0.6)
    return p.build("Loop")


CLIPS = {
    "A_idle": clip_A_idle,
    "idle": clip_A_idle,
    "B_idle": clip_B_idle,
    "C_idle": clip_C_idle,
    "A_walk": lambda b, d, tr: clip_walk(b, d, tr),
    "A_run": clip_run,
    "A_sleep": clip_sleep,
    "A_tosleep": clip_tosleep,
    "AtoB": clip_AtoB,
    "BtoA": clip_BtoA,
    "B_sit_high": clip_sit_high,
    "B_paw": clip_paw,
    "A_cry": clip_cry,
    "A_eat": clip_eat,
    "A_jump": clip_jump,
    "A_jump_idle": clip_jump_idle,
    "A_play": clip_play,
    "Bark_01": clip_bark,
    "A_wag": clip_wag,
}

# ---------------------------------------------------------------- dresses

PALETTE = ["#e84a5f", "#ff9f43", "#feca57", "#1dd1a1", "#48dbfb", "#5f27cd", "#ff6b9d",
           "#2e86de", "#10ac84", "#c8d6e5", "#222f3e", "#f368e0", "#8395a7", "#ee5253"]


def part(name, prim, colour, pos=(0, 0, 0), scale=(1, 1, 1), rot=(0, 0, 0), children=None):
    return shape(name, prim, None, pos, scale, rot, children, texture=tex(colour))


def dress_root(name, prim, colour, pos, scale, rot=(0, 0, 0), children=None):
    """The root carries the renderer that the hue tints. A dress is cloned onto its mount
    with an identity local pose, so its placement (pos, rot, scale) belongs to the mount
    ("_NN" under the location) in every puppy model."""
    root = part(name, prim, colour, (0, 0, 0), (1, 1, 1), (0, 0, 0), children)
    keep_accents(root.get("children", []), tex(colour))
    return template(root), (pos, rot, scale)


def keep_accents(nodes, main_texture):
    """The wheel recolours every part that can shift hue, so parts in the dress's own colour
    keep the hue shader and the accents (bands, lenses, tags, gems) a plain lit one."""
    for node in nodes:
        for c in node.get("components", []):
            settings = c.get("settings", {})
            if c.get("type") == "MeshRenderer" and settings.get("Texture") != main_texture:
                colour = "#" + settings.pop("Texture").rsplit("C_", 1)[1]
                settings.update({"Shader": "Diffuse", "Color": colour})
        keep_accents(node.get("children", []), main_texture)


def hat(i):
    c = PALETTE[i % len(PALETTE)]
    c2 = PALETTE[(i * 5 + 3) % len(PALETTE)]
    kind = (i - 1) % 13
    name = "CH_Hat_%02d" % i
    if kind == 0:  # top hat
        return dress_root(name, "Cylinder", c, (0, 0.07, 0), (0.14, 0.06, 0.14), children=[
            part("Brim", "Cylinder", c, (0, -0.95, 0), (1.6, 0.08, 1.6)),
            part("Band", "Cylinder", c2, (0, -0.6, 0), (1.02, 0.2, 1.02))])
    if kind == 1:  # party cone with a pompom
        return dress_root(name, "Cone", c, (0, 0.07, 0), (0.12, 0.16, 0.12), children=[
            part("Pom", "Sphere", c2, (0, 0.55, 0), (0.4, 0.28, 0.4))])
    if kind == 2:  # beanie
        return dress_root(name, "Sphere", c, (0, 0.01, 0), (0.24, 0.16, 0.24), children=[
            part("Rim", "Torus", c2, (0, -0.12, 0), (1.05, 0.35, 1.05)),
            part("Bobble", "Sphere", c2, (0, 0.55, 0), (0.3, 0.45, 0.3))])
    if kind == 3:  # cap with a visor
        return dress_root(name, "Sphere", c, (0, 0.015, 0), (0.2, 0.12, 0.2), children=[
            part("Visor", "Cylinder", c2, (0, -0.2, 0.55), (0.8, 0.06, 0.7))])
    if kind == 4:  # crown
        kids = [part("Spike%d" % k, "Cone", "#feca57",
                     (0.45 * math.sin(k * math.pi / 3), 1.2, 0.45 * math.cos(k * math.pi / 3)),
                     (0.25, 0.9, 0.25)) for k in range(6)]
        kids.append(part("Gem", "Sphere", c, (0, 0.1, 0.5), (0.18, 0.3, 0.1)))
        return dress_root(name, "Cylinder", "#feca57", (0, 0.03, 0), (0.14, 0.03, 0.14), children=kids)
    if kind == 5:  # cowboy
        return dress_root(name, "Cylinder", c, (0, 0.02, 0), (0.3, 0.006, 0.26), children=[
            part("Crown", "Sphere", c, (0, 5, 0), (0.5, 9, 0.55)),
            part("Band", "Cylinder", c2, (0, 2.5, 0), (0.52, 1.2, 0.57))])
    if kind == 6:  # bow
        return dress_root(name, "Sphere", c, (0.06, 0.01, 0.02), (0.04, 0.04, 0.03), rot=(0, 0, 20), children=[
            part("LoopL", "Sphere", c, (-1.3, 0, 0), (1.8, 1.3, 0.8)),
            part("LoopR", "Sphere", c, (1.3, 0, 0), (1.8, 1.3, 0.8))])
    if kind == 7:  # flower crown: the petals sit on the ring (its tube runs at 0.35)
        kids = [part("Petal%d" % k, "Sphere", PALETTE[(i + k) % len(PALETTE)],
                     (0.35 * math.sin(k * math.pi / 4), 0.2, 0.35 * math.cos(k * math.pi / 4)),
                     (0.32, 0.9, 0.32)) for k in range(8)]
        return dress_root(name, "Torus", "#1dd1a1", (0, -0.005, 0), (0.26, 0.05, 0.26), children=kids)
    if kind == 8:  # witch
        return dress_root(name, "Cone", c, (0, 0.09, -0.02), (0.14, 0.2, 0.14), rot=(-12, 0, 0), children=[
            part("Brim", "Cylinder", c, (0, -0.5, 0), (2.0, 0.03, 2.0)),
            part("Band", "Cylinder", c2, (0, -0.4, 0), (0.9, 0.06, 0.9))])
    if kind == 9:  # chef
        return dress_root(name, "Cylinder", "#ffffff", (0, 0.04, 0), (0.13, 0.04, 0.13), children=[
            part("Puff", "Sphere", "#ffffff", (0, 1.6, 0), (1.5, 1.8, 1.5)),
            part("Ribbon", "Cylinder", c, (0, -0.5, 0), (1.02, 0.3, 1.02))])
    if kind == 10:  # bunny ears band
        return dress_root(name, "Torus", c, (0, 0.0, 0), (0.24, 0.08, 0.1), rot=(0, 0, 0), children=[
            part("EarL", "Capsule", c, (-0.25, 1.6, 0), (0.16, 1.4, 0.4), rot=(0, 0, 10)),
            part("EarR", "Capsule", c, (0.25, 1.6, 0), (0.16, 1.4, 0.4), rot=(0, 0, -10))])
    if kind == 11:  # propeller beanie
        return dress_root(name, "Sphere", c, (0, 0.01, 0), (0.22, 0.13, 0.22), children=[
            part("Stem", "Cylinder", c2, (0, 0.6, 0), (0.06, 0.15, 0.06)),
            part("Blade", "Box", c2, (0, 0.75, 0), (1.1, 0.03, 0.14)),
            part("Blade2", "Box", c2, (0, 0.75, 0), (0.14, 0.03, 1.1))])
    # halo
    return dress_root(name, "Torus", "#feca57", (0, 0.08, 0), (0.18, 0.05, 0.18), children=[
        part("Glow", "Sphere", c, (0, 0, 0), (0.2, 0.2, 0.2))])


def glasses(i):
    c = PALETTE[(i * 3) % len(PALETTE)]
    lens = ["#222f3e", "#48dbfb", "#ff6b9d", "#c8d6e5", "#222f3e", "#feca57", "#1dd1a1"][i - 1]
    name = "CH_Glasses_%02d" % i
    kind = i - 1
    # The root is the bridge; rims sit in front of the eyes.
    def rims(prim, scale, rot=(90, 0, 0), lenses=False):
        kids = [part("RimL", prim, c, (-3.0, 0, 0), scale, rot),
                part("RimR", prim, c, (3.0, 0, 0), scale, rot)]
        if lenses:  # only dark glasses hide the eyes
            kids += [part("LensL", "Sphere", lens, (-3.0, 0, 0.2), (4.0, 3.4, 0.4)),
                     part("LensR", "Sphere", lens, (3.0, 0, 0.2), (4.0, 3.4, 0.4))]
        return kids
    if kind == 0:  # round
        kids = rims("Torus", (5.0, 1.6, 5.0))
    elif kind == 1:  # square
        kids = rims("Box", (4.6, 3.8, 0.5), (0, 0, 0))
    elif kind == 2:  # sunglasses
        kids = rims("Sphere", (5.0, 3.8, 0.8), (0, 0, 0), lenses=True)
    elif kind == 3:  # heart
        kids = []
        for s, nm in ((-1, "L"), (1, "R")):
            kids += [part("Heart%sa" % nm, "Sphere", c, (s * 3.0 - 1.0, 0.6, 0), (2.8, 2.8, 0.6)),
                     part("Heart%sb" % nm, "Sphere", c, (s * 3.0 + 1.0, 0.6, 0), (2.8, 2.8, 0.6)),
                     part("Heart%sc" % nm, "Cone", c, (s * 3.0, -1.2, 0), (4.0, 2.6, 0.6), rot=(0, 0, 180))]
    elif kind == 4:  # star
        kids = []
        for s, nm in ((-1, "L"), (1, "R")):
            for k in range(5):
                a = k * 72
                kids.append(part("Star%s%d" % (nm, k), "Cone", c,
                                 (s * 3.0 + 1.5 * math.sin(math.radians(a)), 1.5 * math.cos(math.radians(a)), 0),
                                 (1.6, 2.4, 0.5), rot=(0, 0, -a)))
    elif kind == 5:  # ski goggles
        kids = [part("Visor", "Sphere", lens, (0, 0, 0.3), (10.0, 3.6, 1.0)),
                part("Strap", "Torus", c, (0, 0, -4.5), (11, 1.5, 11), rot=(0, 0, 0))]
    else:  # monocle pair with a chain
        kids = rims("Torus", (4.6, 1.2, 4.6)) + [part("Chain", "Cylinder", "#feca57", (4.2, -2.6, 0), (0.12, 1.8, 0.12), rot=(0, 0, 25))]
    return dress_root(name, "Box", c, (0, 0, 0.02), (0.0145, 0.0145, 0.0145), children=kids)


def collar(i):
    c = PALETTE[(i * 2 + 1) % len(PALETTE)]
    name = "CH_Collar_%02d" % i
    kind = i - 1
    kids = []
    if kind in (0, 3):  # round tag
        kids.append(part("Tag", "Cylinder", "#feca57", (0, -0.2, 0.52), (0.16, 0.02, 0.16), rot=(90, 0, 0)))
    if kind == 1:  # bell
        kids.append(part("Bell", "Sphere", "#feca57", (0, -0.25, 0.52), (0.2, 0.2, 0.2)))
    if kind == 2:  # bow tie
        kids += [part("BowL", "Cone", "#ee5253", (-0.12, -0.05, 0.52), (0.2, 0.2, 0.08), rot=(0, 0, 90)),
                 part("BowR", "Cone", "#ee5253", (0.12, -0.05, 0.52), (0.2, 0.2, 0.08), rot=(0, 0, -90))]
    if kind == 4:  # studs
        for k in range(8):
            a = k * math.pi / 4
            kids.append(part("Stud%d" % k, "Cone", "#c8d6e5", (0.52 * math.sin(a), 0, 0.52 * math.cos(a)), (0.07, 0.1, 0.07), rot=(90, math.degrees(a), 0)))
    if kind == 5:  # scarf
        kids.append(part("Tail", "Box", c, (0.1, -0.3, 0.48), (0.14, 0.4, 0.04), rot=(0, 0, 12)))
    # a ring around the neck, sloping down towards the chest
    return dress_root(name, "Torus", c, (0, -0.005, 0.025), (0.21, 0.13 if kind != 5 else 0.18, 0.19),
                      rot=(-35, 0, 0), children=kids)


# ---------------------------------------------------------------- items, shadow, effects

def shadow_disc():
    return template(obj("Shadow_Ani", children=[
        obj("Disc", (0, 0.002, 0), (90, 0, 0), (0.55, 0.55, 1),
            comps=renderer("Quad", "#000000", "Entities/Items/Textures/ShadowDisc", "Unlit/Transparent"))]))


def shadow_disc_tex():
    return {"width": 64, "height": 64, "fill": "#00000000", "clamp": True,
            "shapes": [{"type": "circle", "center": [32, 32], "radius": 30, "color": "#00000088",
                        "softness": 14}]}


def projector():
    # cloned with an identity pose: the projector itself looks down from a child. A puppy
    # shown by a UI camera stands on widgets, not ground: its shadow would only darken itself,
    # so the UI layer (5) receives none.
    return template(obj("ShadowProjector", children=[obj("Projector", (0, 1.5, 0), (90, 0, 0), comps=[
        {"type": "Projector", "settings": {"Orthographic": True, "OrthographicSize": 0.18,
                                           "AspectRatio": 1, "NearClipPlane": 0.1,
                                           "FarClipPlane": 3, "IgnoreLayers": 1 << 5,
                                           "Material": "Projectors/ShadowMat"}}])]))


def gift_box():
    lid = obj("Lid", (0, 0.16, 0), children=[
        shape("LidTop", "Box", "#ff6b9d", (0, 0.02, 0), (0.34, 0.05, 0.34), shader="Legacy Shaders/Transparent/Diffuse"),
        shape("BowL", "Sphere", "#feca57", (-0.05, 0.08, 0), (0.1, 0.07, 0.05), shader="Legacy Shaders/Transparent/Diffuse"),
        shape("BowR", "Sphere", "#feca57", (0.05, 0.08, 0), (0.1, 0.07, 0.05), shader="Legacy Shaders/Transparent/Diffuse")])
    box = shape("PR_GiftBox", "Box", "#e84a5f", (0, 0.08, 0), (0.3, 0.16, 0.3),
                shader="Legacy Shaders/Transparent/Diffuse", children=[
                    part_plain("RibbonX", "#feca57", (0, 0, 0), (1.02, 1.01, 0.18)),
                    part_plain("RibbonZ", "#feca57", (0, 0, 0), (0.18, 1.01, 1.02))])
    return template(obj("PR_GiftBox_01", comps=[
        {"type": "Animation", "settings": {"Clips": ["Entities/Items/Clips/PR_GiftBox_01/Idle",
                                                     "Entities/Items/Clips/PR_GiftBox_01/Open"],
                                           "Clip": "Entities/Items/Clips/PR_GiftBox_01/Idle"}}],
        children=[box, lid]))


def part_plain(name, colour, pos, scale):
    return shape(name, "Box", colour, pos, scale, shader="Legacy Shaders/Transparent/Diffuse")


def gift_clips():
    idle = {"length": 2.0, "wrapMode": "Loop", "curves": [
        {"path": "", "property": "localEulerAngles.z", "smooth": True,
         "keys": [[0, 0], [0.1, 6], [0.2, -6], [0.3, 4], [0.4, 0], [2.0, 0]]},
        {"path": "Lid", "property": "localPosition.y", "smooth": True,
         "keys": [[0, 0.16], [0.1, 0.18], [0.3, 0.16], [2.0, 0.16]]}]}
    opened = {"length": 1.0, "wrapMode": "Once", "curves": [
        {"path": "Lid", "property": "localPosition.y", "smooth": True,
         "keys": [[0, 0.16], [0.15, 0.13], [0.5, 0.5], [1.0, 0.55]]},
        {"path": "Lid", "property": "localPosition.x", "keys": [[0, 0], [0.5, 0.1], [1.0, 0.22]]},
        {"path": "Lid", "property": "localEulerAngles.z", "smooth": True,
         "keys": [[0, 0], [0.5, -40], [1.0, -75]]},
        {"path": "PR_GiftBox", "property": "localScale.y", "smooth": True,
         "keys": [[0, 0.16], [0.15, 0.12], [0.3, 0.18], [0.45, 0.16], [1.0, 0.16]]}]}
    return idle, opened


def dog_lock():
    # the padlock hung over a locked puppy in the yard
    return template(obj("Dog_Lock", children=[obj("Lock", (0, 0.62, 0), children=[
        shape("Body", "Box", "#feca57", (0, 0, 0), (0.1, 0.08, 0.04), shader="Diffuse"),
        shape("Shackle", "Torus", "#c8d6e5", (0, 0.05, 0), (0.09, 0.1, 0.09), (90, 0, 0), shader="Diffuse"),
        shape("Keyhole", "Sphere", "#222f3e", (0, 0.005, 0.021), (0.018, 0.022, 0.005), shader="Diffuse")])]))


def sparkle(name, colours, count, radius, size):
    tex_path = "Particles/%s/Spark" % name
    system = {"type": "ParticleSystem", "settings": {
        "Duration": 0.8, "Looping": False, "PlayOnAwake": True,
        "StartLifetime": [0.5, 0.9], "StartSpeed": [0.4, 1.1], "StartSize": size,
        "StartColor": colours[0], "GravityModifier": -0.05, "MaxParticles": 64,
        "SimulationSpace": "World", "RateOverTime": 0, "Bursts": [[0, count], [0.15, count // 2]],
        "Shape": "Sphere", "ShapeRadius": radius,
        "SizeOverLifetime": [[0, 0.3], [0.2, 1], [1, 0]],
        "ColorOverLifetime": [[0, colours[0]], [0.5, colours[1]], [1, colours[2]]]}}
    draw = {"type": "ParticleSystemRenderer", "settings": {"Shader": "Particles/Additive", "Texture": tex_path}}
    stars = {"type": "ParticleSystem", "settings": {
        "Duration": 0.8, "Looping": False, "PlayOnAwake": True, "StartDelay": 0.1,
        "StartLifetime": [0.3, 0.6], "StartSpeed": [0.1, 0.3], "StartSize": [size * 0.4, size * 0.8],
        "StartColor": "#ffffff", "MaxParticles": 32, "RateOverTime": 0,
        "Bursts": [[0, count // 2]], "Shape": "Sphere", "ShapeRadius": radius * 1.4,
        "SizeOverLifetime": [[0, 0], [0.5, 1], [1, 0]]}}
    return template(obj(name, comps=[system, draw], children=[
        obj("Twinkle", comps=[stars, {"type": "ParticleSystemRenderer",
                                      "settings": {"Shader": "Particles/Additive", "Texture": tex_path}}])]))


def spark_tex():
    return {"width": 32, "height": 32, "fill": "#ffffff00", "clamp": True,
            "shapes": [{"type": "circle", "center": [16, 16], "radius": 15, "color": "#ffffffff",
                        "softness": 12}]}


# ---------------------------------------------------------------- main

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "resources"))
    args = ap.parse_args()
    out = os.path.normpath(args.out)

    # the skinned models under Entities/Characters/Models come from blender/puppies.py
    for folder in ("Entities/Characters/Prefab", "Entities/Characters/Clips", "Entities/DressUp",
                   "Entities/Textures"):
        shutil.rmtree(os.path.join(out, folder), ignore_errors=True)

    def put(path, data):
        write_json(os.path.join(out, path + ".json"), data)

    for b in BREEDS:
        tmpl, _, _ = puppy(b)
        put("Entities/Characters/Prefab/" + b["name"], model_prefab(b, tmpl))
    # the primitive layout only places the model's parts; its colours are not drawn
    USED_COLOURS.clear()

    for i in HAT_IDS:
        put("Entities/DressUp/Prefab/CH_Hat_%02d" % i, hat(i)[0])
    for i in GLASS_IDS:
        put("Entities/DressUp/Prefab/CH_Glasses_%02d" % i, glasses(i)[0])
    for i in COLLAR_IDS:
        put("Entities/DressUp/Prefab/CH_Collar_%02d" % i, collar(i)[0])
    shutil.rmtree(os.path.join(out, TEX_DIR), ignore_errors=True)
    for c in sorted(USED_COLOURS):
        put(TEX_DIR + "C_" + c, {"width": 4, "height": 4, "fill": "#" + c + "ff"})

    put("Entities/Items/Prefab/Shadow_Ani", shadow_disc())
    put("Entities/Items/Textures/ShadowDisc", shadow_disc_tex())
    put("Entities/Items/Prefab/PR_GiftBox_01", gift_box())
    idle, opened = gift_clips()
    put("Entities/Items/Clips/PR_GiftBox_01/Idle", idle)
    put("Entities/Items/Clips/PR_GiftBox_01/Open", opened)
    put("Entities/Items/Prefab/Dog_Lock", dog_lock())

    put("Projectors/ShadowProjector", projector())
    put("Projectors/ShadowTex", shadow_disc_tex())
    write_json(os.path.join(out, "Projectors/ShadowMat.mat.json"),
               {"shader": "Projector/Multiply", "color": "#ffffffff", "texture": "Projectors/ShadowTex"})

    put("Particles/ChangeClothes/ChangeClothes",
        sparkle("ChangeClothes", ["#ff9ff3", "#feca57", "#48dbfb00"], 24, 0.22, 0.07))
    put("Particles/ChangeClothes/Spark", spark_tex())
    put("Particles/ChangeOther/ChangeOther",
        sparkle("ChangeOther", ["#fff6a8", "#ffd166", "#ff9f4300"], 14, 0.1, 0.05))
    put("Particles/ChangeOther/Spark", spark_tex())


if __name__ == "__main__":
    main()
