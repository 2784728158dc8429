#!/usr/bin/env python3
"""The .glb reader that the art checks stand on: a small hand-made model reads back with its
tree, world positions, triangles and clip length; damaged files are refused by name.

    python3 -m unittest tools/art/test_glbinfo.py
"""
import json
import os
import struct
import tempfile
import unittest

import glbinfo


def glb(doc, binary=b"", header=None):
    text = json.dumps(doc).encode()
    text += b" " * (-len(text) % 4)
    binary += b"\0" * (-len(binary) % 4)
    body = struct.pack("<I4s", len(text), b"JSON") + text
    if binary:
        body += struct.pack("<I4s", len(binary), b"BIN\0") + binary
    return header if header is not None else struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body


def model():
    # one triangle, a root turned 90 degrees about Y with a child one unit along its X,
    # and a clip whose last key is at 1.5 s
    positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    indices = struct.pack("<3H", 0, 1, 2) + b"\0\0"
    times = struct.pack("<2f", 0, 1.5)
    binary = positions + indices + times
    s = 0.7071068
    doc = {
        "asset": {"version": "2.0"},
        "nodes": [{"name": "Root", "rotation": [0, s, 0, s], "children": [1]},
                  {"name": "Child", "translation": [1, 0, 0], "mesh": 0}],
        "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
            {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR", "max": [1.5]}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                        {"buffer": 0, "byteOffset": 36, "byteLength": 6},
                        {"buffer": 0, "byteOffset": 44, "byteLength": 8}],
        "buffers": [{"byteLength": len(binary)}],
        "animations": [{"name": "A_idle", "samplers": [{"input": 2, "output": 2}],
                        "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}]}],
    }
    return doc, binary


class GlbInfoTest(unittest.TestCase):
    def write(self, data):
        fd, path = tempfile.mkstemp(suffix=".glb")
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        self.addCleanup(os.remove, path)
        return path

    def test_reads_tree_positions_triangles_and_clips(self):
        info = glbinfo.summary(self.write(glb(*model())))
        root, child = info["nodes"]
        self.assertEqual((root["name"], root["parent"]), ("Root", None))
        self.assertEqual((child["name"], child["parent"]), ("Child", 0))
        # the parent's turn carries the child from +X to -Z
        for got, want in zip(child["world"], (0, 0, -1)):
            self.assertAlmostEqual(got, want, places=4)
        self.assertEqual(info["triangles"], 1)
        self.assertEqual(info["animations"][0]["name"], "A_idle")
        self.assertAlmostEqual(info["animations"][0]["length"], 1.5)
        self.assertEqual(glbinfo.accessor(*glbinfo.read_glb(self.write(glb(*model()))), 1),
                         [(0,), (1,), (2,)])

    def test_damaged_files_are_refused_naming_the_file(self):
        good = glb(*model())
        cases = {
            "empty": b"",
            "not_gltf": b"PNG\0" + good[4:],
            "version_1": good[:4] + struct.pack("<I", 1) + good[8:],
            "length_lies": good[:8] + struct.pack("<I", len(good) + 4) + good[12:],
            "truncated": good[:-4],
            "chunk_past_end": good[:12] + struct.pack("<I", len(good)) + good[16:],
            "no_json": glb({}, header=struct.pack("<4sII", b"glTF", 2, 12)),
        }
        for name, data in cases.items():
            with self.subTest(name):
                path = self.write(data)
                with self.assertRaises(glbinfo.GlbError) as err:
                    glbinfo.read_glb(path)
                self.assertIn(path, str(err.exception))


if __name__ == "__main__":
    unittest.main()
