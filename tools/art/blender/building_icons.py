"""Builds and exports the building models as buildings.py does, and renders each into a small
shop icon on the way: a three-quarter view from above, soft studio light, transparent
background, framed to the model. The icons are PNGs the shop's atlas draws on its tiles.

    blender -b --factory-startup -P tools/art/blender/building_icons.py -- \
        --icons DIR --size 96 --layout LAYOUT.json --out assets/resources [--previews DIR]
"""
import argparse
import math
import os
import sys

import bpy
from mathutils import Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import buildings  # noqa: E402
import puppylib as pl  # noqa: E402

# the camera's bearing about the model (0 looks at its back, 180 at its front) and height
YAW, PITCH = 145, 32


def camera_axes():
    a, p = math.radians(YAW), math.radians(PITCH)
    # from the model towards the camera, in Blender axes (the front faces +Y)
    back = Vector((math.sin(a) * math.cos(p), -math.cos(a) * math.cos(p), math.sin(p)))
    right = Vector((0, 0, 1)).cross(back).normalized()
    up = back.cross(right).normalized()
    return back, right, up


def frame(model, cam):
    """Centres the orthographic camera on the model and fits its outline with a margin."""
    back, right, up = camera_axes()
    corners = [model.matrix_world @ Vector(c) for c in model.bound_box]
    xs = [c.dot(right) for c in corners]
    ys = [c.dot(up) for c in corners]
    ds = [c.dot(back) for c in corners]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    span = max(max(xs) - min(xs), max(ys) - min(ys))
    cam.data.type = "ORTHO"
    cam.data.ortho_scale = span * 1.1
    cam.data.clip_start = 0.01
    cam.data.clip_end = 100
    cam.location = right * cx + up * cy + back * (max(ds) + 5)
    cam.rotation_euler = (-back).to_track_quat("-Z", "Y").to_euler()


def render_icon(path, model, size):
    scene = bpy.context.scene
    cam = pl.link(bpy.data.objects.new("IconCamera", bpy.data.cameras.new("IconCamera")))
    frame(model, cam)
    scene.camera = cam
    scene.render.engine = "BLENDER_WORKBENCH"
    shading = scene.display.shading
    shading.light = "STUDIO"
    shading.color_type = "MATERIAL"
    shading.show_shadows = True
    shading.shadow_intensity = 0.25
    shading.show_cavity = True
    shading.cavity_type = "WORLD"
    shading.cavity_ridge_factor = 0.6
    shading.cavity_valley_factor = 0.6
    shading.show_specular_highlight = True
    scene.display.shadow_focus = 0.6
    scene.display.light_direction = (0.35, 0.45, 0.8)
    scene.display.render_aa = "16"
    scene.view_settings.view_transform = "Standard"
    scene.view_settings.exposure = 0.35
    scene.render.film_transparent = True
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    scene.render.image_settings.compression = 100
    scene.render.resolution_x = scene.render.resolution_y = size
    scene.render.resolution_percentage = 100
    # no date, render time or names in the file: a run that changes nothing changes no byte
    for prop in scene.render.bl_rna.properties:
        if prop.identifier.startswith("use_stamp"):
            setattr(scene.render, prop.identifier, False)
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    bpy.data.objects.remove(cam)


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    ap = argparse.ArgumentParser()
    ap.add_argument("--icons", required=True)
    ap.add_argument("--size", type=int, default=96)
    args, rest = ap.parse_known_args(argv)
    os.makedirs(args.icons, exist_ok=True)

    def icon(name, _parts, model):
        render_icon(os.path.join(args.icons, name + ".png"), model, args.size)
        print("BUILDING %s icon" % name)

    buildings.main(rest, after=icon)


main()
