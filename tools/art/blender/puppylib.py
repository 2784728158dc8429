"""Shared helpers for the art scripts that run inside Blender (headless, export only).

Everything takes game coordinates: +Y up, +Z forward, and a model's left side at -X, in the
same numbers the engine and the JSON prefabs use. The glTF exporter turns Blender's Z-up
frame back into those numbers; the file is then mirrored along X into standard glTF
(right-handed, the model's left at +X), which the engine mirrors back on loading. So a node
placed here at (x, y, z) reads (-x, y, z) in the .glb and (x, y, z) in the game.

    reset()                                   empty scene at 30 frames a second
    material("#e0a060")                       a soft base-colour material (cached by colour)
    blob / capsule / rounded_box / skin_tube  soft rounded mesh parts
    tree / flower / fence_piece               ready-made soft props
    paint(obj, fn)                            material per face from its centre
    Rig                                       an armature; parts bind to its bones
    add_clip(rig, name, length, sample)       one action, exported as a clip of that name
    export_glb(path, drop_root=None) / render_preview(...)
"""
import math
import struct

import bmesh
import bpy
from mathutils import Matrix, Quaternion, Vector

FPS = 30

# game (x, y, z) -> Blender (x, -z, y); a proper rotation, so rotations convert by conjugation
G2B = Matrix(((1, 0, 0), (0, 0, -1), (0, 1, 0)))
B2G = G2B.transposed()


def g2b(p):
    return G2B @ Vector(p)


def b2g(p):
    return B2G @ Vector(p)


def euler_quat(deg):
    """The engine's Euler rule: degrees applied Z, then X, then Y (game frame)."""
    qx = Quaternion((1, 0, 0), math.radians(deg[0]))
    qy = Quaternion((0, 1, 0), math.radians(deg[1]))
    qz = Quaternion((0, 0, 1), math.radians(deg[2]))
    return qy @ qx @ qz


def game_rot_to_blender(q):
    """A rotation written in game axes, as the same rotation in Blender axes."""
    return (G2B @ q.to_matrix() @ B2G).to_quaternion()


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    _materials.clear()
    return scene


def link(obj):
    bpy.context.scene.collection.objects.link(obj)
    return obj


# ---------------------------------------------------------------- materials

_materials = {}


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def hex_rgb(hexcode):
    h = hexcode.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def material(hexcode, roughness=0.65, name=None):
    """A Principled material with the colour (sRGB hex) as its base colour; one per colour."""
    key = (hexcode.lower(), roughness)
    if key in _materials:
        return _materials[key]
    m = bpy.data.materials.new(name or "M_" + hexcode.lstrip("#").lower())
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    lin = [srgb_to_linear(c) for c in hex_rgb(hexcode)]
    bsdf.inputs["Base Color"].default_value = (*lin, 1)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Specular"].default_value = 0.35
    m.diffuse_color = (*lin, 1)
    _materials[key] = m
    return m


def set_materials(obj, mats):
    obj.data.materials.clear()
    for m in mats:
        obj.data.materials.append(m)


# ---------------------------------------------------------------- mesh parts

def _from_bmesh(name, bm, mat):
    me = bpy.data.meshes.new(name)
    bm.to_mesh(me)
    bm.free()
    for p in me.polygons:
        p.use_smooth = True
    obj = link(bpy.data.objects.new(name, me))
    if mat is not None:
        obj.data.materials.append(mat)
    return obj


def _place(obj, center, rot=(0, 0, 0), scale=(1, 1, 1)):
    """Bakes scale, then the game Euler rotation, then the position into the vertices."""
    q = game_rot_to_blender(euler_quat(rot))
    s = Matrix.Diagonal((*[abs(v) for v in g2b(scale)], 1)).to_3x3()
    m = Matrix.Translation(g2b(center)) @ q.to_matrix().to_4x4() @ s.to_4x4()
    obj.data.transform(m)
    return obj


def blob(name, center, radii, mat, rot=(0, 0, 0), segments=(20, 12)):
    """An ellipsoid with the three game-axis radii."""
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=segments[0], v_segments=segments[1], radius=1)
    # the sphere's poles on Blender Z; keep them on the game Z axis for front-facing parts
    obj = _from_bmesh(name, bm, mat)
    obj.data.transform(Matrix.Rotation(math.radians(90), 4, "X"))
    return _place(obj, center, rot, radii)


def capsule(name, a, b, radius, mat, segments=(12, 8), radius_b=None):
    """A rounded tube from game point a to b (radius tapering to radius_b): a sphere cut at
    its equator and drawn apart, so it stays as light as a blob."""
    radius_b = radius if radius_b is None else radius_b
    a, b = g2b(a), g2b(b)
    axis = b - a
    length = axis.length
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=segments[0], v_segments=segments[1], radius=1)
    for v in bm.verts:
        # z -1..1 over the sphere; the lower half caps a, the upper half caps b
        r = radius if v.co.z <= 0 else radius_b
        v.co = Vector((v.co.x * r, v.co.y * r, v.co.z * r + (length if v.co.z > 0 else 0)))
    obj = _from_bmesh(name, bm, mat)
    rot = Vector((0, 0, 1)).rotation_difference(axis.normalized()) if length > 0 else Quaternion()
    obj.data.transform(Matrix.Translation(a) @ rot.to_matrix().to_4x4())
    return obj


def rounded_box(name, center, size, radius, mat, rot=(0, 0, 0), segments=3):
    """A box of the game-axis size with bevelled, rounded edges."""
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1)
    sx, sy, sz = (abs(v) for v in g2b(size))
    for v in bm.verts:
        v.co = Vector((v.co.x * sx, v.co.y * sy, v.co.z * sz))
    r = min(radius, min(sx, sy, sz) * 0.49)
    bmesh.ops.bevel(bm, geom=list(bm.verts) + list(bm.edges), offset=r, segments=segments,
                    profile=0.5, affect="EDGES")
    obj = _from_bmesh(name, bm, mat)
    return _place(obj, center, rot)


def skin_tube(name, points, edges, radii, mat, subdiv=2, root=0):
    """Soft tubes over a stick skeleton: the skin modifier, then subdivision, applied."""
    me = bpy.data.meshes.new(name)
    me.from_pydata([g2b(p) for p in points], edges, [])
    obj = link(bpy.data.objects.new(name, me))
    skin = obj.modifiers.new("Skin", "SKIN")
    skin.use_smooth_shade = True
    skin.branch_smoothing = 0.5
    for i, sv in enumerate(me.skin_vertices[0].data):
        r = radii[i]
        sv.radius = (r, r) if not isinstance(r, (tuple, list)) else tuple(r)
        sv.use_root = i == root
    if subdiv:
        sub = obj.modifiers.new("Subdivision", "SUBSURF")
        sub.levels = subdiv
        sub.render_levels = subdiv
    return apply_modifiers(obj, mat)


def apply_modifiers(obj, mat=None):
    depsgraph = bpy.context.evaluated_depsgraph_get()
    me = bpy.data.meshes.new_from_object(obj.evaluated_get(depsgraph))
    old = obj.data
    obj.modifiers.clear()
    obj.data = me
    bpy.data.meshes.remove(old)
    for p in me.polygons:
        p.use_smooth = True
    if mat is not None:
        set_materials(obj, [mat])
    return obj


def ellipsoid_surface(center, radii):
    """Projects game points radially onto the ellipsoid (for refining blobs)."""
    c, r = Vector(center), Vector(radii)

    def project(p):
        d = Vector(p) - c
        k = Vector((d.x / r.x, d.y / r.y, d.z / r.z)).length
        return c + d / k if k > 0 else Vector(p)
    return project


def paint(obj, fn, refine=0, surface=None, snap=None):
    """Gives each face the material fn(centre in game coordinates) returns (or None to keep).
    refine splits the faces that straddle a colour edge that many times first, moving the new
    points onto surface(p) when given; snap(a, b) gives the point where the colour changes
    between two game points, and the nearer end of each such edge moves there, so patches
    get smooth borders for few triangles."""
    for _ in range(refine):
        bm = bmesh.new()
        bm.from_mesh(obj.data)
        names = {v: (fn(b2g(v.co)) or obj.data.materials[0]).name for v in bm.verts}
        edges = set()
        for f in bm.faces:
            if len({names[v] for v in f.verts}) > 1:
                edges.update(f.edges)
        if not edges:
            bm.free()
            break
        bmesh.ops.subdivide_edges(bm, edges=list(edges), cuts=1, use_grid_fill=True)
        if surface is not None:
            for v in bm.verts:
                v.co = g2b(surface(b2g(v.co)))
        bm.to_mesh(obj.data)
        bm.free()
    if snap is not None:
        # cut every face along the colour border: split each edge where the colour changes
        # and join the two new points of each face
        bm = bmesh.new()
        bm.from_mesh(obj.data)
        names = {v: (fn(b2g(v.co)) or obj.data.materials[0]).name for v in bm.verts}
        cuts = []
        for e in list(bm.edges):
            a, b = e.verts
            if names[a] == names[b]:
                continue
            t = snap(b2g(a.co), b2g(b.co))
            if t is None or t < 1e-3 or t > 1 - 1e-3:
                continue
            p = b2g(a.co).lerp(b2g(b.co), t)
            if surface is not None:
                p = surface(p)
            _, v = bmesh.utils.edge_split(e, a, t)
            v.co = g2b(p)
            cuts.append(v)
        cut_set = set(cuts)
        for f in list(bm.faces):
            new = [v for v in f.verts if v in cut_set]
            if len(new) == 2:
                bmesh.ops.connect_verts(bm, verts=new)
        bmesh.ops.triangulate(bm, faces=[f for f in bm.faces if len(f.verts) > 4])
        bm.to_mesh(obj.data)
        bm.free()
    mats = list(obj.data.materials)
    index = {m.name: i for i, m in enumerate(mats)}
    for p in obj.data.polygons:
        p.use_smooth = True
        m = fn(b2g(p.center))
        if m is None:
            continue
        if m.name not in index:
            obj.data.materials.append(m)
            index[m.name] = len(obj.data.materials) - 1
        p.material_index = index[m.name]
    return obj


def cut(obj, point, normal):
    """Cuts the mesh along a game-space plane, so a colour change there has a clean edge."""
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    geom = list(bm.verts) + list(bm.edges) + list(bm.faces)
    bmesh.ops.bisect_plane(bm, geom=geom, plane_co=g2b(point), plane_no=g2b(normal))
    bm.to_mesh(obj.data)
    bm.free()
    return obj


def join(objs, name):
    objs = [o for o in objs if o is not None]
    with bpy.context.temp_override(active_object=objs[0], object=objs[0],
                                   selected_objects=objs, selected_editable_objects=objs):
        bpy.ops.object.join()
    objs[0].name = name
    objs[0].data.name = name
    return objs[0]


def triangles(obj):
    return sum(len(p.vertices) - 2 for p in obj.data.polygons)


# ---------------------------------------------------------------- props

def tree(name, at=(0, 0, 0), height=1.6, crown="#6cc46a", trunk="#a8754a"):
    """A round cartoon tree: a soft trunk and three crown blobs."""
    x, y, z = at
    parts = [capsule(name + "_trunk", (x, y, z), (x, y + height * 0.55, z), height * 0.07,
                     material(trunk), radius_b=height * 0.05)]
    r = height * 0.28
    for i, (dx, dy, dz, k) in enumerate(((0, 0.62, 0, 1.0), (-0.16, 0.5, 0.05, 0.75),
                                         (0.17, 0.52, -0.04, 0.8))):
        parts.append(blob("%s_crown%d" % (name, i), (x + dx * height, y + dy * height, z + dz * height),
                          (r * k, r * k * 0.9, r * k), material(crown), segments=(16, 10)))
    return join(parts, name)


def flower(name, at=(0, 0, 0), height=0.3, petals="#ff8fb3", heart="#ffd45c", stem="#5aa84f"):
    x, y, z = at
    parts = [capsule(name + "_stem", (x, y, z), (x, y + height, z), height * 0.035, material(stem))]
    top = (x, y + height, z)
    pr = height * 0.16
    for k in range(5):
        a = k * 2 * math.pi / 5
        parts.append(blob("%s_petal%d" % (name, k),
                          (top[0] + math.sin(a) * pr * 1.2, top[1], top[2] + math.cos(a) * pr * 1.2),
                          (pr, pr * 0.35, pr), material(petals), segments=(10, 6)))
    parts.append(blob(name + "_heart", (top[0], top[1] + pr * 0.2, top[2]), (pr * 0.7,) * 3,
                      material(heart), segments=(8, 6)))
    return join(parts, name)


def fence_piece(name, at=(0, 0, 0), width=1.0, height=0.6, colour="#f4e2c4"):
    """Two rounded posts and two rails; pieces placed width apart join up."""
    x, y, z = at
    post = width * 0.09
    m = material(colour)
    parts = []
    for s in (-0.5, 0.5):
        parts.append(rounded_box("%s_post%+d" % (name, int(s * 2)), (x + s * width, y + height * 0.5, z),
                                 (post, height, post), post * 0.4, m))
        parts.append(blob("%s_cap%+d" % (name, int(s * 2)), (x + s * width, y + height, z),
                          (post * 0.6,) * 3, m, segments=(10, 6)))
    for h in (0.35, 0.72):
        parts.append(rounded_box("%s_rail%d" % (name, int(h * 100)), (x, y + height * h, z),
                                 (width, post * 0.7, post * 0.45), post * 0.2, m))
    return join(parts, name)


# ---------------------------------------------------------------- rig

class Rig:
    """An armature whose bones sit at game-coordinate joints. Parts bind to named bones;
    clips key the bones with rotations written in game axes."""

    def __init__(self, name):
        self.data = bpy.data.armatures.new(name + "_rig")
        self.obj = link(bpy.data.objects.new(name, self.data))
        self.specs = []

    def bone(self, name, head, tail, parent=None):
        self.specs.append((name, head, tail, parent))

    def build(self):
        bpy.context.view_layer.objects.active = self.obj
        bpy.ops.object.mode_set(mode="EDIT")
        for name, head, tail, parent in self.specs:
            b = self.data.edit_bones.new(name)
            b.head = g2b(head)
            b.tail = g2b(tail)
            if parent:
                b.parent = self.data.edit_bones[parent]
        bpy.ops.object.mode_set(mode="OBJECT")
        for pb in self.obj.pose.bones:
            pb.rotation_mode = "QUATERNION"
        return self

    def rest(self, name):
        """The bone's rest rotation in armature (Blender) space."""
        return self.data.bones[name].matrix_local.to_3x3()

    def segment(self, name):
        b = self.data.bones[name]
        return b.head_local.copy(), b.tail_local.copy()

    def pose_rotation(self, name, world_game_quat):
        """A delta rotation about game axes at the joint, as the bone's pose quaternion."""
        B = self.rest(name)
        R = game_rot_to_blender(world_game_quat).to_matrix()
        return (B.inverted() @ R @ B).to_quaternion()

    def pose_location(self, name, world_game_delta):
        return self.rest(name).inverted() @ g2b(world_game_delta)

    def up_axis(self, name, game_axis=(0, 1, 0)):
        """Which of the bone's own axes points along the game axis at rest."""
        v = self.rest(name).inverted() @ g2b(game_axis)
        return max(range(3), key=lambda i: abs(v[i]))

    def empty(self, name, world, bone=None, props=None):
        """An empty with a game-space world matrix, hung on a bone (or the rig itself)."""
        e = link(bpy.data.objects.new(name, None))
        e.empty_display_size = 0.02
        e.parent = self.obj
        if bone:
            e.parent_type = "BONE"
            e.parent_bone = bone
        e.matrix_world = game_matrix_to_blender(world)
        for k, v in (props or {}).items():
            e[k] = v
        return e

    def skin(self, obj, name):
        """Parents a weighted mesh to the rig with an armature modifier."""
        obj.name = name
        obj.parent = self.obj
        mod = obj.modifiers.new("Armature", "ARMATURE")
        mod.object = self.obj
        return obj


def game_matrix_to_blender(m):
    c = G2B.to_4x4()
    return c @ m @ c.inverted()


def _segment_distance(p, a, b):
    ab = b - a
    t = 0.0 if ab.length_squared == 0 else max(0.0, min(1.0, (p - a).dot(ab) / ab.length_squared))
    return (a + ab * t - p).length


def bind(obj, rig, bones, sharpness=6.0, reach=0.004, segments=None):
    """Weights every vertex of obj over the candidate bones by distance to their segments
    (a bone's own, or the Blender-space one given in segments): one bone gives a rigid part,
    several give soft joints. At most four weights a vertex."""
    segs = {b: (segments or {}).get(b) or rig.segment(b) for b in bones}
    groups = {b: obj.vertex_groups.get(b) or obj.vertex_groups.new(name=b) for b in bones}
    for v in obj.data.vertices:
        if len(bones) == 1:
            groups[bones[0]].add([v.index], 1.0, "REPLACE")
            continue
        ws = []
        for b, (h, t) in segs.items():
            d = _segment_distance(v.co, h, t)
            ws.append((1.0 / (d + reach) ** sharpness, b))
        ws.sort(reverse=True)
        ws = ws[:4]
        total = sum(w for w, _ in ws)
        for w, b in ws:
            if w / total > 0.01:
                groups[b].add([v.index], w / total, "REPLACE")
    return obj


# ---------------------------------------------------------------- clips

def add_clip(rig, name, length, sample, extras=None):
    """One action over [0, length] seconds, pushed to its own NLA track so the exporter writes
    it as the clip `name`. sample(t) -> {bone: (quat or None, loc or None, scale or None)}
    with pose-space values."""
    obj = rig.obj
    obj.animation_data_create()
    act = bpy.data.actions.new(name)
    act.use_fake_user = True
    for k, v in (extras or {}).items():
        act[k] = v
    frames = max(1, int(round(length * FPS)))
    samples = [sample(length * i / frames) for i in range(frames + 1)]
    bones = sorted({b for s in samples for b in s})
    for b in bones:
        for slot, path, width in ((0, "rotation_quaternion", 4), (1, "location", 3), (2, "scale", 3)):
            if all(s.get(b, (None,) * 3)[slot] is None for s in samples):
                continue
            rest = (1, 0, 0, 0) if slot == 0 else ((0, 0, 0) if slot == 1 else (1, 1, 1))
            dp = 'pose.bones["%s"].%s' % (b, path)
            for i in range(width):
                fc = act.fcurves.new(dp, index=i, action_group=b)
                fc.keyframe_points.add(len(samples))
                for f, s in enumerate(samples):
                    val = s.get(b, (None,) * 3)[slot]
                    fc.keyframe_points[f].co = (f * length * FPS / frames,
                                                val[i] if val is not None else rest[i])
                    fc.keyframe_points[f].interpolation = "LINEAR"
    track = obj.animation_data.nla_tracks.new()
    track.name = name
    strip = track.strips.new(name, 0, act)
    strip.name = name
    track.mute = True
    obj.animation_data.action = None
    return act


# ---------------------------------------------------------------- output

def export_glb(path, drop_root=None):
    """Writes a .glb. `drop_root` names a root node (the rig) whose children become the
    file's roots, so a game object that builds the model holds its parts directly."""
    bpy.context.scene.frame_set(0)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_yup=True, export_apply=False,
        export_texcoords=False, export_normals=True, export_tangents=False,
        export_colors=False, export_materials="EXPORT", export_extras=True,
        export_cameras=False, export_lights=False, export_skins=True,
        export_all_influences=False, export_def_bones=False, export_animations=True,
        export_nla_strips=True, export_force_sampling=False, export_frame_step=1,
        export_optimize_animation_size=True, export_anim_single_armature=True,
        export_reset_pose_bones=True, export_current_frame=False, export_morph=False)
    restore_names(path, drop_root)


PARENT_KEY = "hang_under"


def _trs(node):
    t = Vector(node.get("translation", (0, 0, 0)))
    x, y, z, w = node.get("rotation", (0, 0, 0, 1))
    s = node.get("scale", (1, 1, 1))
    return Matrix.LocRotScale(t, Quaternion((w, x, y, z)), Vector(s))


def reparent(doc):
    """Moves each node whose extras name a sibling to hang under (PARENT_KEY) below that
    sibling, keeping its place."""
    nodes = doc.get("nodes", [])
    parent_of = {c: i for i, n in enumerate(nodes) for c in n.get("children", [])}
    for i, n in enumerate(nodes):
        want = (n.get("extras") or {}).pop(PARENT_KEY, None)
        if not n.get("extras"):
            n.pop("extras", None)
        if want is None or i not in parent_of:
            continue
        old = nodes[parent_of[i]]
        target = next(j for j in old["children"] if nodes[j].get("name") == want)
        local = _trs(nodes[target]).inverted() @ _trs(n)
        t, q, s = local.decompose()
        n["translation"] = list(t)
        n["rotation"] = [q.x, q.y, q.z, q.w]
        n["scale"] = list(s)
        old["children"].remove(i)
        nodes[target].setdefault("children", []).append(i)
        parent_of[i] = target


_FORMATS = {5121: "B", 5123: "H", 5125: "I", 5126: "f"}
_WIDTHS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
_ROUND = {"POSITION": 5, "NORMAL": 4, "WEIGHTS_0": 4}


def _rows(doc, binary, index):
    acc = doc["accessors"][index]
    view = doc["bufferViews"][acc["bufferView"]]
    fmt, n = _FORMATS[acc["componentType"]], _WIDTHS[acc["type"]]
    size = struct.calcsize(fmt) * n
    start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
    stride = view.get("byteStride", size)
    rows = [list(struct.unpack_from("<" + fmt * n, binary, start + i * stride))
            for i in range(acc["count"])]
    return rows, ("<" + fmt * n, start, stride)


def _put(binary, layout, rows):
    fmt, start, stride = layout
    for i, r in enumerate(rows):
        struct.pack_into(fmt, binary, start + i * stride, *r)


def canonical_vertices(doc, binary):
    """Blender orders and rounds vertices a little differently on every run; sorting each
    primitive's vertices and triangles (on slightly rounded values) makes the same model
    the same bytes, so remade art only shows in a diff when it changed."""
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            names = sorted(prim["attributes"])
            data = {}
            for a in names:
                rows, layout = _rows(doc, binary, prim["attributes"][a])
                if a in _ROUND:
                    rows = [[round(v, _ROUND[a]) + 0.0 for v in r] for r in rows]
                data[a] = (rows, layout)
            count = len(data[names[0]][0])
            key = lambda i: tuple(v for a in ("POSITION", "NORMAL") + tuple(names)
                                  if a in data for v in data[a][0][i])
            order = sorted(range(count), key=key)
            new_index = {old: new for new, old in enumerate(order)}
            for a, (rows, layout) in data.items():
                _put(binary, layout, [rows[i] for i in order])
                if a == "POSITION":
                    acc = doc["accessors"][prim["attributes"][a]]
                    acc["min"] = [min(rows[i][k] for i in range(count)) for k in range(3)]
                    acc["max"] = [max(rows[i][k] for i in range(count)) for k in range(3)]
            if "indices" not in prim:
                continue
            idx, layout = _rows(doc, binary, prim["indices"])
            flat = [new_index[r[0]] for r in idx]
            tris = []
            for t in range(0, len(flat) - 2, 3):
                a, b, c = flat[t:t + 3]
                # the same triangle, same winding, smallest corner first
                while a != min(a, b, c):
                    a, b, c = b, c, a
                tris.append((a, b, c))
            tris.sort()
            _put(binary, layout, [[v] for tri in tris for v in tri])


def mirror_x(doc, binary):
    """Our left-handed numbers into glTF's right-handed frame: x -> -x on every node,
    vertex, bind matrix and key, with rotations about the mirrored axes reversed and
    triangles rewound so their fronts still face out."""
    def mq(q):
        return [q[0], -q[1], -q[2], q[3]]

    done = set()

    def first(index):
        """Shared accessors are mirrored once."""
        if index in done:
            return False
        done.add(index)
        return True

    for n in doc.get("nodes", []):
        if "translation" in n:
            n["translation"][0] = -n["translation"][0]
        if "rotation" in n:
            n["rotation"] = mq(n["rotation"])
        if "matrix" in n:
            raise ValueError("node matrices are not written by the exporter settings used")
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            for a in ("POSITION", "NORMAL"):
                if a in prim["attributes"] and first(prim["attributes"][a]):
                    rows, layout = _rows(doc, binary, prim["attributes"][a])
                    _put(binary, layout, [[-r[0], r[1], r[2]] for r in rows])
                    acc = doc["accessors"][prim["attributes"][a]]
                    if "min" in acc and "max" in acc:
                        acc["min"][0], acc["max"][0] = -acc["max"][0], -acc["min"][0]
            if "indices" in prim and first(prim["indices"]):
                idx, layout = _rows(doc, binary, prim["indices"])
                flat = [r[0] for r in idx]
                for t in range(0, len(flat) - 2, 3):
                    flat[t + 1], flat[t + 2] = flat[t + 2], flat[t + 1]
                _put(binary, layout, [[v] for v in flat])
    for skin in doc.get("skins", []):
        if "inverseBindMatrices" not in skin or not first(skin["inverseBindMatrices"]):
            continue
        rows, layout = _rows(doc, binary, skin["inverseBindMatrices"])
        # column-major 4x4; S M S with S = diag(-1, 1, 1, 1) negates row 0 and column 0
        out = []
        for m in rows:
            m = list(m)
            for col in range(4):
                for row in range(4):
                    if (row == 0) != (col == 0):
                        m[col * 4 + row] = -m[col * 4 + row]
            out.append(m)
        _put(binary, layout, out)
    for anim in doc.get("animations", []):
        for ch in anim["channels"]:
            sampler = anim["samplers"][ch["sampler"]]
            path = ch["target"]["path"]
            if path not in ("translation", "rotation") or not first(sampler["output"]):
                continue
            rows, layout = _rows(doc, binary, sampler["output"])
            if path == "translation":
                rows = [[-r[0], r[1], r[2]] for r in rows]
            else:
                rows = [mq(r) for r in rows]
            _put(binary, layout, rows)
            acc = doc["accessors"][sampler["output"]]
            if path == "translation" and "min" in acc and "max" in acc:
                acc["min"][0], acc["max"][0] = -acc["max"][0], -acc["min"][0]
            elif "min" in acc and "max" in acc:
                for k in (1, 2):
                    acc["min"][k], acc["max"][k] = -acc["max"][k], -acc["min"][k]


def drop_root_node(doc, name):
    """Removes the root node `name` (which must carry no transform, mesh, skin or key),
    making its children the scene's roots."""
    nodes = doc["nodes"]
    scene = doc["scenes"][doc.get("scene", 0)]
    hits = [i for i in scene["nodes"] if nodes[i].get("name") == name]
    if len(hits) != 1:
        raise ValueError("no single root node named %s" % name)
    drop = hits[0]
    n = nodes[drop]
    if any(k in n for k in ("translation", "rotation", "scale", "matrix", "mesh", "skin")):
        raise ValueError("root node %s is placed or drawn; it cannot be dropped" % name)
    used = [c["target"].get("node") for a in doc.get("animations", []) for c in a["channels"]]
    used += [j for s in doc.get("skins", []) for j in s["joints"]]
    if drop in used:
        raise ValueError("root node %s is animated or a bone" % name)
    renum = lambda i: i - (i > drop)
    pos = scene["nodes"].index(drop)
    scene["nodes"][pos:pos + 1] = n.get("children", [])
    del nodes[drop]
    for s in doc["scenes"]:
        s["nodes"] = [renum(i) for i in s["nodes"]]
    for m in nodes:
        if "children" in m:
            m["children"] = [renum(i) for i in m["children"]]
    for s in doc.get("skins", []):
        s["joints"] = [renum(i) for i in s["joints"]]
        if s.get("skeleton") == drop:
            s.pop("skeleton")
        elif "skeleton" in s:
            s["skeleton"] = renum(s["skeleton"])
    for a in doc.get("animations", []):
        for c in a["channels"]:
            if "node" in c["target"]:
                c["target"]["node"] = renum(c["target"]["node"])


def restore_names(path, drop_root=None):
    """Blender keeps object names unique ("_01.001"); the models repeat names under
    different parents ("_01" under each dress location), so the suffixes come off. The
    dress mounts move under their locations, the file is mirrored into glTF's frame and
    the vertices get a stable order."""
    import json
    import re
    with open(path, "rb") as f:
        data = f.read()
    jlen, = struct.unpack_from("<I", data, 12)
    doc = json.loads(data[20:20 + jlen].decode("utf-8"))
    rest = data[20 + jlen:]
    reparent(doc)
    binary = bytearray(rest[8:])
    mirror_x(doc, binary)
    canonical_vertices(doc, binary)
    rest = rest[:8] + bytes(binary)
    for key in ("nodes", "materials", "meshes"):
        for item in doc.get(key, []):
            if "name" in item:
                item["name"] = re.sub(r"\.\d{3}$", "", item["name"])
    if drop_root:
        drop_root_node(doc, drop_root)
    text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
    text += b" " * (-len(text) % 4)
    out = struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(text) + len(rest))
    out += struct.pack("<I4s", len(text), b"JSON") + text + rest
    with open(path, "wb") as f:
        f.write(out)


def render_preview(path, look_at, distance, size=(512, 512), action=None, frame=0,
                   ground="#cfe8b0", yaw=-25):
    """A soft Eevee picture of the scene from the front-left, with a sun, a sky fill and a
    ground disc; action poses the rig first."""
    scene = bpy.context.scene
    if action is not None:
        rig, act = action
        rig.obj.animation_data.action = act
        scene.frame_set(frame)
    target = g2b(look_at)
    cam = link(bpy.data.objects.new("PreviewCamera", bpy.data.cameras.new("PreviewCamera")))
    cam.data.lens = 60
    a = math.radians(yaw)
    cam.location = target + Vector((math.sin(a) * distance, -math.cos(a) * distance, distance * 0.35))
    cam.rotation_euler = (target - cam.location).to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam
    sun = link(bpy.data.objects.new("PreviewSun", bpy.data.lights.new("PreviewSun", "SUN")))
    sun.data.energy = 3.2
    sun.data.angle = math.radians(12)
    sun.rotation_euler = (math.radians(40), math.radians(-20), math.radians(-30))
    world = bpy.data.worlds.new("PreviewWorld")
    world.use_nodes = True
    bg = world.node_tree.nodes["Background"]
    bg.inputs["Color"].default_value = (0.75, 0.82, 0.95, 1)
    bg.inputs["Strength"].default_value = 0.9
    scene.world = world
    disc = blob("PreviewGround", (look_at[0], -0.01, look_at[2]), (distance, 0.01, distance),
                material(ground, 0.9), segments=(32, 6))
    scene.render.engine = "BLENDER_EEVEE"
    scene.eevee.use_soft_shadows = True
    scene.eevee.use_gtao = True
    scene.eevee.taa_render_samples = 32
    scene.view_settings.view_transform = "Standard"
    scene.render.resolution_x, scene.render.resolution_y = size
    scene.render.film_transparent = False
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    for o in (cam, sun, disc):
        bpy.data.objects.remove(o)
