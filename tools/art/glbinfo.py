#!/usr/bin/env python3
"""Lists what a .glb holds: the node tree with world positions, skins, meshes with their
triangle counts and materials, and the animation clips with their lengths. Pure Python, so
the exported models can be checked without an importer.

    python3 tools/art/glbinfo.py MODEL.glb [--json]
"""
import argparse
import json
import math
import struct
import sys


class GlbError(Exception):
    pass


def read_glb(path):
    """Returns (gltf json, binary chunk bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 20:
        raise GlbError("%s: too short for a glb" % path)
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF" or version != 2:
        raise GlbError("%s: not a glTF 2 binary" % path)
    if length != len(data):
        raise GlbError("%s: header length %d, file %d bytes" % (path, length, len(data)))
    off, doc, binary = 12, None, b""
    while off + 8 <= len(data):
        clen, ctype = struct.unpack_from("<II", data, off)
        chunk = data[off + 8: off + 8 + clen]
        if len(chunk) != clen:
            raise GlbError("%s: chunk runs past the end" % path)
        if ctype == 0x4E4F534A:
            doc = json.loads(chunk.decode("utf-8"))
        elif ctype == 0x004E4942:
            binary = chunk
        off += 8 + clen
    if doc is None:
        raise GlbError("%s: no JSON chunk" % path)
    return doc, binary


COMPONENTS = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4),
              5126: ("f", 4)}
WIDTH = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


def accessor(doc, binary, index):
    """The accessor's elements as a list of tuples."""
    acc = doc["accessors"][index]
    view = doc["bufferViews"][acc["bufferView"]]
    fmt, size = COMPONENTS[acc["componentType"]]
    n = WIDTH[acc["type"]]
    stride = view.get("byteStride", size * n)
    start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
    out = []
    for i in range(acc["count"]):
        out.append(struct.unpack_from("<" + fmt * n, binary, start + i * stride))
    return out


def quat_mat(q):
    x, y, z, w = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def local_matrix(node):
    """4x4 row-major local matrix of a node."""
    if "matrix" in node:
        m = node["matrix"]  # column-major
        return [[m[c * 4 + r] for c in range(4)] for r in range(4)]
    t = node.get("translation", [0, 0, 0])
    r = quat_mat(node.get("rotation", [0, 0, 0, 1]))
    s = node.get("scale", [1, 1, 1])
    return [[r[i][0] * s[0], r[i][1] * s[1], r[i][2] * s[2], t[i]] for i in range(3)] + [[0, 0, 0, 1]]


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def world_matrices(doc):
    """Node index -> (parent index or None, world matrix)."""
    parents = {}
    for i, n in enumerate(doc.get("nodes", [])):
        for c in n.get("children", []):
            parents[c] = i
    cache = {}

    def world(i):
        if i not in cache:
            m = local_matrix(doc["nodes"][i])
            cache[i] = mul(world(parents[i]), m) if i in parents else m
        return cache[i]

    return {i: (parents.get(i), world(i)) for i in range(len(doc.get("nodes", [])))}


def triangles(doc, mesh):
    tris = 0
    for p in mesh["primitives"]:
        if p.get("mode", 4) != 4:
            continue
        if "indices" in p:
            tris += doc["accessors"][p["indices"]]["count"] // 3
        else:
            tris += doc["accessors"][p["attributes"]["POSITION"]]["count"] // 3
    return tris


def summary(path):
    doc, binary = read_glb(path)
    nodes = doc.get("nodes", [])
    worlds = world_matrices(doc)
    skin_joints = set()
    for s in doc.get("skins", []):
        skin_joints.update(s["joints"])
    out = {"nodes": [], "meshes": [], "skins": [], "animations": [], "triangles": 0}
    for i, n in enumerate(nodes):
        w = worlds[i][1]
        out["nodes"].append({
            "name": n.get("name", ""), "parent": worlds[i][0],
            "world": [round(w[0][3], 4), round(w[1][3], 4), round(w[2][3], 4)],
            "joint": i in skin_joints, "mesh": n.get("mesh"), "skin": n.get("skin"),
            "extras": n.get("extras")})
    materials = doc.get("materials", [])
    for m in doc.get("meshes", []):
        tris = triangles(doc, m)
        out["triangles"] += tris
        mats = [materials[p["material"]].get("name", "") for p in m["primitives"] if "material" in p]
        out["meshes"].append({"name": m.get("name", ""), "triangles": tris, "materials": mats,
                              "attributes": sorted(m["primitives"][0]["attributes"])})
    for s in doc.get("skins", []):
        out["skins"].append({"joints": [nodes[j].get("name", "") for j in s["joints"]]})
    for a in doc.get("animations", []):
        length = 0.0
        for smp in a["samplers"]:
            acc = doc["accessors"][smp["input"]]
            length = max(length, acc.get("max", [0])[0])
        targets = {nodes[c["target"]["node"]].get("name", "") for c in a["channels"]}
        out["animations"].append({"name": a.get("name", ""), "length": round(length, 4),
                                  "channels": len(a["channels"]), "nodes": len(targets)})
    return out


def print_tree(info):
    kids = {}
    for i, n in enumerate(info["nodes"]):
        kids.setdefault(n["parent"], []).append(i)

    def show(i, depth):
        n = info["nodes"][i]
        tags = []
        if n["joint"]:
            tags.append("bone")
        if n["mesh"] is not None:
            tags.append("mesh %d" % n["mesh"])
        if n["skin"] is not None:
            tags.append("skin %d" % n["skin"])
        if n["extras"]:
            tags.append("extras " + json.dumps(n["extras"], sort_keys=True))
        print("%s%s %s %s" % ("  " * depth, n["name"], n["world"], " ".join(tags)))
        for c in kids.get(i, []):
            show(c, depth + 1)

    for root in kids.get(None, []):
        show(root, 0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("files", nargs="+")
    ap.add_argument("--json", action="store_true")
    args = ap.parse_args()
    for path in args.files:
        try:
            info = summary(path)
        except (GlbError, KeyError, IndexError, struct.error, ValueError) as e:
            print("%s: %s" % (path, e), file=sys.stderr)
            return 1
        if args.json:
            print(json.dumps(info, indent=1))
            continue
        print("== %s: %d triangles" % (path, info["triangles"]))
        print_tree(info)
        for m in info["meshes"]:
            print("mesh %s: %d triangles, materials %s, %s" % (m["name"], m["triangles"],
                                                             ", ".join(m["materials"]), m["attributes"]))
        for a in info["animations"]:
            print("clip %s: %.3f s, %d channels on %d nodes" % (a["name"], a["length"], a["channels"], a["nodes"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
