#!/usr/bin/python3
"""Writes Tavrin's dotLottie animations (assets/*.lottie).

Each animation is a small hand-built Lottie document (shape layers only, no
images, no expressions) packed as dotLottie: a ZIP holding manifest.json and
animations/<id>.json. Usage: tools/make_lotties.py <assets-folder>
"""
import json
import sys
import zipfile
from pathlib import Path

FPS = 30

INDIGO = "#3F51B5"
INDIGO_DARK = "#283593"
INDIGO_LIGHT = "#7986CB"
INDIGO_100 = "#C5CAE9"
INDIGO_TINT = "#E8EAF6"
AMBER = "#FFC107"
GREEN = "#4CAF50"
ORANGE = "#FF9800"
PURPLE = "#9C27B0"
RED = "#E53935"
TELEGRAM = "#2AABEE"
WHITE = "#FFFFFF"

EASE = {"i": {"x": [0.42], "y": [1]}, "o": {"x": [0.58], "y": [0]}}


def rgba(hex_colour, alpha=1.0):
    h = hex_colour.lstrip("#")
    return [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)] + [alpha]


def static(value):
    return {"a": 0, "k": value}


def animated(frames):
    """frames: list of (time, value); eased in and out between keys."""
    keys = []
    for n, (t, v) in enumerate(frames):
        v = v if isinstance(v, list) else [v]
        key = {"t": t, "s": v}
        if n < len(frames) - 1:
            key.update(EASE)
        keys.append(key)
    return {"a": 1, "k": keys}


def prop(value):
    if isinstance(value, dict):
        return value
    return static(value)


def transform(p=(0, 0), a=(0, 0), s=(100, 100), r=0, o=100):
    return {
        "ty": "tr",
        "p": prop(list(p) if isinstance(p, tuple) else p),
        "a": prop(list(a)),
        "s": prop(list(s) if isinstance(s, tuple) else s),
        "r": prop(r),
        "o": prop(o),
        "sk": static(0),
        "sa": static(0),
    }


def fill(colour, alpha=1.0):
    # Players differ on the colour's own alpha; the fill's opacity is honoured everywhere.
    return {"ty": "fl", "c": static(rgba(colour)), "o": static(round(alpha * 100)), "r": 1}


def stroke(colour, width, opacity=100):
    return {"ty": "st", "c": static(rgba(colour)), "o": prop(opacity), "w": static(width), "lc": 2, "lj": 2}


def ellipse(cx, cy, w, h=None):
    return {"ty": "el", "d": 1, "p": static([cx, cy]), "s": static([w, w if h is None else h])}


def rect(cx, cy, w, h, radius=0):
    return {"ty": "rc", "d": 1, "p": static([cx, cy]), "s": static([w, h]), "r": static(radius)}


def path(vertices, closed=True):
    """vertices: (x, y) or (x, y, (in_dx, in_dy), (out_dx, out_dy)) with handles relative to the vertex."""
    v, i, o = [], [], []
    for vert in vertices:
        v.append([vert[0], vert[1]])
        i.append(list(vert[2]) if len(vert) > 2 else [0, 0])
        o.append(list(vert[3]) if len(vert) > 3 else [0, 0])
    return {"ty": "sh", "ks": static({"i": i, "o": o, "v": v, "c": closed})}


def group(name, items, **tr):
    return {"ty": "gr", "nm": name, "it": items + [transform(**tr)]}


def layer(index, name, shapes, frames, p=(0, 0), a=(0, 0), s=(100, 100), r=0, o=100):
    return {
        "ddd": 0,
        "ind": index,
        "ty": 4,
        "nm": name,
        "sr": 1,
        "ks": {
            "o": prop(o),
            "r": prop(r),
            "p": prop(list(p) + [0] if isinstance(p, tuple) else p),
            "a": prop(list(a) + [0]),
            "s": prop(list(s) + [100] if isinstance(s, tuple) else s),
        },
        "ao": 0,
        "shapes": shapes,
        "ip": 0,
        "op": frames,
        "st": 0,
        "bm": 0,
    }


def animation(name, w, h, frames, layers):
    # Lottie draws the first layer on top; callers list layers back to front.
    ordered = list(reversed(layers))
    for n, lay in enumerate(ordered, start=1):
        lay["ind"] = n
    return {"v": "5.7.4", "fr": FPS, "ip": 0, "op": frames, "w": w, "h": h, "nm": name, "ddd": 0, "assets": [],
            "layers": ordered}


def sparkle(cx, cy, r, colour):
    k = r * 0.18
    return group("sparkle", [
        path([(cx, cy - r), (cx + k, cy - k), (cx + r, cy), (cx + k, cy + k), (cx, cy + r), (cx - k, cy + k),
              (cx - r, cy), (cx - k, cy - k)]),
        fill(colour),
    ])


def twinkle(name, cx, cy, r, colour, frames, start):
    """A sparkle that grows and shrinks once per loop, from frame `start` (at most frames - 30)."""
    keys = [(0, [0, 0]), (start, [0, 0]), (start + 15, [100, 100]), (start + 30, [0, 0]), (frames, [0, 0])]
    keys = [k for n, k in enumerate(keys) if n == 0 or k[0] > keys[n - 1][0]]
    return layer(0, name, [sparkle(0, 0, r, colour)], frames, p=(cx, cy), s=animated(keys))


def book(cx, top, bottom, half, left, right, lines=None):
    h = bottom - top
    lpage = path([
        (cx, top + h * 0.10, (0, 0), (-half * 0.35, -h * 0.16)),
        (cx - half, top + h * 0.02, (half * 0.25, -h * 0.08), (0, 0)),
        (cx - half, bottom - h * 0.10, (0, 0), (half * 0.30, -h * 0.08)),
        (cx, bottom, (-half * 0.30, -h * 0.12), (0, 0)),
    ])
    rpage = path([
        (cx, top + h * 0.10, (0, 0), (half * 0.35, -h * 0.16)),
        (cx + half, top + h * 0.02, (-half * 0.25, -h * 0.08), (0, 0)),
        (cx + half, bottom - h * 0.10, (0, 0), (-half * 0.30, -h * 0.08)),
        (cx, bottom, (half * 0.30, -h * 0.12), (0, 0)),
    ])
    items = [group("left", [lpage, fill(left)]), group("right", [rpage, fill(right)])]
    if lines:
        for n in range(3):
            y = top + h * (0.32 + 0.17 * n)
            for side in (-1, 1):
                items.insert(0, group("line", [
                    path([(cx + side * half * 0.2, y + h * 0.02), (cx + side * half * 0.8, y - h * 0.04)],
                         closed=False),
                    stroke(lines, h * 0.035),
                ]))
    return items


def cap(w, top_colour, band_colour, tassel_colour):
    """A mortarboard centred on (0, 0)."""
    hw, hh = w / 2, w * 0.2
    skull = group("skull", [
        path([(-hw * 0.58, hh * 0.2), (-hw * 0.58, hh * 1.35, (0, 0), (hw * 0.3, hh * 0.55)),
              (hw * 0.58, hh * 1.35, (-hw * 0.3, hh * 0.55), (0, 0)), (hw * 0.58, hh * 0.2)]),
        fill(band_colour),
    ])
    top = group("top", [path([(0, -hh), (hw, 0), (0, hh), (-hw, 0)]), fill(top_colour)])
    cord = group("cord", [path([(0, 0), (hw * 0.8, hh * 0.12), (hw * 0.8, hh * 1.5)], closed=False),
                          stroke(tassel_colour, w * 0.028)])
    knob = group("knob", [ellipse(0, 0, w * 0.07, w * 0.045), fill(tassel_colour)])
    end = group("end", [rect(hw * 0.8, hh * 1.5 + w * 0.05, w * 0.06, w * 0.11, w * 0.015), fill(tassel_colour)])
    return [knob, end, cord, top, skull]


def telegram():
    frames = 60
    w = h = 96
    disc = layer(0, "disc", [group("disc", [ellipse(0, 0, 88), fill(TELEGRAM)])], frames, p=(48, 48),
                 s=animated([(0, [100, 100]), (30, [94, 94]), (60, [100, 100])]))
    halo = layer(0, "halo", [group("halo", [ellipse(0, 0, 88), fill(TELEGRAM, 0.35)])], frames, p=(48, 48),
                 s=animated([(0, [100, 100]), (45, [109, 109]), (60, [100, 100])]),
                 o=animated([(0, 0), (20, 100), (60, 0)]))
    plane = layer(0, "plane", [
        group("fold", [path([(-7, 8), (-6, 18), (0, 11)]), fill("#C8DAEA")]),
        group("wing", [path([(-25, -1), (22, -19), (14, 21), (1, 12), (-6, 18), (-7, 8), (-25, 2)]), fill(WHITE)]),
        group("crease", [path([(-7, 8), (14, -9)], closed=False), stroke("#C8DAEA", 2.4)]),
    ], frames, p=animated([(0, [48, 49, 0]), (30, [50, 45, 0]), (60, [48, 49, 0])]),
        r=animated([(0, 0), (30, -6), (60, 0)]))
    return animation("telegram", w, h, frames, [halo, disc, plane])


def welcome():
    frames = 90
    w, h = 400, 375
    backdrop = layer(0, "backdrop", [group("blob", [ellipse(0, 0, 300), fill(INDIGO_TINT)])], frames, p=(200, 190),
                     s=animated([(0, [100, 100]), (45, [104, 104]), (90, [100, 100])]))
    shadow = layer(0, "shadow", [group("shadow", [ellipse(0, 0, 210, 22), fill(INDIGO_DARK, 0.12)])], frames,
                   p=(200, 322), s=animated([(0, [100, 100]), (45, [88, 100]), (90, [100, 100])]))
    books = layer(0, "book", [group("book", book(200, 210, 310, 118, INDIGO, INDIGO_DARK, "#FFFFFF"))], frames)
    mortar = layer(0, "cap", [group("cap", cap(220, INDIGO_DARK, INDIGO, AMBER))], frames,
                   p=animated([(0, [200, 140, 0]), (45, [200, 118, 0]), (90, [200, 140, 0])]),
                   r=animated([(0, -4), (45, 4), (90, -4)]))
    stars = [
        twinkle("s1", 78, 96, 16, AMBER, frames, 0),
        twinkle("s2", 326, 78, 12, INDIGO_LIGHT, frames, 22),
        twinkle("s3", 340, 232, 18, AMBER, frames, 44),
        twinkle("s4", 62, 246, 11, INDIGO_LIGHT, frames, 58),
    ]
    return animation("welcome", w, h, frames, [backdrop, shadow, books, mortar] + stars)


def access():
    frames = 90
    w, h = 400, 300
    backdrop = layer(0, "backdrop", [group("blob", [ellipse(0, 0, 250, 230), fill(INDIGO_TINT)])], frames,
                     p=(200, 150))
    panel = layer(0, "panel", [
        group("bar", [rect(0, -76, 180, 20, 0), fill(INDIGO)]),
        group("bar-top", [rect(0, -82, 180, 36, 18), fill(INDIGO)]),
        group("card", [rect(0, 0, 180, 200, 18), fill(WHITE)]),
        group("shade", [rect(3, 5, 180, 200, 18), fill(INDIGO_DARK, 0.12)]),
    ], frames, p=(200, 154))
    layers = [backdrop, panel]
    colours = [PURPLE, GREEN, ORANGE]
    for n, colour in enumerate(colours):
        y = 112 + n * 44
        start = 6 + n * 10
        row = layer(0, f"row{n}", [
            group("text2", [rect(18, 8, 60, 8, 4), fill("#E0E0E0")]),
            group("text", [rect(24, -6, 72, 10, 5), fill("#BDBDBD")]),
            group("icon", [rect(-44, 0, 26, 26, 7), fill(colour)]),
            group("tile", [rect(0, 0, 150, 36, 9), fill(colour, 0.12)]),
        ], frames, p=(200, y),
            s=animated([(0, [0, 100]), (start, [0, 100]), (start + 12, [100, 100]), (74, [100, 100]),
                        (84, [0, 100]), (90, [0, 100])]),
            o=animated([(0, 0), (start, 0), (start + 8, 100), (74, 100), (82, 0), (90, 0)]))
        layers.append(row)
    # A key that turns as the rows open.
    key = layer(0, "key", [
        group("teeth", [path([(14, 0), (44, 0), (44, 14), (36, 14), (36, 8), (28, 8), (28, 12), (14, 12)]),
                        fill(AMBER)]),
        group("hole", [ellipse(-4, 0, 12), fill(WHITE)]),
        group("bow", [ellipse(-4, 0, 34), fill(AMBER)]),
    ], frames, p=(318, 88), r=animated([(0, -30), (20, 20), (74, 20), (90, -30)]),
        s=animated([(0, [90, 90]), (20, [110, 110]), (40, [100, 100]), (90, [90, 90])]))
    layers.append(key)
    layers.append(twinkle("s1", 86, 70, 12, AMBER, frames, 10))
    layers.append(twinkle("s2", 84, 232, 14, INDIGO_LIGHT, frames, 50))
    return animation("access", w, h, frames, layers)


def bell():
    return [
        group("knob", [ellipse(0, -66, 14), fill(AMBER)]),
        group("body", [
            path([(0, -62, (-26, 0), (26, 0)), (40, -14, (0, -28), (0, 22)), (48, 34, (-2, -10), (3, 6)),
                  (60, 46, (-8, -4), (0, 0)), (-60, 46, (0, 0), (8, -4)), (-48, 34, (-3, 6), (2, -10)),
                  (-40, -14, (0, 22), (0, -28))]),
            fill(AMBER),
        ]),
        group("rim", [rect(0, 48, 126, 10, 5), fill("#FFA000")]),
    ]


def update():
    frames = 60
    w, h = 400, 300
    backdrop = layer(0, "backdrop", [group("blob", [ellipse(0, 0, 240), fill(INDIGO_TINT)])], frames, p=(200, 150))
    clapper = layer(0, "clapper", [group("c", [ellipse(0, 0, 24, 20), fill("#FFA000")])], frames,
                    p=(200, 210), a=(0, 0),
                    r=animated([(0, 0), (15, -10), (45, 10), (60, 0)]))
    body = layer(0, "bell", [group("bell", bell())], frames, p=(200, 150), a=(0, -66),
                 r=animated([(0, 0), (12, 14), (27, -12), (40, 8), (50, -4), (60, 0)]))
    # The bell is drawn with its anchor at the knob, so place it there.
    body["ks"]["p"] = static([200, 84, 0])
    clapper["ks"]["p"] = static([200, 84, 0])
    clapper["ks"]["a"] = static([0, -66, 0])
    clapper["shapes"] = [group("c", [ellipse(0, 58, 24, 20), fill("#FF8F00")])]
    waves = []
    for side in (-1, 1):
        for n, radius in enumerate((84, 112)):
            arc = path([(side * radius * 0.5, -radius * 0.7, (0, 0), (side * radius * 0.3, radius * 0.3)),
                        (side * radius * 0.5, radius * 0.5, (side * radius * 0.3, -radius * 0.3), (0, 0))],
                       closed=False)
            waves.append(layer(0, f"wave{side}{n}", [group("arc", [arc, stroke(INDIGO_LIGHT, 8)])], frames,
                               p=(200, 150),
                               o=animated([(0, 0), (8 + n * 6, 100), (30 + n * 6, 0), (60, 0)]),
                               s=animated([(0, [90, 90]), (30 + n * 6, [110, 110]), (60, [90, 90])])))
    badge = layer(0, "badge", [
        group("dot", [ellipse(0, 0, 36), fill(RED)]),
        group("ring", [ellipse(0, 0, 46), fill(WHITE)]),
    ], frames, p=(240, 92), s=animated([(0, [0, 0]), (10, [115, 115]), (18, [100, 100]), (50, [100, 100]),
                                          (60, [0, 0])]))
    return animation("update", w, h, frames, [backdrop] + waves + [clapper, body, badge])


def download():
    frames = 60
    w = h = 300
    backdrop = layer(0, "backdrop", [group("blob", [ellipse(0, 0, 220), fill(INDIGO_TINT)])], frames, p=(150, 150))
    tray = layer(0, "tray", [group("tray", [
        path([(-62, -10), (-62, 24, (0, 0), (0, 0)), (62, 24), (62, -10)], closed=False),
        stroke(INDIGO, 16),
    ])], frames, p=(150, 196), s=animated([(0, [100, 100]), (34, [100, 100]), (42, [106, 92]),
                                            (52, [100, 100]), (60, [100, 100])]))
    arrow = layer(0, "arrow", [
        group("head", [path([(-34, 6), (0, 42), (34, 6)], closed=False), stroke(INDIGO, 16)]),
        group("shaft", [path([(0, -50), (0, 38)], closed=False), stroke(INDIGO, 16)]),
    ], frames, p=animated([(0, [150, 96, 0]), (36, [150, 126, 0]), (60, [150, 96, 0])]),
        o=animated([(0, 100), (60, 100)]))
    dots = []
    for n, x in enumerate((110, 150, 190)):
        dots.append(layer(0, f"dot{n}", [group("d", [ellipse(0, 0, 10), fill(INDIGO_LIGHT)])], frames,
                          p=(x, 250), o=animated([(0, 30), (10 + n * 10, 100), (30 + n * 10, 30), (60, 30)])))
    return animation("download", w, h, frames, [backdrop, tray, arrow] + dots)


def write_dotlottie(folder, file_name, anim_id, anim):
    manifest = {
        "version": "1",
        "generator": "tavrin tools/make_lotties.py",
        "author": "Tavrin",
        "animations": [{"id": anim_id, "speed": 1, "loop": True, "autoplay": True, "direction": 1}],
    }
    target = folder / file_name
    with zipfile.ZipFile(target, "w", compression=zipfile.ZIP_DEFLATED) as z:
        # Fixed timestamps keep the archive identical from run to run.
        for name, data in (("manifest.json", manifest), (f"animations/{anim_id}.json", anim)):
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, json.dumps(data, separators=(",", ":")))
    print(f"wrote {target}")


def main():
    if len(sys.argv) != 2:
        print("usage: make_lotties.py <assets-folder>", file=sys.stderr)
        return 2
    folder = Path(sys.argv[1])
    write_dotlottie(folder, "telegram-animation.lottie", "telegram", telegram())
    write_dotlottie(folder, "welcome-animation.lottie", "welcome", welcome())
    write_dotlottie(folder, "access-animation.lottie", "access", access())
    write_dotlottie(folder, "update-animation.lottie", "update", update())
    write_dotlottie(folder, "download-animation.lottie", "download", download())
    return 0


if __name__ == "__main__":
    sys.exit(main())
