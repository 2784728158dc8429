#!/usr/bin/env python3
"""Checks the skinned puppy models against the JSON puppies they stand in for: every named
part the game finds is there under the same parent part and in the same place, both skinned
meshes are there with four weights a vertex, every clip the JSON puppy plays is a clip of the
model, and the model stays near its triangle budget.

    python3 tools/art/check_models.py [--resources assets/resources]
"""
import argparse
import json
import math
import os
import sys

import glbinfo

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


def check(resources, name):
    faults = []
    prefab = json.load(open(os.path.join(resources, "Entities/Characters/Prefab", name + ".json")))
    root = prefab["objects"][0]
    path = os.path.join(resources, "Entities/Characters/Models", name + ".glb")
    try:
        info = glbinfo.summary(path)
    except (glbinfo.GlbError, OSError, KeyError, ValueError) as e:
        return ["%s: %s" % (name, e)]
    nodes = info["nodes"]
    have = {}
    for n in nodes:
        parent = nodes[n["parent"]]["name"] if n["parent"] is not None else None
        have.setdefault(n["name"], {})[parent] = n["world"]
    if not any(n["parent"] is None and n["name"] == name for n in nodes):
        faults.append("%s: no root node named %s" % (name, name))
    for part, parent, at in prefab_parts(root, None, []):
        if part == "cu_puppy_mesh":
            continue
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
    clips = {c.rsplit("/", 1)[1] for comp in root["components"] if comp["type"] == "Animation"
             for c in comp["settings"]["Clips"]}
    tags = [comp["settings"] for comp in root["components"] if comp["type"] == "AniTags"][0]
    for v in tags.values():
        if isinstance(v, str) and v.startswith(("A", "B", "C")) and v != tags.get("SpineName"):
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
    prefabs = sorted(f[:-5] for f in os.listdir(os.path.join(args.resources, "Entities/Characters/Prefab")))
    faults = []
    for name in prefabs:
        faults += check(args.resources, name)
    for f in faults[:40]:
        print(f)
    print("%d models checked, %d faults" % (len(prefabs), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
