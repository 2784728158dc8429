"""The cups page "P004": a garden table with three little cup houses with sliding doors,
a striped ball and the puppy beside them."""
import os

from scene_kit import comp, main_camera, obj, scene, shape, sun, ui_root, write_json

CUP = "#ff8a80"
ROOF = "#ffffff"
DOOR = "#ffd54f"


def cup(i, x):
    """A cup house in its own axes: +z up, -y toward the camera (the cup stands turned
    (-90, 180, 0) on its root)."""
    body = obj("Body", children=[
        shape("Floor", "Box", "#ffccbc", (0, 0, 0.01), (0.36, 0.36, 0.02)),
        shape("Back", "Box", CUP, (0, 0.16, 0.2), (0.36, 0.04, 0.4)),
        shape("SideL", "Box", CUP, (0.16, 0, 0.2), (0.04, 0.36, 0.4)),
        shape("SideR", "Box", CUP, (-0.16, 0, 0.2), (0.04, 0.36, 0.4)),
        shape("Roof", "Sphere", ROOF, (0, 0, 0.42), (0.48, 0.48, 0.3)),
        shape("RoofDot1", "Sphere", "#ff5252", (0.1, -0.15, 0.46), (0.07, 0.04, 0.07)),
        shape("RoofDot2", "Sphere", "#ff5252", (-0.12, -0.13, 0.5), (0.06, 0.04, 0.06)),
        shape("Knob", "Sphere", "#ffd54f", (0, 0, 0.6), (0.08, 0.08, 0.08)),
    ])
    door = shape("door", "Box", DOOR, (0, -0.19, 0.45), (0.3, 0.02, 0.36), children=[
        shape("Handle", "Sphere", "#ff7043", (0, -0.9, -0.2), (0.18, 1.5, 0.12)),
        shape("Star", "Sphere", "#ffffff", (0, -0.6, 0.15), (0.3, 1, 0.25))])
    return obj("0%d" % i, (x, 0, 0), (-90, 180, 0),
               comps=[comp("BoxCollider", Center=[0, 0, 0.28], Size=[0.42, 0.42, 0.62]),
                      comp("DragObject")],
               children=[body, door,
                         obj("DragObject", (0, 0, 0.1)),
                         obj("JumpPos", (0, -0.32, 0)),
                         obj("StarPos", (0, -0.7, 0))])


def garden():
    parts = [shape("Lawn", "Plane", "#9ccc65", (0, -0.06, 2), (2, 1, 2)),
             shape("Table", "Cylinder", "#ffe0b2", (-0.25, -0.04, 0.1), (2.9, 0.03, 1.7)),
             shape("TableRim", "Torus", "#ffab91", (-0.25, -0.02, 0.1), (4.1, 0.2, 2.4))]
    for i, x in enumerate([-3.2, -2.4, -1.6, -0.8, 0, 0.8, 1.6, 2.4, 3.2]):
        parts.append(shape("Picket%d" % i, "Capsule", "#fff8e1", (x, 0.25, 3.2),
                           (0.18, 0.28, 0.08)))
    parts.append(shape("Rail", "Box", "#fff8e1", (0, 0.3, 3.22), (7, 0.07, 0.05)))
    for i, (x, z, s, c) in enumerate([(-2.6, 2.6, 0.9, "#66bb6a"), (2.5, 2.4, 1.1, "#81c784"),
                                      (-1.2, 3.0, 0.7, "#4caf50"), (1.2, 3.0, 0.8, "#66bb6a")]):
        parts.append(shape("Bush%d" % i, "Sphere", c, (x, s * 0.35, z), (s, s * 0.8, s)))
    for i, (x, z, c) in enumerate([(-1.9, 1.2, "#ff80ab"), (1.9, 1.0, "#fff176"),
                                   (-2.2, 0.2, "#ce93d8"), (2.1, -0.2, "#ff8a65")]):
        parts += [shape("Stem%d" % i, "Cylinder", "#43a047", (x, 0.08, z), (0.03, 0.09, 0.03)),
                  shape("Flower%d" % i, "Sphere", c, (x, 0.2, z), (0.14, 0.1, 0.14)),
                  shape("Heart%d" % i, "Sphere", "#ffeb3b", (x, 0.21, z - 0.05),
                        (0.06, 0.05, 0.04))]
    return obj("Garden", children=parts)


def ball():
    return obj("Ball", (0, 0.1, -0.75), children=[
        shape("Model", "Sphere", "#42a5f5", (0, 0, 0), (0.16, 0.16, 0.16)),
        shape("Stripe", "Torus", "#ffffff", (0, 0, 0), (0.2, 0.3, 0.2), (90, 0, 0)),
        shape("Stripe2", "Torus", "#ffeb3b", (0, 0, 0), (0.2, 0.3, 0.2), (0, 0, 90))])


def page_scene():
    art = obj("Art", children=[
        main_camera((0, 1.0, -2.35), (19, 0, 0), "#aee3ff", fov=45),
        sun((50, -30, 0), 1.05),
        garden(),
        obj("CupRoot", children=[cup(1, -0.5), cup(2, 0), cup(3, 0.5)]),
        obj("RotateTarget"),
        ball(),
        obj("AnimalPos", (-1.05, 0, -0.5), (0, 60, 0)),
    ])
    root = ui_root({})
    page = obj("P004", comps=[comp("P004Scene", Art="Art", UIRoot="UI Root")])
    return scene(root, art, page)


def write(res, scenes):
    write_json(os.path.join(scenes, "P004.json"), page_scene())
