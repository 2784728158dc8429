"""Builds the yard's building models from the part layout make_buildings.py writes: every
part a soft, smooth-shaded solid of revolution (balls, pills, rounded discs and cones, rings)
in the game's numbers, the parts of one colour sharing a material, one mesh a model, kept
under the triangle budget the software renderer can afford, exported as .glb.

    blender -b --factory-startup -P tools/art/blender/buildings.py -- \
        --layout LAYOUT.json --out assets/resources [--previews DIR]
"""
import argparse
import json
import math
import os
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import puppylib as pl  # noqa: E402

BUDGET = 1500
MODELS = "Entities/Build/Models/"


# ---------------------------------------------------------------- profiles
# (radius, height) from bottom to top, in the engine's primitive sizes: ball and ring of
# radius 0.5, pill and disc two high, cone one high.

def arc(cx, cy, r, a0, a1, n):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def profile(prim, rings):
    if prim == "Sphere":
        return arc(0, 0, 0.5, -90, 90, rings)
    if prim == "Capsule":
        low = [(r, h - 0.5) for r, h in arc(0, 0, 0.5, -90, 0, max(2, rings // 2))]
        high = [(r, h + 0.5) for r, h in arc(0, 0, 0.5, 0, 90, max(2, rings // 2))]
        return low + high
    if prim == "Cylinder":
        # a disc with soft rims: quarter rounds at both edges
        c = 0.18
        return ([(0, -1)] + arc(0.5 - c, -1 + c * 2, c, -90, 0, 2)
                + arc(0.5 - c, 1 - c * 2, c, 0, 90, 2) + [(0, 1)])
    if prim == "Cone":
        c = 0.12
        return [(0, -0.5)] + arc(0.5 - c, -0.5 + c, c, -90, -10, 2) + [(0.05, 0.44), (0, 0.5)]
    raise ValueError(prim)


def lathe(bm, prof, sides):
    """Turns the profile about the Blender Z axis (game up); zero radii become poles."""
    rings = []
    for r, h in prof:
        if r < 1e-6:
            rings.append([bm.verts.new((0, 0, h))])
        else:
            rings.append([bm.verts.new((r * math.cos(2 * math.pi * s / sides),
                                        r * math.sin(2 * math.pi * s / sides), h))
                          for s in range(sides)])
    for a, b in zip(rings, rings[1:]):
        for s in range(sides):
            s1 = (s + 1) % sides
            if len(a) == 1 and len(b) == 1:
                continue
            if len(a) == 1:
                bm.faces.new((a[0], b[s], b[s1]))
            elif len(b) == 1:
                bm.faces.new((a[s], b[0], a[s1]))
            else:
                bm.faces.new((a[s], b[s], b[s1], a[s1]))


def torus(bm, around, tube):
    major, minor = 0.35, 0.15
    grid = [[bm.verts.new(((major + minor * math.cos(2 * math.pi * j / tube)) * math.cos(2 * math.pi * i / around),
                           (major + minor * math.cos(2 * math.pi * j / tube)) * math.sin(2 * math.pi * i / around),
                           minor * math.sin(2 * math.pi * j / tube)))
             for j in range(tube)] for i in range(around)]
    for i in range(around):
        for j in range(tube):
            i1, j1 = (i + 1) % around, (j + 1) % tube
            bm.faces.new((grid[i][j], grid[i1][j], grid[i1][j1], grid[i][j1]))


def detail(scale):
    """Fewer sides for small parts: a post cap needs no more than eight."""
    size = max(abs(s) for s in scale)
    if size > 1.2:  # roofs and canopies: round at any distance
        return 22, 10
    if size > 0.6:
        return 14, 8
    if size > 0.25:
        return 10, 6
    return 8, 4


def part_mesh(p):
    prim, pos, rot, scale = p["prim"], p["pos"], p["rot"], p["scale"]
    sides, rings = detail(scale)
    bm = bmesh.new()
    if prim == "Torus":
        torus(bm, sides + 4, max(6, rings + 2))
    else:
        lathe(bm, profile(prim, rings), sides)
    # game scale, then the engine's Euler rotation, then the place; Blender's frame outside
    q = pl.euler_quat(rot).to_matrix().to_4x4()
    m = Matrix.Translation(Vector(pos)) @ q @ Matrix.Diagonal((*scale, 1))
    # the primitive was made with game up along Blender Z: swap to game axes first
    to_game = Matrix(((1, 0, 0, 0), (0, 0, 1, 0), (0, 1, 0, 0), (0, 0, 0, 1)))
    g2b = pl.G2B.to_4x4()
    full = g2b @ m @ to_game
    bmesh.ops.transform(bm, matrix=full, verts=bm.verts)
    # the axis swap and any negative scale mirror; every part is closed, so face out again
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    me = bpy.data.meshes.new(p["name"])
    bm.to_mesh(me)
    bm.free()
    for poly in me.polygons:
        poly.use_smooth = True
    obj = pl.link(bpy.data.objects.new(p["name"], me))
    obj.data.materials.append(pl.material(p["color"], 0.75))
    return obj


def build(name, parts):
    pl.reset()
    objs = [part_mesh(p) for p in parts]
    model = pl.join(objs, name)
    tris = pl.triangles(model)
    if tris > BUDGET:
        dec = model.modifiers.new("Budget", "DECIMATE")
        dec.ratio = BUDGET / tris * 0.97
        with bpy.context.temp_override(active_object=model, object=model):
            bpy.ops.object.modifier_apply(modifier=dec.name)
    return model


def main(argv=None, after=None):
    """Builds and exports every model; after(name, parts, model) runs once each is saved, on
    the model still in the scene (the icon script renders it there)."""
    if argv is None:
        argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    ap = argparse.ArgumentParser()
    ap.add_argument("--layout", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--previews")
    ap.add_argument("--only")
    args = ap.parse_args(argv)
    layout = json.load(open(args.layout, encoding="utf-8"))
    os.makedirs(os.path.join(args.out, MODELS), exist_ok=True)
    for name, parts in sorted(layout.items()):
        if args.only and name not in args.only.split(","):
            continue
        model = build(name, parts)
        tris = pl.triangles(model)
        path = os.path.join(args.out, MODELS, name + ".glb")
        pl.export_glb(path)
        print("BUILDING %s %d triangles" % (name, tris))
        if args.previews:
            os.makedirs(args.previews, exist_ok=True)
            h = max(p["pos"][1] + abs(p["scale"][1]) for p in parts)
            pl.render_preview(os.path.join(args.previews, name + ".png"), (0, h * 0.4, 0),
                              max(1.6, h * 2.4), size=(256, 256), yaw=155)
        if after:
            after(name, parts, model)


if __name__ == "__main__":
    main()
