"""Tiles PNG previews into one contact sheet, in Blender (no image library needed).

    blender -b --factory-startup -P tools/art/blender/contact_sheet.py -- OUT.png COLS A.png B.png ...
"""
import sys

import bpy
import numpy as np

args = sys.argv[sys.argv.index("--") + 1:]
out, cols, files = args[0], int(args[1]), args[2:]
imgs = [bpy.data.images.load(f) for f in files]
w, h = imgs[0].size
rows = (len(imgs) + cols - 1) // cols
sheet = np.ones((rows * h, cols * w, 4), dtype=np.float32)
for i, im in enumerate(imgs):
    px = np.array(im.pixels[:], dtype=np.float32).reshape(h, w, 4)
    r, c = rows - 1 - i // cols, i % cols  # pixel rows run bottom-up
    sheet[r * h:(r + 1) * h, c * w:(c + 1) * w] = px
res = bpy.data.images.new("sheet", cols * w, rows * h, alpha=True)
res.pixels = sheet.ravel()
res.filepath_raw = out
res.file_format = "PNG"
res.save()
