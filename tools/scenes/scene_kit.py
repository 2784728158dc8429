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


def panel_sprite(name, w, h, radius, colour, grad=None, outline=4, outline_colour="#ffffff"):
    d = {"shape": "roundrect", "radius": radius, "color": colour, "outline": outline,
         "outlineColor": outline_colour}
    if grad:
        d["gradient"] = grad
    b = radius + outline + 2
    return {"name": name, "size": [w, h], "border": [b, b, b, b], "draw": [d]}
