"""Small builders shared by the activity generators: objects, widgets, primitive shapes and
atlas sprites, written as the engine's scene JSON."""
import json
import os

R4 = 4


def r(v):
    return round(float(v), R4)


def vec(v):
    return [r(x) for x in v]


def obj(name, pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1), comps=None, children=None,
        active=True, layer=None, tag=None):
    o = {"name": name}
    if not active:
        o["active"] = False
    if layer:
        o["layer"] = layer
    if tag:
        o["tag"] = tag
    o["transform"] = {"position": vec(pos), "rotation": vec(rot), "scale": vec(scale)}
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def comp(type_, **settings):
    c = {"type": type_}
    if settings:
        c["settings"] = settings
    return c


def ui(name, pos=(0, 0, 0), comps=None, children=None, active=True, rot=(0, 0, 0),
       scale=(1, 1, 1)):
    return obj(name, pos, rot, scale, comps, children, active, layer="UI")


def sprite(atlas, name, w, h, depth, **extra):
    s = {"Atlas": atlas, "SpriteName": name, "Width": int(w), "Height": int(h), "Depth": depth}
    s.update(extra)
    return comp("UISprite", **s)


def label(text, size, depth, colour="#5d4037", **extra):
    s = {"Text": text, "FontSize": size, "Depth": depth, "Color": colour}
    s.update(extra)
    return comp("UILabel", **s)


def box(w, h, d=0):
    return comp("BoxCollider", Size=[w, h, d])


def click(target, component, method):
    return {"target": target, "component": component, "method": method}


def mesh(prim, colour, shader="Diffuse", texture=None):
    s = {"Shader": shader, "Color": colour}
    if texture:
        s["Texture"] = texture
    return [comp("MeshFilter", Mesh="Primitive/" + prim), comp("MeshRenderer", **s)]


def shape(name, prim, colour, pos=(0, 0, 0), scale=(1, 1, 1), rot=(0, 0, 0), children=None,
          shader="Diffuse", extra=None, active=True, layer=None):
    return obj(name, pos, rot, scale, mesh(prim, colour, shader) + (extra or []), children,
               active, layer)


def template(root):
    return {"objects": [root]}


def scene(*roots):
    return {"objects": list(roots)}


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


# ---------------------------------------------------------------- atlas sprites

def circle_sprite(name, size, colour, grad=None, outline=4, outline_colour="#ffffff",
                  glyph=None, glyph_colour="#ffffff", emoji=None, glyph_size=None):
    draw = [{"shape": "circle", "color": colour, "outline": outline,
             "outlineColor": outline_colour}]
    if grad:
        draw[0]["gradient"] = grad
    if glyph:
        g = {"shape": "glyph", "text": glyph, "color": glyph_colour}
        if glyph_size:
            g["size"] = glyph_size
        draw.append(g)
    if emoji:
        e = {"shape": "emoji", "text": emoji}
        if glyph_size:
            e["size"] = glyph_size
        draw.append(e)
    return {"name": name, "size": [size, size], "draw": draw}


def glow_draw(halo, core, core_box, steps=4):
    """A halo with a brighter core, the core laid in a few even steps: one sharp edge where
    both colour and alpha change filters to a fringe, small steps do not. The centre ends up
    exactly as one core circle over the halo would make it."""
    ha, ca = int(halo[7:9], 16) / 255, int(core[7:9], 16) / 255
    goal = ca + ha * (1 - ca)
    draw, have = [{"shape": "circle", "color": halo}], ha
    x, y, w, h = core_box
    for k in range(1, steps + 1):
        want = ha + (goal - ha) * k / steps
        a = (want - have) / (1 - have)
        have = want
        t = (k - 1) / (steps - 1) if steps > 1 else 1
        bx = [round(v * (1 - t) + c * t) for v, c in zip((x - w // 4, y - h // 4, w + w // 2, h + h // 2), core_box)]
        draw.append({"shape": "circle", "color": core[:7] + "%02x" % round(a * 255), "box": bx})
    return draw


def panel_sprite(name, w, h, radius, colour, grad=None, outline=4, outline_colour="#ffffff"):
    d = {"shape": "roundrect", "radius": radius, "color": colour, "outline": outline,
         "outlineColor": outline_colour}
    if grad:
        d["gradient"] = grad
    b = radius + outline + 2
    return {"name": name, "size": [w, h], "border": [b, b, b, b], "draw": [d]}


# ---------------------------------------------------------------- textures and particles

def spark_texture():
    return {"width": 32, "height": 32, "fill": "#ffffff00", "clamp": True,
            "shapes": [{"type": "circle", "center": [16, 16], "radius": 15, "color": "#ffffffff",
                        "softness": 12}]}


def particles(texture, additive=True, **settings):
    base = {"Duration": 1.0, "Looping": False, "PlayOnAwake": True, "MaxParticles": 64,
            "RateOverTime": 0, "SimulationSpace": "World", "Shape": "Sphere", "ShapeRadius": 0.1}
    base.update(settings)
    shader = "Particles/Additive" if additive else "Particles/Alpha Blended"
    return [comp("ParticleSystem", **base),
            comp("ParticleSystemRenderer", Shader=shader, Texture=texture)]


# ---------------------------------------------------------------- page frame

def ui_root(children, background=None):
    """The widget root every page carries: its camera, the six screen anchors and the
    page's own widgets under them (children: {anchor name: [objects]})."""
    cam_settings = {"Orthographic": True, "OrthographicSize": 1, "NearClipPlane": -10,
                    "FarClipPlane": 10, "Depth": 1, "ClearFlags": "Depth", "CullingMask": 32}
    if background:
        cam_settings.update(ClearFlags="SolidColor", BackgroundColor=background, Depth=0)
    kids = [ui("Camera", comps=[comp("Camera", **cam_settings),
                                comp("UICamera", EventType="UI", EventReceiverMask=32)])]
    for side in ["Center", "TopRight", "TopLeft", "Top", "BottomLeft", "BottomRight", "Bottom"]:
        name = "Screen_" + side
        kids.append(ui(name, comps=[comp("UIAnchor", Side=side)], children=children.get(name)))
    kids += children.get("", [])
    return ui("UI Root", comps=[comp("UIRoot", ScalingStyle="FixedSize", ManualHeight=720),
                                comp("UIPanel", Depth=0)], children=kids)


def main_camera(pos, rot, background, fov=45, far=100):
    return obj("Main Camera", pos, rot, tag="MainCamera",
               comps=[comp("Camera", FieldOfView=fov, NearClipPlane=0.05, FarClipPlane=far,
                           Depth=0, ClearFlags="SolidColor", BackgroundColor=background,
                           CullingMask=0xFFFFFFDF),
                      comp("UICamera", EventType="World", EventReceiverMask=0xFFFFFFDF)])


def sun(rot=(50, -30, 0), intensity=1.0, colour="#fff4e0"):
    return obj("Sun", rot=rot, comps=[comp("Light", Type="Directional", Intensity=intensity,
                                           Color=colour)])
