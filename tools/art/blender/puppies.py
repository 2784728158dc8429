"""The sixteen puppies as skinned glTF models, built in Blender from the same breed table,
layout and clips as the JSON puppies of make_puppies.py, so every named part (the spine,
the dress locations and their numbered mounts, touch zones, "effect", "location_select")
sits exactly where the JSON models have it and dresses fit both.

    blender -b --factory-startup -P tools/art/blender/puppies.py -- \
        [--out assets/resources] [--only CH_01,CH_05] [--previews DIR]
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import bpy  # noqa: E402
from mathutils import Matrix, Quaternion, Vector  # noqa: E402

import make_puppies as mp  # noqa: E402
import puppylib as pl  # noqa: E402

MODEL_DIR = "Entities/Characters/Models/"

# Bones: every cu_puppy_* part of the JSON model except the body renderer. Each points
# along its limb; the direction only orients the bone.
BONE_DIRS = {
    "cu_puppy_spine": (0, 0, 0.08), "cu_puppy_neck": None, "cu_puppy_head": (0, 0.1, 0),
    "cu_puppy_L_eye": (0, 0, 0.03), "cu_puppy_R_eye": (0, 0, 0.03),
    "cu_puppy_snout": (0, 0, 0.04), "cu_puppy_nose": (0, 0, 0.02), "cu_puppy_jaw": (0, 0, 0.04),
    "cu_puppy_tongue1": (0, 0, 0.03), "cu_puppy_L_ear": None, "cu_puppy_R_ear": None,
    "cu_puppy_FL_leg": None, "cu_puppy_FR_leg": None, "cu_puppy_BL_leg": None,
    "cu_puppy_BR_leg": None, "cu_puppy_L_hand": (0, 0, 0.04), "cu_puppy_R_hand": (0, 0, 0.04),
    "cu_puppy_L_foot": (0, 0, 0.04), "cu_puppy_R_foot": (0, 0, 0.04), "cu_puppy_tail": None,
}
LEG_PAW = {"cu_puppy_FL_leg": "cu_puppy_L_hand", "cu_puppy_FR_leg": "cu_puppy_R_hand",
           "cu_puppy_BL_leg": "cu_puppy_L_foot", "cu_puppy_BR_leg": "cu_puppy_R_foot"}

# Renderers of the JSON body that are colour patches: painted onto the smooth body and head
# instead of being shapes of their own.
BODY_MARKS = ("Belly", "Spot", "Saddle", "Chest", "Collar")
HEAD_MARKS = ("Mask", "Blaze", "Cheek")
# Fluffy parts go into the hair mesh.
HAIR_PARTS = ("Ear", "Inner", "Tail", "Tip", "Curl", "Pom", "Feather", "Puff", "Ruff", "Beard")

# Warmer, softer colours than the flat JSON ones where those read as harsh.
SOFTEN = {"#222222": "#3b3338", "#1d1d1d": "#3a3440", "#27272b": "#3f3a44", "#3a3a40": "#4d4754",
          "#1d1d21": "#36313b", "#222225": "#3a3440", "#1f1f22": "#3a3440", "#171212": "#4a3434",
          "#1b1410": "#3b2720", "#3a3027": "#5a4636", "#45454b": "#6a6470", "#2e2620": "#5b4030"}
# Where the JSON second colour is a dark mask (the pug's), belly and paws take a light fawn.
UNDERSIDE = {"CH_03": "#f3dcb4"}
BLUSH = "#ff9fae"
SHINE = "#ffffff"


def soft(colour):
    return SOFTEN.get(colour.lower(), colour) if colour else colour


# ---------------------------------------------------------------- the JSON model's layout

class Node:
    def __init__(self, o, parent, world):
        self.o, self.name, self.parent, self.world = o, o["name"], parent, world
        self.children = []
        comps = {c["type"]: c.get("settings", {}) for c in o.get("components", [])}
        self.comps = comps
        self.renderer = comps.get("MeshRenderer")
        self.prim = comps.get("MeshFilter", {}).get("Mesh", "").replace("Primitive/", "")

    def colour(self):
        if not self.renderer:
            return None
        if "Color" in self.renderer:
            return self.renderer["Color"]
        tex = self.renderer.get("Texture", "")
        return "#" + tex.rsplit("C_", 1)[1] if "C_" in tex else None

    def bone(self):
        """The nearest bone at or above this node."""
        n = self
        while n is not None and n.name not in BONE_DIRS:
            n = n.parent
        return n.name if n is not None else None


def local_matrix(t):
    q = pl.euler_quat(t["rotation"])
    s = Matrix.Diagonal((*t["scale"], 1))
    return Matrix.Translation(Vector(t["position"])) @ q.to_matrix().to_4x4() @ s


def layout(root):
    nodes = {}

    def walk(o, parent, pw):
        w = pw @ local_matrix(o["transform"])
        n = Node(o, parent, w)
        if parent is not None:
            parent.children.append(n)
        nodes.setdefault(n.name, []).append(n)
        for c in o.get("children", []):
            walk(c, n, w)
        return n

    top = walk(root, None, Matrix.Identity(4))
    return top, nodes


def pos(n):
    return n.world.to_translation()


# ---------------------------------------------------------------- shapes

# per part: stretch of the JSON shape along its own axes, and sphere segments
PART_SHAPES = {
    "Snout": ((0.9, 1.25, 0.7), (12, 9)), "Jaw": ((0.72, 0.9, 0.62), (10, 6)),
    "Tongue": ((0.9, 1.0, 0.9), (8, 5)), "cu_puppy_nose": ((1.15, 1.1, 1.1), (10, 7)),
    "Ear": ((1, 1, 1), (10, 8)), "Inner": ((1, 1, 1), (8, 6)), "Puff": ((1, 1, 1), (14, 9)),
    "Ruff": ((1, 1, 1), (16, 9)), "Beard": ((1, 1, 1), (10, 7)),
}


MUZZLE_SHORTEN = [0.0]


def part_mesh(n, mat, grow=1.0, segments=(14, 9)):
    """A soft mesh in the place of one primitive renderer of the JSON model."""
    loc, rot, scale = n.world.decompose()
    g = grow if isinstance(grow, (tuple, list)) else (grow, grow, grow)
    s = Vector([abs(v) * k for v, k in zip(scale, g)])
    q = pl.game_rot_to_blender(rot)
    name = n.name
    if n.prim in ("Sphere", "Capsule", "Cylinder", "Cone"):
        obj = pl.blob(name, (0, 0, 0), (0.5, 0.5, 0.5), mat, segments=segments)
        if n.prim == "Cone":
            # narrows from the base (y -0.5) to a soft point (y +0.5)
            for v in obj.data.vertices:
                g = pl.b2g(v.co)
                k = max(0.12, 1.0 - (g.y + 0.5) * 0.85)
                v.co = pl.g2b((g.x * k, g.y, g.z * k))
        elif n.prim in ("Capsule", "Cylinder"):
            # the unit primitives are two units tall
            for v in obj.data.vertices:
                g = pl.b2g(v.co)
                v.co = pl.g2b((g.x, g.y * (2.0 if n.prim == "Cylinder" else 2.0), g.z))
    elif n.prim == "Box":
        obj = pl.rounded_box(name, (0, 0, 0), (1, 1, 1), 0.25, mat)
    elif n.prim == "Torus":
        obj = pl.blob(name, (0, 0, 0), (0.5, 0.12, 0.5), mat, segments=segments)
    else:
        return None
    if n.name in ("cu_puppy_nose", "Jaw", "Tongue", "Beard"):
        # the muzzle is shorter than the JSON one: its front parts move back with it
        loc = loc - Vector((0, 0, MUZZLE_SHORTEN[0]))
    m = Matrix.Translation(pl.g2b(loc)) @ q.to_matrix().to_4x4() @ \
        Matrix.Diagonal((*[abs(v) for v in pl.g2b(s)], 1))
    obj.data.transform(m)
    return obj


def seat_nose(parts):
    """Sets the nose on the front of the muzzle, standing a third of its depth proud of it.
    Sunk to its middle, the muzzle cut it along its widest ring, and that low-poly cut was all
    a player saw of its outline: a jagged dark blob on the white muzzle."""
    by_name = {}
    for o in parts:
        by_name.setdefault(o.name.split(".")[0], o)
    nose, snout = by_name.get("cu_puppy_nose"), by_name.get("Snout")
    if nose is None or snout is None:
        return
    pts = [pl.b2g(v.co) for v in nose.data.vertices]
    c = sum(pts, Vector((0, 0, 0))) / len(pts)
    depth = (max(p.z for p in pts) - min(p.z for p in pts)) / 2
    width = (max(p.x for p in pts) - min(p.x for p in pts)) / 2
    # the muzzle's front where the nose sits: its foremost vertices around the nose's centre
    near = [pl.b2g(v.co) for v in snout.data.vertices]
    near = [p for p in near if abs(p.x - c.x) < width and abs(p.y - c.y) < width]
    if not near:
        return
    front = max(p.z for p in near)
    shift = front + depth / 3 - c.z
    if shift <= 0:
        return
    for v in nose.data.vertices:
        v.co = pl.g2b(pl.b2g(v.co) + Vector((0, 0, shift)))


def inside(n, p, grow):
    """Whether game point p lies in the (grown) unit-sphere ellipsoid of renderer n."""
    local = n.world.inverted() @ Vector(p)
    return local.length <= 0.5 * grow


def painter(marks, base, grow=1.06, center=None, shrink=(1, 1, 1)):
    """Colours a point by the patches it falls in; shrink maps the soft model's fuller
    surface back onto the JSON shape the patches were laid out on."""
    def norm(p):
        if center is None:
            return Vector(p)
        return center + Vector([(a - b) * k for a, b, k in zip(p, center, shrink)])

    def g(n):
        return grow * (1.35 if n.name.startswith("Spot") else 1.0)

    def fn(p):
        p = norm(p)
        colour = base
        for n, c in marks:
            if inside(n, p, g(n)):
                colour = c
        return pl.material(colour)

    def snap(a, b):
        """Where along a..b the top-most patch that tells them apart begins or ends."""
        na, nb = norm(a), norm(b)
        for n, _ in reversed(marks):
            ia, ib = inside(n, na, g(n)), inside(n, nb, g(n))
            if ia == ib:
                continue
            lo, hi = 0.0, 1.0
            for _ in range(10):
                mid = (lo + hi) / 2
                if inside(n, na.lerp(nb, mid), g(n)) == ia:
                    lo = mid
                else:
                    hi = mid
            return (lo + hi) / 2
        return None
    fn.snap = snap
    return fn


class Puppy:
    def __init__(self, breed):
        self.b = breed
        self.tmpl, self.d, self.tail_rest = mp.puppy(breed)
        self.root, self.nodes = layout(self.tmpl["objects"][0])
        self.fur = soft(breed["fur"])
        self.second = soft(breed["second"])

    def node(self, name):
        return self.nodes[name][0]

    def kids(self, parent_name, prefix):
        return [c for c in self.node(parent_name).children if c.name.startswith(prefix)]

    # -------------------------------------------------------------- rig

    def build_rig(self):
        rig = pl.Rig(self.b["name"])
        order = []

        def collect(n):
            if n.name in BONE_DIRS:
                order.append(n)
            for c in n.children:
                collect(c)
        collect(self.root)
        for n in order:
            head = pos(n)
            d = BONE_DIRS[n.name]
            if n.name == "cu_puppy_neck":
                tail = pos(self.node("cu_puppy_head"))
            elif n.name in LEG_PAW:
                tail = pos(self.node(LEG_PAW[n.name]))
            elif n.name in ("cu_puppy_L_ear", "cu_puppy_R_ear"):
                ear = [c for c in n.children if c.name == "Ear"][0]
                tail = pos(ear)
                if (tail - head).length < 0.01:
                    tail = head + Vector((0, -0.03, 0))
            elif n.name == "cu_puppy_tail":
                tail = head + n.world.to_3x3() @ Vector((0, 0.08, 0))
            else:
                tail = head + Vector(d)
            parent = n.parent.bone() if n.parent is not None else None
            rig.bone(n.name, head, tail, parent)
        rig.build()
        bpy.context.view_layer.update()
        self.rig = rig
        return rig

    def hang_empties(self):
        """Every named part that is neither a bone nor a renderer, under its parent part:
        another such empty, or else its nearest bone."""
        def walk(n, parent_empty):
            for c in n.children:
                if c.name in BONE_DIRS or c.renderer is not None or c.name == "cu_puppy_mesh":
                    walk(c, None)
                    continue
                if c.name.startswith(mp.TOUCH_PREFIX):
                    # touch zones carry their colliders in the JSON prefab around the model
                    continue
                props = {}
                bone = n.bone() if n is not self.root else None
                if parent_empty is not None:
                    # the exporter drops empties under bone-hung empties: hang it on the
                    # bone and let the export move it under its part
                    props[pl.PARENT_KEY] = parent_empty.name
                e = self.rig.empty(c.name, c.world, bone, props)
                bpy.context.view_layer.update()
                walk(c, e)
        walk(self.root, None)

    # -------------------------------------------------------------- meshes

    def body_parts(self):
        b, d = self.b, self.d
        mesh = self.node("cu_puppy_mesh")
        under = UNDERSIDE.get(b["name"])
        marks = [(c, under if under and c.name == "Belly" else soft(c.colour()))
                 for c in mesh.children if c.name.startswith(BODY_MARKS)]
        # the body: a soft bean, a touch fuller than the JSON sphere
        radii = (d.bw * 0.53, d.bh * 0.56, d.bl * 0.55)
        paint_body = painter(marks, self.fur, center=pos(mesh),
                             shrink=(0.5 / 0.53, 0.5 / 0.56, 0.5 / 0.55))
        rig = self.rig
        parts = []
        body = pl.blob("Body", pos(mesh), radii, pl.material(self.fur), segments=(16, 11))
        spotted = any(n.name.startswith("Spot") for n, _ in marks)
        pl.paint(body, paint_body, refine=1 if spotted else 0, surface=pl.ellipsoid_surface(pos(mesh), radii),
                 snap=paint_body.snap)
        # rounder back, a slightly deeper chest
        for v in body.data.vertices:
            g = pl.b2g(v.co) - pos(mesh)
            g.y *= 1.0 + 0.12 * max(0.0, g.z / (d.bl * 0.55))
            v.co = pl.g2b(g + pos(mesh))
        pl.bind(body, rig, ["cu_puppy_spine"])
        parts.append(body)

        # the neck: a short skin tube from the chest into the head
        neck = self.node("cu_puppy_neck")
        head = self.node("cu_puppy_head")
        base = pos(mesh) + Vector((0, d.bh * 0.15, d.bl * 0.2))
        tube = pl.skin_tube("Neck", [base, pos(neck) + Vector((0, 0.01, 0.005)),
                                     pos(head) + Vector((0, -0.03, -0.01))],
                            [(0, 1), (1, 2)], [d.bw * 0.36, d.bw * 0.33, d.bw * 0.3],
                            pl.material(self.fur), subdiv=1)
        pl.paint(tube, paint_body, snap=paint_body.snap)
        spine_seg = (pl.g2b(pos(mesh) + Vector((0, 0, -d.bl * 0.4))),
                     pl.g2b(pos(mesh) + Vector((0, 0, d.bl * 0.3))))
        pl.bind(tube, rig, ["cu_puppy_spine", "cu_puppy_neck", "cu_puppy_head"],
                segments={"cu_puppy_spine": spine_seg})
        parts.append(tube)

        # legs: skin tubes from inside the body down to a round paw
        for legname, pawname in LEG_PAW.items():
            leg = self.node(legname)
            paw = self.node(pawname)
            top = pos(leg) + Vector((0, 0.02, 0))
            bottom = pos(paw)
            toe = bottom + Vector((0, -0.004, 0.022))
            w = 0.055 if d.L > 0.06 else 0.05
            back = legname.startswith("cu_puppy_B")
            pts = [top, (top + bottom) * 0.5, bottom + Vector((0, 0.012, 0)), toe]
            radii = [w * (0.62 if back else 0.52), w * 0.48, w * 0.5, w * 0.56]
            tube = pl.skin_tube(legname + "_mesh", pts, [(0, 1), (1, 2), (2, 3)], radii,
                                pl.material(self.fur), subdiv=1)
            floor = bottom.y + 0.03
            pl.cut(tube, (0, floor, 0), (0, 1, 0))
            pawc = under or soft([c for c in paw.children if c.name == "Paw"][0].colour())

            def paint_leg(p, floor=floor, pawc=pawc):
                return pl.material(pawc if p.y < floor else self.fur)
            pl.paint(tube, paint_leg)
            pl.bind(tube, rig, [legname])
            parts.append(tube)
            for c in leg.children:
                if c.name == "Thigh":
                    thigh = part_mesh(c, pl.material(self.fur), grow=1.05, segments=(10, 7))
                    pl.paint(thigh, paint_body, snap=paint_body.snap)
                    pl.bind(thigh, rig, [legname])
                    parts.append(thigh)
        return parts

    def head_parts(self):
        b, d = self.b, self.d
        rig = self.rig
        head = self.node("cu_puppy_head")
        hd = d.hd
        parts, hair = [], []
        shape = [c for c in head.children if c.name == "Head"][0]
        marks = [(c, soft(c.colour())) for c in head.children if c.name.startswith(HEAD_MARKS)]
        paint_head = painter(marks, self.fur, grow=1.0)
        sn = d.sn
        MUZZLE_SHORTEN[0] = (0.9 - 0.7) * (sn * 1.2 + 0.06) / 2 * 1.6
        skull = part_mesh(shape, pl.material(self.fur), grow=1.02, segments=(18, 13))
        c0 = pos(head)
        sr = Vector([abs(v) * 0.51 for v in shape.world.to_scale()])
        pl.paint(skull, paint_head, refine=0,
                 surface=pl.ellipsoid_surface(pos(shape), sr), snap=paint_head.snap)
        # fuller cheeks
        for v in skull.data.vertices:
            g = pl.b2g(v.co) - c0
            if g.y < 0:
                g.x *= 1.0 + 0.08 * min(1.0, -g.y / (hd * 0.4))
            v.co = pl.g2b(g + c0)
        pl.bind(skull, rig, ["cu_puppy_head"])
        parts.append(skull)

        def walk(n):
            for c in n.children:
                if c.renderer is not None and c.name not in ("Head",) and \
                        not c.name.startswith(HEAD_MARKS) and c.name != "Eye" and c.name != "Shine":
                    if c.name == "Cap":
                        continue
                    colour = soft(c.colour())
                    grow, segs = PART_SHAPES.get(c.name, ((1, 1, 1), (10, 7)))
                    obj = part_mesh(c, pl.material(colour, 0.35 if c.name == "cu_puppy_nose" else 0.65),
                                    grow, segs)
                    if obj is not None:
                        pl.bind(obj, rig, [c.bone()])
                        (hair if c.name.startswith(HAIR_PARTS) else parts).append(obj)
                walk(c)
        walk(head)
        seat_nose(parts)

        # big glossy eyes with two highlights each
        eye_colour = soft(b.get("eye", "#1b1410"))
        es = b.get("eyesize", 1.0)
        for side, nm in ((-1, "cu_puppy_L_eye"), (1, "cu_puppy_R_eye")):
            e = self.node(nm)
            c = pos(e)
            r = (0.027 * es, 0.032 * es, 0.017)
            eye = pl.blob(nm + "_ball", c + Vector((0, 0, 0.002)), r, pl.material(eye_colour, 0.15),
                          rot=(0, side * 14, 0), segments=(10, 8))
            shine = pl.blob(nm + "_shine", c + Vector((0.009, 0.012, r[2] * 0.8 + 0.002)),
                            (0.009 * es, 0.01 * es, 0.004), pl.material(SHINE, 0.2), segments=(6, 4))
            dot = pl.blob(nm + "_dot", c + Vector((-0.008, -0.011, r[2] * 0.75 + 0.002)),
                          (0.004 * es, 0.004 * es, 0.002), pl.material(SHINE, 0.2), segments=(6, 4))
            for o in (eye, shine, dot):
                pl.bind(o, rig, [nm])
                parts.append(o)
            # a blush under each eye
            blush = pl.blob(nm + "_blush", c0 + Vector((side * hd * 0.3, -hd * 0.14, hd * 0.33)),
                            (0.022, 0.012, 0.006), pl.material(BLUSH, 0.8), rot=(0, side * 40, 0),
                            segments=(8, 5))
            pl.bind(blush, rig, ["cu_puppy_head"])
            parts.append(blush)
        return parts, hair

    def tail_parts(self):
        rig = self.rig
        tail = self.node("cu_puppy_tail")
        out = []
        for c in tail.children:
            obj = part_mesh(c, pl.material(soft(c.colour())), 1.05, (10, 7))
            if obj is not None:
                pl.bind(obj, rig, ["cu_puppy_tail"])
                out.append(obj)
        return out

    def body_extras(self):
        """Fluff on the body (manes) goes with the hair."""
        out = []
        mesh = self.node("cu_puppy_mesh")
        for c in mesh.children:
            if c.name == "Fluff":
                obj = part_mesh(c, pl.material(soft(c.colour())), 1.0, (16, 10))
                pl.bind(obj, self.rig, ["cu_puppy_spine", "cu_puppy_neck"],
                        segments={"cu_puppy_spine": (pl.g2b(pos(mesh) + Vector((0, 0, -0.1))),
                                                     pl.g2b(pos(mesh)))})
                out.append(obj)
        return out

    def build(self):
        self.build_rig()
        body = self.body_parts()
        head, hair = self.head_parts()
        hair += self.tail_parts() + self.body_extras()
        if os.environ.get("PUPPY_PARTS"):
            for o in body + head + hair:
                print("PART", o.name, pl.triangles(o))
        mesh = pl.join(body + head, "cu_puppy_mesh")
        self.rig.skin(mesh, "cu_puppy_mesh")
        hair_mesh = pl.join(hair, "CH_Hair")
        self.rig.skin(hair_mesh, "CH_Hair")
        self.hang_empties()
        self.meshes = [mesh, hair_mesh]
        self.add_clips()
        return self

    # -------------------------------------------------------------- clips

    def add_clips(self):
        rig = self.rig
        for clip_name, fn in mp.CLIPS.items():
            clip = fn(self.b, self.d, self.tail_rest)
            curves = {}
            for c in clip["curves"]:
                bone = c["path"].rsplit("/", 1)[-1]
                if bone not in BONE_DIRS:
                    continue
                curves.setdefault(bone, {})[c["property"]] = c["keys"]
            pl.add_clip(rig, clip_name, clip["length"], self.sampler(curves),
                        extras={"wrapMode": clip["wrapMode"]})

    def sampler(self, curves):
        rig = self.rig
        rest = {}
        for bone in curves:
            n = self.node(bone)
            t = n.o["transform"]
            parent_rot = n.parent.world.to_quaternion() if n.parent is not None else Quaternion()
            rest[bone] = (t, parent_rot, n.world.to_quaternion(), rig.up_axis(bone))

        def sample(time):
            out = {}
            for bone, props in curves.items():
                t, parent_rot, world_rot, up = rest[bone]
                e = list(t["rotation"])
                p = list(t["position"])
                s = list(t["scale"])
                for prop, keys in props.items():
                    kind, axis = prop.rsplit(".", 1)
                    i = "xyz".index(axis)
                    v = evaluate(keys, time)
                    {"localEulerAngles": e, "localPosition": p, "localScale": s}[kind][i] = v
                quat = loc = scale = None
                if any(k.startswith("localEulerAngles") for k in props):
                    delta = pl.euler_quat(t["rotation"]).inverted() @ pl.euler_quat(e)
                    world_delta = world_rot @ delta @ world_rot.inverted()
                    quat = rig.pose_rotation(bone, world_delta)
                if any(k.startswith("localPosition") for k in props):
                    dp = Vector(p) - Vector(t["position"])
                    loc = rig.pose_location(bone, parent_rot @ dp)
                if any(k.startswith("localScale") for k in props):
                    k = s[1] / t["scale"][1] if t["scale"][1] else 1.0
                    scale = [1.0, 1.0, 1.0]
                    scale[up] = k
                out[bone] = (quat, loc, scale)
            return out
        return sample


DRESS_FILES = {"Hat": "CH_Hat_%02d", "Glass": "CH_Glasses_%02d", "Collar": "CH_Collar_%02d"}


def try_on(resources, dresses):
    """Preview only: puts JSON dresses ("Hat:4,Glass:1") on their mounts of the built model,
    as soft meshes, to see that they sit right."""
    import json
    made = []
    for item in filter(None, dresses.split(",")):
        where, _, num = item.partition(":")
        name = DRESS_FILES[where] % int(num)
        doc = json.load(open(os.path.join(resources, "Entities/DressUp/Prefab", name + ".json")))
        mount = next(o for o in bpy.data.objects if o.type == "EMPTY" and
                     o.get(pl.PARENT_KEY) == "location_" + where and
                     o.name.split(".")[0] == "_%02d" % int(num))
        base = pl.game_matrix_to_blender(Matrix.Identity(4))
        world = pl.B2G.to_4x4() @ mount.matrix_world @ pl.G2B.to_4x4()
        top = Node(doc["objects"][0], None, world @ local_matrix(doc["objects"][0]["transform"]))

        def walk(n, o):
            if n.renderer is not None:
                m = part_mesh(n, pl.material(soft(n.colour()) or "#ffffff"), 1.0, (16, 10))
                if m is not None:
                    made.append(m)
            for c in o.get("children", []):
                walk(Node(c, n, n.world @ local_matrix(c["transform"])), c)
        walk(top, doc["objects"][0])
        del base
    return made


def evaluate(keys, time):
    """The engine's smooth curve: cubic Hermite, tangents from the neighbours, level ends."""
    if time <= keys[0][0]:
        return keys[0][1]
    if time >= keys[-1][0]:
        return keys[-1][1]
    n = len(keys)

    def tangent(i):
        if i == 0 or i == n - 1:
            return 0.0
        dt = keys[i + 1][0] - keys[i - 1][0]
        return (keys[i + 1][1] - keys[i - 1][1]) / dt if dt > 0 else 0.0
    for i in range(n - 1):
        if keys[i][0] <= time < keys[i + 1][0]:
            a, b = keys[i], keys[i + 1]
            dt = b[0] - a[0]
            s = (time - a[0]) / dt
            s2, s3 = s * s, s * s * s
            return ((2 * s3 - 3 * s2 + 1) * a[1] + (s3 - 2 * s2 + s) * dt * tangent(i) +
                    (-2 * s3 + 3 * s2) * b[1] + (s3 - s2) * dt * tangent(i + 1))
    return keys[-1][1]


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    import argparse
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(HERE, "..", "..", "..", "assets", "resources"))
    ap.add_argument("--only", default="")
    ap.add_argument("--previews", default="")
    ap.add_argument("--clip-previews", default="")
    ap.add_argument("--dress", default="", help='preview with dresses, e.g. "Hat:4,Glass:1,Collar:2"')
    args = ap.parse_args(argv)
    only = set(filter(None, args.only.split(",")))
    out = os.path.normpath(os.path.join(args.out, MODEL_DIR))
    os.makedirs(out, exist_ok=True)
    for breed in mp.BREEDS:
        if only and breed["name"] not in only:
            continue
        pl.reset()
        p = Puppy(breed).build()
        tris = sum(pl.triangles(m) for m in p.meshes)
        path = os.path.join(out, breed["name"] + ".glb")
        pl.export_glb(path, drop_root=breed["name"])
        print("PUPPY %s %d triangles %d bytes" % (breed["name"], tris, os.path.getsize(path)))
        if args.previews and args.dress:
            try_on(args.out, args.dress)
            pl.render_preview(os.path.join(args.previews, breed["name"] + "_dressed.png"),
                              (0, 0.26, 0.02), 1.3, yaw=-30)
        elif args.previews:
            os.makedirs(args.previews, exist_ok=True)
            pl.render_preview(os.path.join(args.previews, breed["name"] + ".png"),
                              (0, 0.22, 0.02), 1.45, yaw=-48)
        for clip in filter(None, args.clip_previews.split(",")):
            name, _, frame = clip.partition("@")
            act = bpy.data.actions[name]
            pl.render_preview(os.path.join(args.previews, "%s_%s_%s.png" % (breed["name"], name, frame or 0)),
                              (0, 0.22, 0.02), 1.45, action=(p.rig, act), frame=int(frame or 0))


if __name__ == "__main__":
    main()
