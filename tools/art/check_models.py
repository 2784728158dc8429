#!/usr/bin/env python3
"""Checks the skinned puppy models against the primitive layout they are made from
(make_puppies.py): every named part the game finds is there under the same parent part and
in the same place, both skinned meshes are there with four weights a vertex, every clip the
game plays is a clip of the model, the model stays near its triangle budget, and the
puppy's prefab wraps its model with the touch zones.

The models are standard glTF (right-handed, the puppy's left at +X); the layout is in the
game's left-handed numbers, so X is mirrored to compare them.

    python3 tools/art/check_models.py [--resources assets/resources]
"""
import argparse
import json
import math
import os
import sys

import glbinfo
import make_puppies

BUDGET = 4500
MESHES = ("cu_puppy_mesh", "CH_Hair")


def euler_matrix(deg):
    """The engine's Euler rule: Z, then X, then Y."""
    def q(axis, a):
        h = math.radians(a) / 2
        v = [0.0, 0.0, 0.0]
        v[axis] = math.sin(h)
        return v + [math.cos(h)]

    def qmul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return [aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz]
    return glbinfo.quat_mat(qmul(qmul(q(1, deg[1]), q(0, deg[0])), q(2, deg[2])))


def local(t):
    r = euler_matrix(t["rotation"])
    s, p = t["scale"], t["position"]
    return [[r[i][0] * s[0], r[i][1] * s[1], r[i][2] * s[2], p[i]] for i in range(3)] + [[0, 0, 0, 1]]


def prefab_parts(o, parent, out, world=None):
    """Named parts of the JSON puppy (the nodes without a renderer, and the cu_puppy_ ones)
    with their parent part and world position."""
    m = local(o["transform"])
    world = glbinfo.mul(world, m) if world is not None else m
    comps = {c["type"] for c in o.get("components", [])}
    keep = "MeshRenderer" not in comps or o["name"].startswith("cu_puppy_")
    if keep and parent is not None:
        out.append((o["name"], parent, [world[0][3], world[1][3], world[2][3]]))
    for c in o.get("children", []):
        prefab_parts(c, o["name"] if keep else parent, out, world)
    return out


def check(resources, breed):
    name = breed["name"]
    faults = []
    root = make_puppies.puppy(breed)[0]["objects"][0]
    path = os.path.join(resources, "Entities/Characters/Models", name + ".glb")
    try:
        info = glbinfo.summary(path)
    except (glbinfo.GlbError, OSError, KeyError, ValueError) as e:
        return ["%s: %s" % (name, e)]
    nodes = info["nodes"]
    have = {}
    for n in nodes:
        parent = nodes[n["parent"]]["name"] if n["parent"] is not None else None
        x, y, z = n["world"]
        have.setdefault(n["name"], {})[parent] = [-x, y, z]
    zones = []
    for part, parent, at in prefab_parts(root, None, []):
        if part.startswith(make_puppies.TOUCH_PREFIX):
            zones.append(part)
            continue
        if part == "cu_puppy_mesh":
            continue
        # the puppy's own root is the object that builds the model
        parent = None if parent == name else parent
        if part not in have:
            faults.append("%s: no part %s" % (name, part))
        elif parent not in have[part]:
            faults.append("%s: %s hangs under %s, not %s" % (name, part, sorted(map(str, have[part])), parent))
        elif max(abs(a - b) for a, b in zip(have[part][parent], at)) > 2e-3:
            faults.append("%s: %s under %s at %s, not %s" % (name, part, parent, have[part][parent],
                                                            [round(v, 4) for v in at]))
    for mesh in MESHES:
        ns = [n for n in nodes if n["name"] == mesh]
        if not ns or ns[0]["skin"] is None:
            faults.append("%s: no skinned mesh %s" % (name, mesh))
        elif ns[0]["parent"] is not None:
            faults.append("%s: %s is not a root of the model" % (name, mesh))

    prefab = json.load(open(os.path.join(resources, "Entities/Characters/Prefab", name + ".json")))
    top = prefab["objects"][0]
    comps = {c["type"]: c.get("settings", {}) for c in top.get("components", [])}
    if comps.get("ModelInstance", {}).get("Model") != make_puppies.MODEL_DIR + name:
        faults.append("%s: the prefab does not build its model" % name)
    touch = {c["name"]: c for c in top.get("children", [])}
    clips = set(make_puppies.CLIPS)
    for zone in zones:
        kinds = {c["type"]: c["settings"] for c in touch.get(zone, {}).get("components", [])}
        if "BoxCollider" not in kinds or "TouchAnimation" not in kinds:
            faults.append("%s: touch zone %s without its collider" % (name, zone))
        else:
            clips.add(kinds["TouchAnimation"]["AniamtionName"])
    tags = comps.get("AniTags", {})
    for k, v in tags.items():
        if isinstance(v, str) and k != "SpineName":
            clips.add(v)
        elif isinstance(v, list):
            clips.update(v)
    got = {a["name"] for a in info["animations"]}
    for c in sorted(clips - got):
        faults.append("%s: no clip %s" % (name, c))
    if info["triangles"] > BUDGET:
        faults.append("%s: %d triangles, over %d" % (name, info["triangles"], BUDGET))
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--resources", default=os.path.join(here, "..", "..", "assets", "resources"))
    args = ap.parse_args()
    faults = []
    for breed in make_puppies.BREEDS:
        faults += check(args.resources, breed)
    for f in faults[:40]:
        print(f)
    print("%d models checked, %d faults" % (len(make_puppies.BREEDS), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
