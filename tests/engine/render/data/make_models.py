#!/usr/bin/env python3
"""Writes the small glTF binary models the render tests and benchmarks load.

Run from anywhere: python3 tests/engine/render/data/make_models.py
  SkinnedStick.glb  a column of two bones with known poses, a hat with a texture, clips
  TestPuppy.glb     a puppy-like skinned creature of about 3,000 triangles with a walk

Then store the puppy's stand-ins in it, as the game's puppies have them (the tests check
they are there and up to date):
  build/bin/bake_standins tests/engine/render/data/TestPuppy.glb
"""
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Glb:
    def __init__(self):
        self.bin = bytearray()
        self.j = {"asset": {"version": "2.0", "generator": "make_models.py"},
                  "buffers": [], "bufferViews": [], "accessors": [], "nodes": [],
                  "meshes": [], "materials": [], "skins": [], "animations": [],
                  "scenes": [{"nodes": []}], "scene": 0}

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            v["target"] = target
        self.bin += data
        self.j["bufferViews"].append(v)
        return len(self.j["bufferViews"]) - 1

    def accessor(self, values, kind, ctype="f", target=None, minmax=False):
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        flat = [x for v in values for x in (v if isinstance(v, (list, tuple)) else [v])]
        code = {"f": 5126, "B": 5121, "H": 5123, "I": 5125}[ctype]
        data = struct.pack("<%d%s" % (len(flat), ctype), *flat)
        a = {"bufferView": self.view(data, target), "componentType": code,
             "count": len(values), "type": kind}
        if minmax:
            cols = [flat[i::width] for i in range(width)]
            a["min"] = [min(c) for c in cols]
            a["max"] = [max(c) for c in cols]
        self.j["accessors"].append(a)
        return len(self.j["accessors"]) - 1

    def node(self, name, **kw):
        n = {"name": name}
        n.update(kw)
        self.j["nodes"].append(n)
        return len(self.j["nodes"]) - 1

    def save(self, path):
        self.j["buffers"] = [{"byteLength": len(self.bin)}]
        for key in [k for k, v in self.j.items() if v == []]:
            del self.j[key]
        js = json.dumps(self.j, separators=(",", ":")).encode()
        js += b" " * (-len(js) % 4)
        bn = bytes(self.bin) + b"\0" * (-len(self.bin) % 4)
        total = 12 + 8 + len(js) + 8 + len(bn)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, total))
            f.write(struct.pack("<II", len(js), 0x4E4F534A) + js)
            f.write(struct.pack("<II", len(bn), 0x004E4942) + bn)


def png(w, h, pixel):
    rows = b"".join(b"\0" + bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def quat_axis(axis, degrees):
    s = math.sin(math.radians(degrees) / 2)
    return [axis[0] * s, axis[1] * s, axis[2] * s, math.cos(math.radians(degrees) / 2)]


def stick():
    """Two bones up Y: "Lower" at the origin, "Upper" 1 up. A 0.2-wide column from y 0 to 2
    in rings at y = 0, 0.5, 1, 1.5, 2: rings below 1 follow Lower, above 1 Upper, the ring at
    1 half each. Its front faces look down -Z (towards a default camera after mirroring)."""
    g = Glb()
    pos, nrm, joints, weights, idx = [], [], [], [], []
    corners = [(-0.1, -0.1), (0.1, -0.1), (0.1, 0.1), (-0.1, 0.1)]
    for r, y in enumerate([0, 0.5, 1, 1.5, 2]):
        for (x, z) in corners:
            pos.append([x, y, z])
            nrm.append([x * 10 / math.sqrt(2), 0, z * 10 / math.sqrt(2)])
            joints.append([0, 1, 0, 0])
            weights.append([1, 0, 0, 0] if y < 1 else [0, 1, 0, 0] if y > 1 else [0.5, 0.5, 0, 0])
    for r in range(4):
        for k in range(4):
            a, b = r * 4 + k, r * 4 + (k + 1) % 4
            c, d = a + 4, b + 4
            idx += [a, d, b, a, c, d]  # counter-clockwise from outside
    prim = {"attributes": {"POSITION": g.accessor(pos, "VEC3", minmax=True),
                           "NORMAL": g.accessor(nrm, "VEC3"),
                           "JOINTS_0": g.accessor(joints, "VEC4", "B"),
                           "WEIGHTS_0": g.accessor(weights, "VEC4")},
            "indices": g.accessor(idx, "SCALAR", "H"), "material": 0}
    g.j["meshes"].append({"name": "StickMesh", "primitives": [prim]})
    g.j["materials"].append({"name": "Orange", "pbrMetallicRoughness": {
        "baseColorFactor": [1.0, 0.2158, 0.0, 1.0]}})  # sRGB #ff8000
    # A hat: a quad with a 2x2 texture, its top row red then blue, its bottom row green.
    g.j["images"] = [{"bufferView": g.view(png(2, 2, lambda x, y: (0, 255, 0, 255) if y == 1
                                                else (255, 0, 0, 255) if x == 0
                                                else (0, 0, 255, 255))), "mimeType": "image/png"}]
    g.j["samplers"] = [{"magFilter": 9728, "minFilter": 9728, "wrapS": 33071, "wrapT": 33071}]
    g.j["textures"] = [{"source": 0, "sampler": 0}]
    g.j["materials"].append({"name": "Hat", "pbrMetallicRoughness": {
        "baseColorTexture": {"index": 0}}})
    hat = {"attributes": {
        "POSITION": g.accessor([[-0.5, 0, 0], [0.5, 0, 0], [0.5, 1, 0], [-0.5, 1, 0]], "VEC3",
                               minmax=True),
        "TEXCOORD_0": g.accessor([[0, 1], [1, 1], [1, 0], [0, 0]], "VEC2")},
        "indices": g.accessor([0, 2, 1, 0, 3, 2], "SCALAR", "H"), "material": 1}
    g.j["meshes"].append({"name": "HatMesh", "primitives": [hat]})

    lower = g.node("Lower", children=[1])
    upper = g.node("Upper", translation=[0, 1, 0])
    body = g.node("Body", mesh=0, skin=0)
    hat_node = g.node("Hat", mesh=1, translation=[3, 0, 0])
    rig = g.node("Rig", children=[lower])
    g.j["nodes"][lower]["children"] = [upper]
    ibm = [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
           [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1]]
    g.j["skins"].append({"name": "StickSkin", "joints": [lower, upper],
                         "inverseBindMatrices": g.accessor(ibm, "MAT4")})
    g.j["scenes"][0]["nodes"] = [rig, body, hat_node]

    # "Bend": Upper turns 90 degrees about +Z (glTF's) over a second, with an event halfway.
    t = g.accessor([0.0, 0.5, 1.0], "SCALAR")
    rot = g.accessor([quat_axis((0, 0, 1), a) for a in (0, 45, 90)], "VEC4")
    g.j["animations"].append({"name": "Bend", "samplers": [{"input": t, "output": rot}],
                              "channels": [{"sampler": 0, "target": {"node": upper, "path": "rotation"}}],
                              "extras": {"events": [{"time": 0.5, "function": "OnBent", "string": "half"}]}})
    # "Slide": Lower moves 2 along +X (glTF's) over 2 seconds, looping.
    t2 = g.accessor([0.0, 2.0], "SCALAR")
    tr = g.accessor([[0, 0, 0], [2, 0, 0]], "VEC3")
    g.j["animations"].append({"name": "Slide", "samplers": [{"input": t2, "output": tr}],
                              "channels": [{"sampler": 0, "target": {"node": lower, "path": "translation"}}],
                              "extras": {"wrapMode": "Loop"}})
    # "Hop": Lower steps up by 1 at 0.5 s (step keys).
    t3 = g.accessor([0.0, 0.5, 1.0], "SCALAR")
    hop = g.accessor([[0, 0, 0], [0, 1, 0], [0, 1, 0]], "VEC3")
    g.j["animations"].append({"name": "Hop", "samplers": [{"input": t3, "output": hop,
                                                            "interpolation": "STEP"}],
                              "channels": [{"sampler": 0, "target": {"node": lower, "path": "translation"}}]})
    # "Straight": Upper held straight, for fading out of a bend.
    t4 = g.accessor([0.0, 1.0], "SCALAR")
    straight = g.accessor([[0, 0, 0, 1], [0, 0, 0, 1]], "VEC4")
    g.j["animations"].append({"name": "Straight", "samplers": [{"input": t4, "output": straight}],
                              "channels": [{"sampler": 0, "target": {"node": upper, "path": "rotation"}}]})
    g.save(os.path.join(HERE, "SkinnedStick.glb"))


def puppy():
    """About 3,000 triangles over 16 bones: body, head, ears, tail and four legs, each part an
    ellipsoid bound to its bone, with a one-second looping walk."""
    g = Glb()
    bones = []  # (name, parent, head position)

    def bone(name, parent, at):
        bones.append((name, parent, at))
        return len(bones) - 1

    hips = bone("Hips", -1, (0, 0.45, -0.2))
    spine = bone("Spine", hips, (0, 0.47, 0.05))
    chest = bone("Chest", spine, (0, 0.5, 0.25))
    neck = bone("Neck", chest, (0, 0.62, 0.35))
    head = bone("Head", neck, (0, 0.78, 0.42))
    ear_l = bone("EarL", head, (-0.12, 0.9, 0.4))
    ear_r = bone("EarR", head, (0.12, 0.9, 0.4))
    tail = bone("Tail", hips, (0, 0.5, -0.4))
    legs = []
    for side, x in (("L", -0.12), ("R", 0.12)):
        for end, z, parent in (("Front", 0.25, chest), ("Back", -0.2, hips)):
            upper = bone(end + "Leg" + side, parent, (x, 0.38, z))
            lower = bone(end + "Paw" + side, upper, (x, 0.16, z))
            legs.append((upper, lower, end, side))
    pos, nrm, uv, joints, weights, idx = [], [], [], [], [], []

    def ellipsoid(centre, radii, b0, b1, rings, sides):
        base = len(pos)
        for r in range(rings + 1):
            phi = math.pi * r / rings
            for s in range(sides + 1):
                th = 2 * math.pi * s / sides
                n = (math.sin(phi) * math.cos(th), math.cos(phi), math.sin(phi) * math.sin(th))
                pos.append([centre[i] + radii[i] * n[i] for i in range(3)])
                nn = [n[i] / radii[i] for i in range(3)]
                ln = math.sqrt(sum(c * c for c in nn)) or 1
                nrm.append([c / ln for c in nn])
                uv.append([s / sides, r / rings])
                w = r / rings  # top follows b0, bottom b1
                joints.append([b0, b1, 0, 0])
                weights.append([1 - w * 0.6, w * 0.6, 0, 0] if b1 != b0 else [1, 0, 0, 0])
        for r in range(rings):
            for s in range(sides):
                a = base + r * (sides + 1) + s
                b, c, d = a + 1, a + sides + 1, a + sides + 2
                idx.extend([a, b, c, b, d, c])

    ellipsoid((0, 0.48, 0.02), (0.17, 0.16, 0.32), spine, spine, 16, 24)   # 768
    ellipsoid((0, 0.8, 0.45), (0.15, 0.14, 0.15), head, head, 14, 20)      # 560
    ellipsoid((0, 0.76, 0.6), (0.06, 0.05, 0.06), head, head, 8, 12)       # snout 192
    for e in (ear_l, ear_r):
        x = bones[e][2][0] * 1.3
        ellipsoid((x, 0.78, 0.4), (0.04, 0.12, 0.07), e, e, 8, 12)        # 2 x 192
    ellipsoid((0, 0.58, -0.5), (0.04, 0.04, 0.14), tail, tail, 8, 12)      # 192
    for upper, lower, end, side in legs:
        at = bones[upper][2]
        ellipsoid((at[0], 0.24, at[2]), (0.06, 0.18, 0.06), upper, lower, 10, 12)  # 4 x 240
    prim = {"attributes": {"POSITION": g.accessor(pos, "VEC3", minmax=True),
                           "NORMAL": g.accessor(nrm, "VEC3"),
                           "TEXCOORD_0": g.accessor(uv, "VEC2"),
                           "JOINTS_0": g.accessor(joints, "VEC4", "B"),
                           "WEIGHTS_0": g.accessor(weights, "VEC4")},
            "indices": g.accessor(idx, "SCALAR", "H"), "material": 0}
    g.j["meshes"].append({"name": "PuppyMesh", "primitives": [prim]})
    g.j["materials"].append({"name": "Fur", "pbrMetallicRoughness": {
        "baseColorFactor": [0.9, 0.55, 0.25, 1.0]}})
    nodes = []
    for i, (name, parent, at) in enumerate(bones):
        p = bones[parent][2] if parent >= 0 else (0, 0, 0)
        nodes.append(g.node(name, translation=[at[k] - p[k] for k in range(3)]))
    for i, (name, parent, at) in enumerate(bones):
        kids = [nodes[k] for k, b in enumerate(bones) if b[1] == i]
        if kids:
            g.j["nodes"][nodes[i]]["children"] = kids
    mesh = g.node("cu_puppy_mesh", mesh=0, skin=0)
    armature = g.node("Armature", children=[nodes[hips]])
    ibm = []
    for name, parent, at in bones:
        ibm.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -at[0], -at[1], -at[2], 1])
    g.j["skins"].append({"name": "PuppySkin", "joints": nodes,
                         "inverseBindMatrices": g.accessor(ibm, "MAT4")})
    g.j["scenes"][0]["nodes"] = [armature, mesh]
    keys = 13
    times = g.accessor([i / (keys - 1) for i in range(keys)], "SCALAR")
    samplers, channels = [], []

    def swing(node, axis, amplitude, phase):
        out = g.accessor([quat_axis(axis, amplitude * math.sin(2 * math.pi * i / (keys - 1) + phase))
                          for i in range(keys)], "VEC4")
        samplers.append({"input": times, "output": out})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": "rotation"}})

    for upper, lower, end, side in legs:
        phase = (0 if end == "Front" else math.pi) + (0 if side == "L" else math.pi)
        swing(nodes[upper], (1, 0, 0), 25, phase)
        swing(nodes[lower], (1, 0, 0), 15, phase + 0.8)
    swing(nodes[tail], (0, 1, 0), 30, 0)
    swing(nodes[head], (1, 0, 0), 5, 0.5)
    swing(nodes[ear_l], (0, 0, 1), 10, 0)
    swing(nodes[ear_r], (0, 0, 1), -10, 0)
    g.j["animations"].append({"name": "A_walk", "samplers": samplers, "channels": channels,
                              "extras": {"wrapMode": "Loop"}})
    g.save(os.path.join(HERE, "TestPuppy.glb"))
    return len(idx) // 3


if __name__ == "__main__":
    stick()
    print("TestPuppy.glb: %d triangles" % puppy())
