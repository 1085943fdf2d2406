# Draws the first salon's pictures as SVG under art/gfx/salon1 (called by
# salon1.py, which also writes the resource definition naming them). The
# salon shares the menu's look: cream, rose and lavender in soft gradients,
# gold trim with a light top edge and a dark bottom edge, plum outlines of
# 2 px, round shapes.
import math
import os

from salon1 import DIRECTIONS, DOOR, DOOR_FRAMES, FEET_X, FEET_Y, FIG_H, FIG_W, SERVED_H, SERVICES, \
    STATION_LOOKS, UPGRADES, WALK_FRAMES, served_pose

PLUM = "#5B3A4A"
ROSE = "#E07B9A"
ROSE_L = "#F7B6C8"
CREAM = "#FFF6EC"
GOLD = "#D4A64A"
GOLD_L = "#F6DB8E"
GOLD_D = "#A8782A"
LAV = "#B9A5E0"
LAV_D = "#9379C9"
MINT = "#9ED8C0"
MINT_D = "#7FC4A8"
SKIN = "#F6D2BD"
SKIN_D = "#E8B49A"
LINE = 2

DEFS = f'''<defs>
 <linearGradient id="gold" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{GOLD_L}"/><stop offset="0.5" stop-color="{GOLD}"/><stop offset="1" stop-color="{GOLD_D}"/></linearGradient>
 <linearGradient id="rose" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{ROSE_L}"/><stop offset="1" stop-color="{ROSE}"/></linearGradient>
 <linearGradient id="lav" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#D5C8F0"/><stop offset="1" stop-color="{LAV_D}"/></linearGradient>
 <linearGradient id="mint" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#C4EBDA"/><stop offset="1" stop-color="{MINT_D}"/></linearGradient>
 <linearGradient id="cream" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFDF8"/><stop offset="1" stop-color="#F1DDCB"/></linearGradient>
 <linearGradient id="wood" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#D9B08C"/><stop offset="1" stop-color="#A97A5B"/></linearGradient>
 <linearGradient id="glass" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#FFFFFF" stop-opacity="0.7"/><stop offset="0.4" stop-color="#DDF1F6" stop-opacity="0.35"/><stop offset="1" stop-color="#BFE3F2" stop-opacity="0.5"/></linearGradient>
 <radialGradient id="glow" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#FFF3C4" stop-opacity="0.95"/><stop offset="1" stop-color="#FFE3A0" stop-opacity="0"/></radialGradient>
 <filter id="soft" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="2"/></filter>
</defs>'''


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f"{DEFS}\n{body}\n</svg>\n")


class Out:
    def __init__(self, root):
        self.root = root
        self.pictures = []

    def put(self, name, w, h, body):
        path = os.path.join(self.root, "gfx", "salon1", name + ".svg")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(svg(w, h, body))
        self.pictures.append((f"img_s1_{name}", f"data\\gfx\\salon1\\{name}.png"))


def shadow(cx, cy, rx, ry=None, op=0.22):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry or rx * 0.28:.1f}" fill="{PLUM}" opacity="{op}"/>'


def heart_path(cx, cy, s):
    return (f"M{cx},{cy + s * 0.9} C{cx - s * 1.4},{cy - s * 0.1} {cx - s * 0.7},{cy - s * 1.1} {cx},{cy - s * 0.35} "
            f"C{cx + s * 0.7},{cy - s * 1.1} {cx + s * 1.4},{cy - s * 0.1} {cx},{cy + s * 0.9} Z")


def sparkle(cx, cy, r, color="#FFF3C4", op=1.0):
    return (f'<path d="M{cx},{cy - r} Q{cx + r * 0.18},{cy - r * 0.18} {cx + r},{cy} Q{cx + r * 0.18},{cy + r * 0.18} '
            f'{cx},{cy + r} Q{cx - r * 0.18},{cy + r * 0.18} {cx - r},{cy} Q{cx - r * 0.18},{cy - r * 0.18} {cx},{cy - r} Z" '
            f'fill="{color}" stroke="{GOLD}" stroke-width="1" opacity="{op}"/>')


# ---------------------------------------------------------------- people

# Who looks how: dress/suit colours, hair, extras.
LOOKS = {
    "lady": dict(top="url(#rose)", skirt="url(#rose)", trim=GOLD, hair="#7A4A3A", style="bun", legs=SKIN,
                 shoes=PLUM, suit=False),
    "gent": dict(top="#6E7FB0", skirt="#55638F", trim=MINT_D, hair="#3E2E2A", style="short", legs="#55638F",
                 shoes="#3E2E2A", suit=True),
    "girl": dict(top="url(#lav)", skirt="url(#mint)", trim=GOLD, hair="#E6B45C", style="ponytail", legs=SKIN,
                 shoes=ROSE, suit=False),
    "main": dict(top=CREAM, skirt="url(#rose)", trim=GOLD, hair="#4A2F2A", style="bob", legs=SKIN,
                 shoes=PLUM, suit=False, apron=True),
    "shoes": dict(top="#F3E3F7", skirt="url(#lav)", trim=GOLD, hair="#B5573A", style="bun", legs=SKIN,
                  shoes=PLUM, suit=False, apron=True),
}


def face(cx, cy, mood, direction):
    if direction == "up":
        return ""
    dx = {"left": -4, "right": 4}.get(direction, 0)
    eyes = (f'<circle cx="{cx - 4 + dx}" cy="{cy - 1}" r="1.6" fill="{PLUM}"/>'
            f'<circle cx="{cx + 4 + dx}" cy="{cy - 1}" r="1.6" fill="{PLUM}"/>') if direction == "down" else \
        f'<circle cx="{cx + dx}" cy="{cy - 1}" r="1.6" fill="{PLUM}"/>'
    mx = cx + dx
    if mood == "happy":
        mouth = f'<path d="M{mx - 4},{cy + 4} Q{mx},{cy + 8} {mx + 4},{cy + 4}" fill="none" stroke="{PLUM}" stroke-width="1.6" stroke-linecap="round"/>'
        cheeks = (f'<circle cx="{cx - 7 + dx}" cy="{cy + 3}" r="2.4" fill="{ROSE}" opacity="0.45"/>'
                  f'<circle cx="{cx + 7 + dx}" cy="{cy + 3}" r="2.4" fill="{ROSE}" opacity="0.45"/>')
    elif mood == "sad":
        mouth = f'<path d="M{mx - 4},{cy + 7} Q{mx},{cy + 3} {mx + 4},{cy + 7}" fill="none" stroke="{PLUM}" stroke-width="1.6" stroke-linecap="round"/>'
        cheeks = (f'<path d="M{cx - 7 + dx},{cy - 6} L{cx - 2 + dx},{cy - 4}" stroke="{PLUM}" stroke-width="1.4" stroke-linecap="round"/>'
                  f'<path d="M{cx + 7 + dx},{cy - 6} L{cx + 2 + dx},{cy - 4}" stroke="{PLUM}" stroke-width="1.4" stroke-linecap="round"/>')
    else:
        mouth = f'<path d="M{mx - 3},{cy + 5} L{mx + 3},{cy + 5}" stroke="{PLUM}" stroke-width="1.6" stroke-linecap="round"/>'
        cheeks = ""
    return eyes + mouth + cheeks


def hair(cx, cy, look, direction, back):
    """back: the part drawn behind the head (bun, ponytail)."""
    c = look["hair"]
    st = look["style"]
    if back:
        if st == "ponytail":
            side = {"left": 12, "right": -12}.get(direction, 10)
            return f'<path d="M{cx + side * 0.6},{cy - 6} q{side},{6} {side * 0.5},{22}" fill="none" stroke="{c}" stroke-width="7" stroke-linecap="round"/>'
        if st == "bun" and direction == "up":
            return ""
        return ""
    out = ""
    if direction == "up":
        out += f'<circle cx="{cx}" cy="{cy}" r="12" fill="{c}" stroke="{PLUM}" stroke-width="{LINE}"/>'
    else:
        if st == "short":
            out += f'<path d="M{cx - 12},{cy - 1} Q{cx - 12},{cy - 14} {cx},{cy - 13} Q{cx + 12},{cy - 14} {cx + 12},{cy - 1} Q{cx + 6},{cy - 8} {cx - 12},{cy - 1} Z" fill="{c}" stroke="{PLUM}" stroke-width="1.5"/>'
        elif st == "bob":
            out += f'<path d="M{cx - 13},{cy + 7} Q{cx - 15},{cy - 14} {cx},{cy - 13} Q{cx + 15},{cy - 14} {cx + 13},{cy + 7} L{cx + 9},{cy + 7} Q{cx + 9},{cy - 5} {cx},{cy - 6} Q{cx - 9},{cy - 5} {cx - 9},{cy + 7} Z" fill="{c}" stroke="{PLUM}" stroke-width="1.5"/>'
            out += f'<path d="M{cx + 6},{cy - 13} l6,-4 l1,6 z" fill="{ROSE}" stroke="{PLUM}" stroke-width="1"/>'
        else:
            out += f'<path d="M{cx - 12},{cy} Q{cx - 13},{cy - 14} {cx},{cy - 13} Q{cx + 13},{cy - 14} {cx + 12},{cy} Q{cx + 4},{cy - 9} {cx - 12},{cy} Z" fill="{c}" stroke="{PLUM}" stroke-width="1.5"/>'
    if st == "bun":
        out += f'<circle cx="{cx}" cy="{cy - 14}" r="6" fill="{c}" stroke="{PLUM}" stroke-width="1.5"/>'
    return out


def person(kind, pose="stand", direction="down", frame=0, mood="calm", served=None, vip=False, feet_y=FEET_Y):
    """One figure in a FIG_W-wide frame, feet at (FEET_X, feet_y)."""
    lk = LOOKS[kind]
    cx = FEET_X
    fy = feet_y
    sit = pose == "sit"
    swing = math.sin(frame / WALK_FRAMES * 2 * math.pi) * 5 if pose == "walk" else 0
    bob = abs(swing) * 0.3
    out = shadow(cx, fy, 17)
    top = fy - 100 + bob + (14 if sit else 0)
    head_y = top + 10
    body_y = top + 24
    waist = body_y + 24
    hem = fy - 22 + (0 if not sit else -4)
    # legs
    if sit:
        out += (f'<rect x="{cx - 10}" y="{hem - 2}" width="20" height="8" rx="4" fill="{lk["legs"]}" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<rect x="{cx - 10}" y="{hem + 4}" width="7" height="16" rx="3" fill="{lk["legs"]}" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<rect x="{cx + 3}" y="{hem + 4}" width="7" height="16" rx="3" fill="{lk["legs"]}" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<ellipse cx="{cx - 6}" cy="{hem + 21}" rx="6" ry="3.5" fill="{lk["shoes"]}"/>'
                f'<ellipse cx="{cx + 6}" cy="{hem + 21}" rx="6" ry="3.5" fill="{lk["shoes"]}"/>')
    else:
        for side, s in ((-1, swing), (1, -swing)):
            lx = cx + side * 5 + (s if direction in ("left", "right") else 0) - 3
            ly = hem - 2 + (abs(s) * 0.4 if direction in ("up", "down") and s * side > 0 else 0)
            out += (f'<rect x="{lx}" y="{ly}" width="7" height="{fy - 3 - ly}" rx="3" fill="{lk["legs"]}" stroke="{PLUM}" stroke-width="1.5"/>'
                    f'<ellipse cx="{lx + 3.5}" cy="{fy - 3}" rx="5.5" ry="3.5" fill="{lk["shoes"]}"/>')
    if served == "shoes":
        out += (f'<ellipse cx="{cx - 6}" cy="{fy - (5 if not sit else -1)}" rx="7" ry="4" fill="{GOLD_L}" stroke="{GOLD_D}" stroke-width="1.2"/>'
                f'<ellipse cx="{cx + 6}" cy="{fy - (5 if not sit else -1)}" rx="7" ry="4" fill="{GOLD_L}" stroke="{GOLD_D}" stroke-width="1.2"/>')
    out += hair(cx, head_y, lk, direction, True)
    # skirt or trousers and the body
    skirt = "url(#lav)" if served == "dress" and kind != "gent" else lk["skirt"]
    topc = "url(#lav)" if served == "dress" else lk["top"]
    if lk["suit"]:
        out += f'<path d="M{cx - 12},{waist} L{cx + 12},{waist} L{cx + 12},{hem} L{cx - 12},{hem} Z" fill="{skirt}" stroke="{PLUM}" stroke-width="{LINE}" stroke-linejoin="round"/>'
    else:
        flare = 20 if not sit else 18
        out += (f'<path d="M{cx - 11},{waist} L{cx + 11},{waist} Q{cx + flare},{hem - 6} {cx + flare + 1},{hem} '
                f'Q{cx},{hem + 5} {cx - flare - 1},{hem} Q{cx - flare},{hem - 6} {cx - 11},{waist} Z" fill="{skirt}" '
                f'stroke="{PLUM}" stroke-width="{LINE}" stroke-linejoin="round"/>')
        out += f'<path d="M{cx - flare + 2},{hem - 1} Q{cx},{hem + 3} {cx + flare - 2},{hem - 1}" fill="none" stroke="{lk["trim"]}" stroke-width="2"/>'
    out += (f'<path d="M{cx - 12},{body_y + 4} Q{cx - 12},{body_y - 2} {cx - 6},{body_y - 2} L{cx + 6},{body_y - 2} '
            f'Q{cx + 12},{body_y - 2} {cx + 12},{body_y + 4} L{cx + 11},{waist + 2} L{cx - 11},{waist + 2} Z" '
            f'fill="{topc}" stroke="{PLUM}" stroke-width="{LINE}" stroke-linejoin="round"/>')
    if lk.get("apron"):
        out += (f'<path d="M{cx - 8},{body_y + 6} L{cx + 8},{body_y + 6} L{cx + 10},{hem - 4} Q{cx},{hem} {cx - 10},{hem - 4} Z" '
                f'fill="#FFFFFF" opacity="0.92" stroke="{GOLD}" stroke-width="1.5"/>'
                f'<path d="{heart_path(cx, body_y + 20, 4)}" fill="{ROSE}"/>')
    if lk["suit"]:
        out += (f'<path d="M{cx - 5},{body_y - 2} L{cx},{body_y + 10} L{cx + 5},{body_y - 2}" fill="#FFFFFF" stroke="{PLUM}" stroke-width="1"/>'
                f'<path d="M{cx},{body_y + 2} l-2.5,3 l2.5,12 l2.5,-12 z" fill="{lk["trim"]}"/>')
    else:
        out += f'<path d="M{cx - 11},{waist} L{cx + 11},{waist}" stroke="{lk["trim"]}" stroke-width="2.5"/>'
    # arms
    arm = swing * 0.8 if direction in ("left", "right") else 0
    for side in ((-1, 1) if direction in ("down", "up") else ((-1,) if direction == "right" else (1,))):
        ax = cx + side * 13
        out += (f'<path d="M{ax},{body_y + 2} Q{ax + side * 3 + arm},{body_y + 14} {ax + side * 1 + arm * 1.4},{body_y + 26}" '
                f'fill="none" stroke="{PLUM}" stroke-width="7" stroke-linecap="round"/>'
                f'<path d="M{ax},{body_y + 2} Q{ax + side * 3 + arm},{body_y + 14} {ax + side * 1 + arm * 1.4},{body_y + 26}" '
                f'fill="none" stroke="{topc if not lk["suit"] else lk["top"]}" stroke-width="4.5" stroke-linecap="round"/>'
                f'<circle cx="{ax + side * 1 + arm * 1.4}" cy="{body_y + 28}" r="3.2" fill="{SKIN}" stroke="{PLUM}" stroke-width="1.2"/>')
    # head
    out += (f'<rect x="{cx - 3}" y="{head_y + 9}" width="6" height="6" fill="{SKIN_D}"/>'
            f'<circle cx="{cx}" cy="{head_y}" r="12" fill="{SKIN}" stroke="{PLUM}" stroke-width="{LINE}"/>')
    out += hair(cx, head_y, lk, direction, False)
    out += face(cx, head_y + 1, mood, direction)
    if served == "hat":
        out += (f'<ellipse cx="{cx}" cy="{head_y - 8}" rx="20" ry="5" fill="url(#lav)" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<path d="M{cx - 10},{head_y - 9} Q{cx - 10},{head_y - 24} {cx},{head_y - 24} Q{cx + 10},{head_y - 24} {cx + 10},{head_y - 9} Z" fill="url(#lav)" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<path d="M{cx - 10},{head_y - 12} L{cx + 10},{head_y - 12}" stroke="{GOLD}" stroke-width="3"/>'
                f'<circle cx="{cx + 8}" cy="{head_y - 14}" r="3.5" fill="{ROSE}"/>')
    if served == "perfume":
        for i, (dx, dy, r) in enumerate(((14, -4, 6), (20, -14, 4.5), (10, -18, 3.5))):
            out += f'<circle cx="{cx + dx}" cy="{head_y + dy}" r="{r}" fill="{LAV}" opacity="0.55"/>'
        out += sparkle(cx + 22, head_y - 22, 5)
    if served == "dress":
        out += sparkle(cx - 18, body_y + 4, 5) + sparkle(cx + 19, body_y + 20, 4)
    if vip:
        out += f'<path d="M{cx - 7},{head_y - 16} l3,-7 l4,5 l4,-5 l3,7 z" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="1"/>'
    return out


def sheet(frames):
    return "".join(f'<g transform="translate({i * FIG_W},0)">{f}</g>' for i, f in enumerate(frames))


def draw_people(o):
    for kind in ("lady", "gent", "girl"):
        for d in DIRECTIONS:
            o.put(f"{kind}_walk_{d}", FIG_W * WALK_FRAMES, FIG_H,
                  sheet([person(kind, "walk", d, f) for f in range(WALK_FRAMES)]))
        for posture in ("sit", "stand", "drag"):
            for mood in ("sad", "calm", "happy"):
                pose = "sit" if posture == "sit" else "stand"
                body = person(kind, pose, "down", 0, mood)
                if posture == "drag":  # lifted: a lighter shadow far below
                    body = f'<g transform="translate(0,-6)">{body}</g>'
                o.put(f"{kind}_{posture}_{mood}", FIG_W, FIG_H, body)
        for s in SERVICES:
            pose = served_pose(s[0])
            h, fy = SERVED_H[pose]
            o.put(f"{kind}_served_{s[0]}", FIG_W * 2, h,
                  sheet([person(kind, pose, "down", 0, "calm", served=s[0], feet_y=fy),
                         person(kind, pose, "down", 0, "happy", served=s[0], feet_y=fy)]))
    for kind in ("main", "shoes"):
        for d in DIRECTIONS:
            o.put(f"{kind}_walk_{d}", FIG_W * WALK_FRAMES, FIG_H,
                  sheet([person(kind, "walk", d, f, "happy") for f in range(WALK_FRAMES)]))
        o.put(f"{kind}_stand", FIG_W * 2, FIG_H,
              sheet([person(kind, "stand", "down", 0, "happy"), person(kind, "stand", "down", 0, "calm")]))
        works = [s[4] for s in SERVICES] + ["work_cash", "greet"] if kind == "main" else ["work_shoes", "greet"]
        for wk in works:
            frames = []
            for f in range(2):
                body = person(kind, "stand", "left" if wk != "greet" else "down", 0, "happy")
                tool = work_tool(wk, f)
                frames.append(body + f'<g transform="translate({FEET_X - 32},{FEET_Y - 118})">{tool}</g>')
            o.put(f"{kind}_{wk}", FIG_W * 2, FIG_H, sheet(frames))


def work_tool(wk, f):
    """What the worker holds while working: a hanger, a shoe, a hat box,
    a perfume bottle, a bag; waving for the greeting."""
    y = 66 - f * 4
    if wk == "work_fitting":
        return (f'<path d="M12,{y} l8,-7 l8,7 z" fill="none" stroke="{GOLD_D}" stroke-width="2"/>'
                f'<path d="M13,{y} L10,{y + 18} L30,{y + 18} L27,{y} Z" fill="url(#lav)" stroke="{PLUM}" stroke-width="1.5"/>')
    if wk == "work_shoes":
        return f'<path d="M6,{y + 34} q6,-8 14,-4 l6,4 l0,4 l-20,0 z" fill="{ROSE}" stroke="{PLUM}" stroke-width="1.5"/>'
    if wk == "work_hats":
        return (f'<ellipse cx="18" cy="{y + 6}" rx="12" ry="4" fill="url(#lav)" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<path d="M11,{y + 5} Q11,{y - 6} 18,{y - 6} Q25,{y - 6} 25,{y + 5} Z" fill="url(#lav)" stroke="{PLUM}" stroke-width="1.5"/>')
    if wk == "work_perfume":
        return (f'<rect x="12" y="{y}" width="10" height="13" rx="3" fill="url(#glass)" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<rect x="14" y="{y - 5}" width="6" height="5" fill="{GOLD}"/>' + (sparkle(8, y - 6, 4) if f else ""))
    if wk == "work_cash":
        return (f'<rect x="8" y="{y + 2}" width="18" height="14" rx="2" fill="{ROSE_L}" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<path d="M12,{y + 2} q5,-8 10,0" fill="none" stroke="{GOLD_D}" stroke-width="1.5"/>')
    if wk == "greet":
        return sparkle(46, 20 + f * 4, 6) + f'<path d="{heart_path(14, 22 - f * 4, 5)}" fill="{ROSE}" stroke="{PLUM}" stroke-width="1"/>'
    return ""


# ---------------------------------------------------------------- stations

def gold_rect(x, y, w, h, r=6):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="1.5"/>'
            f'<rect x="{x + 2}" y="{y + 1.5}" width="{w - 4}" height="{max(1, h * 0.3):.1f}" rx="{r / 2}" fill="#FFF" opacity="0.35"/>')


def ornaments(w, level):
    """Drawn by each station at its top; the upgrades are laid round the
    whole piece by upgraded() instead."""
    return ""


def upgraded(w, h, level, body):
    """An upgraded station stands on a carpet and wears roses (look 2), and
    a gold crest with sparkles (look 3)."""
    if level < 2:
        return body
    under = (f'<ellipse cx="{w / 2}" cy="{h - 8}" rx="{w / 2 - 2}" ry="10" fill="{ROSE_L if level == 2 else LAV}" '
             f'stroke="url(#gold)" stroke-width="3"/>'
             f'<ellipse cx="{w / 2}" cy="{h - 8}" rx="{w / 2 - 10}" ry="5" fill="none" stroke="{CREAM}" '
             f'stroke-width="1.5" stroke-dasharray="5 4"/>')
    over = ""
    for x in (14, w - 14):
        over += (f'<circle cx="{x}" cy="14" r="7" fill="{ROSE}" stroke="{PLUM}" stroke-width="1.2"/>'
                 f'<circle cx="{x}" cy="14" r="3.5" fill="{ROSE_L}"/>'
                 f'<ellipse cx="{x - 7}" cy="20" rx="5" ry="3" fill="{MINT_D}" transform="rotate(-30 {x - 7} 20)"/>'
                 f'<ellipse cx="{x + 7}" cy="20" rx="5" ry="3" fill="{MINT_D}" transform="rotate(30 {x + 7} 20)"/>')
    if level >= 3:
        over += (f'<path d="M{w / 2 - 20},18 l6,-14 l8,9 l6,-12 l6,12 l8,-9 l6,14 z" fill="url(#gold)" '
                 f'stroke="{GOLD_D}" stroke-width="1.5" stroke-linejoin="round"/>'
                 f'<circle cx="{w / 2}" cy="13" r="4" fill="{ROSE}" stroke="{PLUM}" stroke-width="1"/>'
                 + sparkle(w - 10, h * 0.45, 6) + sparkle(10, h * 0.6, 5))
    return under + body + over


def st_wait(level):
    w, h = 90, 110
    return (shadow(45, 100, 40, 9) +
            f'<rect x="10" y="8" width="70" height="62" rx="26" fill="url(#rose)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            f'<path d="M26,22 q19,-8 38,0" fill="none" stroke="#FFF" stroke-width="3" opacity="0.5" stroke-linecap="round"/>'
            f'<circle cx="30" cy="34" r="2.5" fill="{GOLD}"/><circle cx="45" cy="30" r="2.5" fill="{GOLD}"/><circle cx="60" cy="34" r="2.5" fill="{GOLD}"/>'
            f'<rect x="4" y="46" width="18" height="40" rx="9" fill="url(#rose)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            f'<rect x="68" y="46" width="18" height="40" rx="9" fill="url(#rose)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            f'<rect x="16" y="62" width="58" height="22" rx="8" fill="{ROSE_L}" stroke="{PLUM}" stroke-width="{LINE}"/>'
            f'<rect x="12" y="82" width="66" height="8" rx="3" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="1.2"/>'
            f'<rect x="14" y="90" width="6" height="12" rx="2" fill="url(#gold)"/><rect x="70" y="90" width="6" height="12" rx="2" fill="url(#gold)"/>'
            + ornaments(w, level))


def st_fitting(level, busy):
    w, h = 170, 230
    curtain_open = 0.35 if busy else 0.75
    cl = 22 + 126 * curtain_open / 2
    out = shadow(85, 218, 80, 12)
    out += (f'<path d="M14,226 L14,46 Q14,10 85,10 Q156,10 156,46 L156,226 Z" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="2"/>'
            f'<path d="M24,226 L24,50 Q24,22 85,22 Q146,22 146,50 L146,226 Z" fill="#FBE9EC" stroke="{PLUM}" stroke-width="{LINE}"/>'
            f'<ellipse cx="85" cy="120" rx="30" ry="52" fill="url(#glass)" stroke="{GOLD}" stroke-width="3"/>')
    # the curtain, gathered left and right
    for side in (-1, 1):
        x0 = 24 if side < 0 else 146
        x1 = 24 + (cl - 24) if side < 0 else 146 - (cl - 24)
        folds = "".join(f'<path d="M{x0 + (x1 - x0) * t / 4:.1f},40 L{x0 + (x1 - x0) * t / 4:.1f},224" stroke="{LAV_D}" stroke-width="1.5" opacity="0.6"/>' for t in range(1, 4))
        out += (f'<path d="M{x0},30 Q{(x0 + x1) / 2},26 {x1},40 Q{x1 + side * -4},130 {x1},224 L{x0},224 Z" fill="url(#lav)" stroke="{PLUM}" stroke-width="{LINE}"/>' + folds)
        out += f'<circle cx="{x1}" cy="120" r="4" fill="url(#gold)" stroke="{GOLD_D}"/>'
    out += f'<rect x="18" y="20" width="134" height="10" rx="5" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="1.2"/>'
    out += f'<rect x="8" y="214" width="154" height="14" rx="6" fill="url(#cream)" stroke="{PLUM}" stroke-width="{LINE}"/>'
    if busy:
        out += f'<ellipse cx="85" cy="120" rx="44" ry="70" fill="url(#glow)" opacity="0.6"/>'
    return out + ornaments(w, level)


def st_hats(level, busy):
    w, h = 170, 190
    out = shadow(85, 182, 78, 10)
    out += (f'<rect x="26" y="86" width="118" height="64" rx="10" fill="url(#cream)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            + gold_rect(20, 80, 130, 12) +
            f'<circle cx="85" cy="46" r="38" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="2"/>'
            f'<circle cx="85" cy="46" r="30" fill="url(#glass)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            f'<rect x="34" y="148" width="8" height="26" fill="url(#gold)"/><rect x="128" y="148" width="8" height="26" fill="url(#gold)"/>')
    # hats on the table and on a stand
    out += (f'<ellipse cx="46" cy="78" rx="16" ry="5" fill="url(#rose)" stroke="{PLUM}" stroke-width="1.5"/>'
            f'<path d="M37,78 Q37,62 46,62 Q55,62 55,78 Z" fill="url(#rose)" stroke="{PLUM}" stroke-width="1.5"/>'
            f'<path d="M37,73 L55,73" stroke="{GOLD}" stroke-width="2.5"/>'
            f'<ellipse cx="126" cy="78" rx="14" ry="4.5" fill="url(#mint)" stroke="{PLUM}" stroke-width="1.5"/>'
            f'<path d="M118,78 Q118,64 126,64 Q134,64 134,78 Z" fill="url(#mint)" stroke="{PLUM}" stroke-width="1.5"/>')
    # the stool the client sits on
    out += (f'<ellipse cx="92" cy="168" rx="24" ry="9" fill="url(#rose)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            f'<rect x="86" y="170" width="12" height="14" fill="url(#gold)"/>')
    if busy:
        out += f'<circle cx="85" cy="46" r="44" fill="url(#glow)" opacity="0.7"/>'
    return out + ornaments(w, level)


def st_perfume(level, busy):
    w, h = 170, 190
    out = shadow(85, 184, 80, 10)
    out += (f'<rect x="16" y="18" width="138" height="70" rx="8" fill="#FBE9EC" stroke="{PLUM}" stroke-width="{LINE}"/>'
            + gold_rect(12, 14, 146, 8) + gold_rect(16, 52, 138, 6))
    colors = [ROSE_L, LAV, MINT, GOLD_L, ROSE, LAV]
    for i, c in enumerate(colors):
        x = 26 + i * 22
        y = 30 if i % 2 else 34
        out += (f'<rect x="{x}" y="{y}" width="12" height="{52 - y}" rx="4" fill="{c}" stroke="{PLUM}" stroke-width="1.2"/>'
                f'<rect x="{x + 3}" y="{y - 5}" width="6" height="5" fill="{GOLD}"/>')
        out += f'<rect x="{x + 2}" y="66" width="12" height="18" rx="5" fill="{colors[-1 - i]}" stroke="{PLUM}" stroke-width="1.2"/>'
    out += (f'<path d="M10,100 L160,100 L156,172 L14,172 Z" fill="url(#glass)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            + gold_rect(6, 94, 158, 12) + gold_rect(10, 168, 150, 10) +
            f'<path d="{heart_path(85, 136, 12)}" fill="{ROSE}" opacity="0.8" stroke="{PLUM}" stroke-width="1.5"/>')
    if busy:
        for i, (x, y) in enumerate(((50, 40), (100, 28), (130, 60))):
            out += f'<circle cx="{x}" cy="{y}" r="{12 - i * 2}" fill="{LAV}" opacity="0.45"/>'
        out += f'<ellipse cx="85" cy="60" rx="70" ry="40" fill="url(#glow)" opacity="0.5"/>'
    return out + ornaments(w, level)


def st_shoes(level, busy):
    w, h = 190, 140
    out = shadow(95, 128, 90, 10)
    # the rack behind
    out += (f'<rect x="110" y="6" width="74" height="96" rx="6" fill="url(#wood)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            + gold_rect(106, 2, 82, 8))
    for row in range(3):
        y = 30 + row * 28
        out += f'<rect x="114" y="{y}" width="66" height="4" fill="{GOLD_D}"/>'
        for k, c in enumerate((ROSE, LAV_D, MINT_D)):
            out += f'<path d="M{118 + k * 21},{y} q3,-10 10,-6 l5,4 l0,2 z" fill="{c}" stroke="{PLUM}" stroke-width="1"/>'
    # the pouf bench
    out += (f'<rect x="14" y="74" width="110" height="46" rx="18" fill="url(#mint)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            f'<path d="M28,86 Q69,78 110,86" fill="none" stroke="#FFF" stroke-width="3" opacity="0.5" stroke-linecap="round"/>'
            f'<circle cx="44" cy="98" r="2.5" fill="{GOLD}"/><circle cx="69" cy="96" r="2.5" fill="{GOLD}"/><circle cx="94" cy="98" r="2.5" fill="{GOLD}"/>'
            + gold_rect(18, 116, 102, 7) +
            f'<rect x="24" y="122" width="6" height="10" fill="url(#gold)"/><rect x="108" y="122" width="6" height="10" fill="url(#gold)"/>')
    # a foot mirror
    out += (f'<rect x="134" y="106" width="40" height="26" rx="6" fill="url(#gold)" stroke="{GOLD_D}"/>'
            f'<rect x="138" y="110" width="32" height="18" rx="4" fill="url(#glass)" stroke="{PLUM}" stroke-width="1.5"/>')
    if busy:
        out += f'<ellipse cx="150" cy="60" rx="50" ry="50" fill="url(#glow)" opacity="0.55"/>'
    return out + ornaments(w, level)


def st_cash(level, busy):
    w, h = 150, 130
    out = shadow(75, 124, 74, 10)
    out += (f'<path d="M6,40 L144,40 L144,118 L6,118 Z" fill="url(#rose)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            f'<path d="M18,54 L132,54 L132,106 L18,106 Z" fill="none" stroke="{GOLD}" stroke-width="2.5"/>'
            f'<path d="{heart_path(75, 80, 11)}" fill="{CREAM}" stroke="{GOLD_D}" stroke-width="1.5"/>'
            + gold_rect(0, 32, 150, 12) + gold_rect(2, 116, 146, 8))
    # the till and a vase
    out += (f'<path d="M22,32 L28,10 L64,10 L70,32 Z" fill="url(#cream)" stroke="{PLUM}" stroke-width="{LINE}"/>'
            f'<rect x="32" y="14" width="28" height="8" rx="2" fill="{MINT}" stroke="{PLUM}" stroke-width="1"/>'
            f'<path d="M104,32 Q98,22 104,14 L112,14 Q118,22 112,32 Z" fill="url(#lav)" stroke="{PLUM}" stroke-width="1.5"/>'
            f'<circle cx="104" cy="8" r="5" fill="{ROSE}"/><circle cx="113" cy="6" r="5" fill="{ROSE_L}"/><circle cx="109" cy="0" r="4" fill="{ROSE}"/>')
    if busy:
        out += sparkle(46, 6, 8) + f'<ellipse cx="46" cy="20" rx="36" ry="24" fill="url(#glow)" opacity="0.6"/>'
    return out + ornaments(w, level)


STATION_DRAW = {"fitting": st_fitting, "hats": st_hats, "perfume": st_perfume, "shoes": st_shoes, "cash": st_cash}


def highlighted(w, h, body):
    """The hover look: a warm glow round the piece and a brighter face."""
    return (f'<g filter="url(#soft)" opacity="0.9"><g transform="translate(0,0)">'
            f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="18" fill="#FFF3C4" opacity="0.55"/></g></g>'
            f'{body}<rect x="1.5" y="1.5" width="{w - 3}" height="{h - 3}" rx="16" fill="none" stroke="#FFF3C4" '
            f'stroke-width="3"/><rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="14" fill="none" stroke="{ROSE}" '
            f'stroke-width="1.5" stroke-dasharray="6 4"/>')


def draw_stations(o):
    w, h = STATION_LOOKS["wait"][:2]
    body = st_wait(1)
    o.put("wait1", w, h, body)
    o.put("wait1_hi", w, h, highlighted(w, h, body))
    o.put("wait1_busy", w, h, body)
    for name, fn in STATION_DRAW.items():
        w, h = STATION_LOOKS[name][:2]
        for level in range(1, UPGRADES + 1):
            body = upgraded(w, h, level, fn(level, False))
            o.put(f"{name}{level}", w, h, body)
            o.put(f"{name}{level}_hi", w, h, highlighted(w, h, body))
            o.put(f"{name}{level}_busy", w, h, upgraded(w, h, level, fn(level, True)))


# ---------------------------------------------------------------- the hall

def draw_hall(o):
    dl, dt, dw, dh = DOOR
    body = f'''<defs>
 <linearGradient id="wall" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F6D3D3"/><stop offset="1" stop-color="#F9E2D6"/></linearGradient>
 <pattern id="stripes" width="48" height="48" patternUnits="userSpaceOnUse"><rect width="24" height="48" fill="#FFFFFF" opacity="0.22"/>
  <path d="M36,10 C40,16 40,20 36,24 C32,20 32,16 36,10 Z" fill="#E9B8BE" opacity="0.35"/><circle cx="12" cy="36" r="1.6" fill="#E5B7BB" opacity="0.5"/></pattern>
 <linearGradient id="floorg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#E3C3A4"/><stop offset="1" stop-color="#C99C7A"/></linearGradient>
 <pattern id="tiles" width="64" height="32" patternUnits="userSpaceOnUse"><path d="M0,16 L32,0 L64,16 L32,32 Z" fill="#FFFFFF" opacity="0.10"/>
  <path d="M0,16 L32,0 L64,16 L32,32 Z" fill="none" stroke="#A97A5B" stroke-width="1" opacity="0.25"/></pattern>
 <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#BFE3F2"/><stop offset="1" stop-color="#FCEBD9"/></linearGradient>
 <radialGradient id="vign" cx="0.5" cy="0.45" r="0.8"><stop offset="0.65" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-color="{PLUM}" stop-opacity="0.28"/></radialGradient>
</defs>
<rect width="1024" height="768" fill="url(#floorg)"/><rect y="250" width="1024" height="518" fill="url(#tiles)"/>
<rect width="1024" height="262" fill="url(#wall)"/><rect width="1024" height="262" fill="url(#stripes)"/>
<rect y="0" width="1024" height="14" fill="url(#gold)"/>
<rect y="200" width="1024" height="56" fill="url(#cream)"/><rect y="196" width="1024" height="6" fill="url(#gold)"/>
<rect y="254" width="1024" height="8" fill="url(#gold)"/>
'''
    # two arched windows with the street, between the stations
    for x in (40, 870):
        body += (f'<path d="M{x},190 L{x},80 Q{x + 55},26 {x + 110},80 L{x + 110},190 Z" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="2"/>'
                 f'<path d="M{x + 8},186 L{x + 8},84 Q{x + 55},38 {x + 102},84 L{x + 102},186 Z" fill="url(#sky)" stroke="{PLUM}" stroke-width="{LINE}"/>'
                 f'<path d="M{x + 8},150 Q{x + 30},128 {x + 55},146 Q{x + 80},128 {x + 102},150 L{x + 102},186 L{x + 8},186 Z" fill="{MINT}" opacity="0.7"/>'
                 f'<path d="M{x + 55},40 L{x + 55},186 M{x + 8},120 L{x + 102},120" stroke="{GOLD}" stroke-width="3"/>'
                 f'<rect x="{x + 8}" y="84" width="94" height="102" fill="url(#glass)" opacity="0.6"/>')
    # a garland with hearts along the top
    for i in range(24):
        x = 22 + i * 43
        body += f'<path d="M{x},16 Q{x + 21},36 {x + 43},16" fill="none" stroke="{ROSE}" stroke-width="2" opacity="0.7"/>'
        body += f'<path d="{heart_path(x + 21, 30, 4)}" fill="{ROSE}" opacity="0.8"/>'
    # the doorway in the left wall: a frame the door turns in
    body += (f'<path d="M0,{dt - 14} L{dw + 14},{dt + 4} L{dw + 14},{dt + dh + 6} L0,{dt + dh + 20} Z" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="2"/>'
             f'<path d="M0,{dt - 4} L{dw + 4},{dt + 10} L{dw + 4},{dt + dh} L0,{dt + dh + 10} Z" fill="url(#sky)" stroke="{PLUM}" stroke-width="{LINE}"/>'
             f'<path d="M0,{dt + dh - 40} L{dw + 4},{dt + dh - 50} L{dw + 4},{dt + dh} L0,{dt + dh + 10} Z" fill="{MINT}" opacity="0.6"/>')
    # a welcome mat and the waiting corner's carpet
    body += (f'<ellipse cx="120" cy="478" rx="70" ry="22" fill="url(#rose)" opacity="0.8" stroke="{GOLD}" stroke-width="3"/>'
             f'<rect x="24" y="640" width="404" height="92" rx="40" fill="url(#lav)" opacity="0.45" stroke="{GOLD}" stroke-width="3"/>')
    body += '<rect width="1024" height="768" fill="url(#vign)"/>'
    o.put("hall", 1024, 768, body)
    # the door: a glass door with gold frame swinging inwards
    frames = []
    for f in range(DOOR_FRAMES):
        t = f / (DOOR_FRAMES - 1)
        width = dw * (1 - 0.8 * t)
        skew = 16 * t
        frames.append(
            f'<g transform="translate({f * dw},0)">'
            f'<path d="M2,8 L{2 + width},{18 - skew * 0.3} L{2 + width},{dh - 6 + skew * 0.3} L2,{dh - 4} Z" fill="#BFE3F2" fill-opacity="0.45" stroke="{GOLD_D}" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="M8,20 L{width * 0.55},{24 - skew * 0.2} L{width * 0.3},{dh * 0.55} L8,{dh * 0.6} Z" fill="#FFFFFF" opacity="0.35"/>'
            f'<path d="M8,16 L{width - 4},{24 - skew * 0.3} L{width - 4},{dh - 14 + skew * 0.3} L8,{dh - 12} Z" fill="none" stroke="{GOLD_L}" stroke-width="2"/>'
            f'<circle cx="{width - 6}" cy="{dh / 2 + 4}" r="4" fill="url(#gold)" stroke="{GOLD_D}"/>'
            f'<path d="{heart_path(width / 2 + 2, dh / 2 - 30, 8 * (1 - 0.7 * t))}" fill="{ROSE}" opacity="0.85"/></g>')
    o.put("door", dw * DOOR_FRAMES, dh, "".join(frames))
    o.put("plant", 70, 110, shadow(35, 104, 28, 6) +
          f'<path d="M16,70 L54,70 L48,104 L22,104 Z" fill="url(#rose)" stroke="{PLUM}" stroke-width="{LINE}"/>'
          + gold_rect(12, 64, 46, 9) +
          "".join(f'<ellipse cx="{35 + dx}" cy="{44 + dy}" rx="10" ry="22" transform="rotate({a} {35 + dx} {44 + dy})" '
                  f'fill="url(#mint)" stroke="{PLUM}" stroke-width="1.5"/>'
                  for dx, dy, a in ((-12, 4, -30), (12, 4, 30), (0, -8, 0), (-6, 10, -60), (6, 10, 60))) +
          f'<circle cx="30" cy="28" r="4" fill="{ROSE}"/><circle cx="42" cy="40" r="4" fill="{ROSE_L}"/>')
    o.put("rug", 420, 120, f'<ellipse cx="210" cy="60" rx="206" ry="56" fill="url(#rose)" opacity="0.35" stroke="{GOLD}" stroke-width="3"/>'
          f'<ellipse cx="210" cy="60" rx="180" ry="44" fill="none" stroke="{CREAM}" stroke-width="2" stroke-dasharray="8 6" opacity="0.8"/>')


# ---------------------------------------------------------------- small pieces

def wish_icon(service, cx, cy):
    if service == "dress":
        # A little gown: straps, a bodice with a gold waist, a flared skirt
        # with a scalloped hem.
        return (f'<path d="M{cx - 5},{cy - 9} L{cx - 3},{cy - 13} M{cx + 5},{cy - 9} L{cx + 3},{cy - 13}" stroke="{PLUM}" stroke-width="1.5" stroke-linecap="round"/>'
                f'<path d="M{cx - 5},{cy - 9} L{cx - 2},{cy - 9} L{cx},{cy - 6} L{cx + 2},{cy - 9} L{cx + 5},{cy - 9} L{cx + 4},{cy - 2} '
                f'Q{cx + 9},{cy + 4} {cx + 13},{cy + 12} Q{cx + 8.5},{cy + 15.5} {cx + 4.3},{cy + 12} Q{cx},{cy + 15.5} {cx - 4.3},{cy + 12} '
                f'Q{cx - 8.5},{cy + 15.5} {cx - 13},{cy + 12} Q{cx - 9},{cy + 4} {cx - 4},{cy - 2} Z" '
                f'fill="url(#lav)" stroke="{PLUM}" stroke-width="1.5" stroke-linejoin="round"/>'
                f'<path d="M{cx - 4},{cy - 2} L{cx + 4},{cy - 2}" stroke="{GOLD}" stroke-width="2.2"/>')
    if service == "shoes":
        return (f'<path d="M{cx - 13},{cy + 8} Q{cx - 12},{cy - 6} {cx - 4},{cy - 4} L{cx + 8},{cy + 4} Q{cx + 14},{cy + 5} {cx + 13},{cy + 10} L{cx - 13},{cy + 10} Z" '
                f'fill="{ROSE}" stroke="{PLUM}" stroke-width="1.5" stroke-linejoin="round"/><path d="M{cx - 11},{cy + 10} L{cx - 11},{cy + 14}" stroke="{PLUM}" stroke-width="2.5"/>')
    if service == "hat":
        return (f'<ellipse cx="{cx}" cy="{cy + 6}" rx="15" ry="5" fill="url(#mint)" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<path d="M{cx - 8},{cy + 5} Q{cx - 8},{cy - 11} {cx},{cy - 11} Q{cx + 8},{cy - 11} {cx + 8},{cy + 5} Z" fill="url(#mint)" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<path d="M{cx - 8},{cy} L{cx + 8},{cy}" stroke="{ROSE}" stroke-width="3"/>')
    if service == "perfume":
        return (f'<rect x="{cx - 8}" y="{cy - 4}" width="16" height="16" rx="5" fill="url(#glass)" stroke="{PLUM}" stroke-width="1.5"/>'
                f'<rect x="{cx - 8}" y="{cy - 4}" width="16" height="16" rx="5" fill="{LAV}" opacity="0.5"/>'
                f'<rect x="{cx - 3}" y="{cy - 10}" width="6" height="6" fill="url(#gold)"/>'
                f'<circle cx="{cx + 9}" cy="{cy - 10}" r="3" fill="{LAV}" opacity="0.7"/>')
    return (f'<circle cx="{cx - 4}" cy="{cy + 3}" r="9" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="1.5"/>'
            f'<circle cx="{cx + 5}" cy="{cy - 3}" r="9" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="1.5"/>'
            f'<path d="M{cx + 2},{cy - 7} L{cx + 8},{cy - 7} M{cx + 5},{cy - 8} L{cx + 5},{cy + 2}" stroke="{GOLD_D}" stroke-width="1.5"/>')


def bubble(w, h):
    return (f'<path d="M6,4 L{w - 6},4 Q{w - 2},4 {w - 2},8 L{w - 2},{h - 14} Q{w - 2},{h - 10} {w - 6},{h - 10} L22,{h - 10} L12,{h - 1} L14,{h - 10} L6,{h - 10} Q2,{h - 10} 2,{h - 14} L2,8 Q2,4 6,4 Z" '
            f'fill="#FFFDF8" stroke="{GOLD}" stroke-width="2.5" stroke-linejoin="round"/>')


def draw_small(o):
    for s in [x[0] for x in SERVICES] + ["cash"]:
        o.put(f"wish_{s}", 52, 50, bubble(52, 50) + wish_icon(s, 26, 19))
        o.put(f"wish_{s}_no", 52, 50, bubble(52, 50) + f'<g opacity="0.45">{wish_icon(s, 26, 19)}</g>'
              f'<circle cx="26" cy="19" r="14" fill="none" stroke="#C8455F" stroke-width="3.5"/>'
              f'<path d="M16,29 L36,9" stroke="#C8455F" stroke-width="3.5" stroke-linecap="round"/>')
    faces = {"happy": ("#FFE7A8", "happy"), "angry": ("#F4A3A3", "angry"), "sad": ("#C9D8F0", "sad")}
    for name, (col, mood) in faces.items():
        mouth = {"happy": "M11,24 Q20,33 29,24", "angry": "M12,29 Q20,22 28,29", "sad": "M12,29 Q20,23 28,29"}[name]
        brows = ('<path d="M10,11 L17,14 M30,11 L23,14" stroke="#5B3A4A" stroke-width="2.2" stroke-linecap="round"/>'
                 if name == "angry" else "")
        tear = f'<path d="M28,18 q3,5 0,7 q-3,-2 0,-7 z" fill="#7FB6E0"/>' if name == "sad" else ""
        o.put(f"mood_{name}", 40, 40, f'<circle cx="20" cy="20" r="17" fill="{col}" stroke="{PLUM}" stroke-width="{LINE}"/>'
              f'<circle cx="14" cy="17" r="2.2" fill="{PLUM}"/><circle cx="26" cy="17" r="2.2" fill="{PLUM}"/>'
              f'<path d="{mouth}" fill="none" stroke="{PLUM}" stroke-width="2.2" stroke-linecap="round"/>{brows}{tear}')
    o.put("heart", 16, 15, f'<path d="{heart_path(8, 7.5, 6)}" fill="url(#rose)" stroke="{PLUM}" stroke-width="1.4"/>')
    o.put("heart_vip", 16, 15, f'<path d="{heart_path(8, 7.5, 6)}" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="1.4"/>')
    o.put("vip_badge", 48, 26, f'<rect x="2" y="4" width="44" height="20" rx="10" fill="url(#gold)" stroke="{GOLD_D}" stroke-width="1.5"/>'
          f'<path d="M8,10 l3,8 l3,-8 M18,10 l0,8 M23,18 l0,-8 l5,0 q3,0 3,3 q0,3 -3,3 l-5,0" fill="none" stroke="{PLUM}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>'
          f'<path d="M34,8 l2,-5 l2,3 l2,-3 l2,5 z" fill="{ROSE}" stroke="{PLUM}" stroke-width="0.8"/>')
    o.put("alert", 64, 32, "".join(
        f'<g transform="translate({f * 32},0)"><circle cx="16" cy="16" r="{13 - f}" fill="#FFF3C4" stroke="#C8455F" stroke-width="2.5"/>'
        f'<path d="M16,8 L16,18" stroke="#C8455F" stroke-width="3.5" stroke-linecap="round"/><circle cx="16" cy="23" r="2" fill="#C8455F"/></g>'
        for f in range(2)))
    o.put("coins", 28, 28, wish_icon("cash", 14, 14))
    o.put("queue", 30, 30, f'<circle cx="15" cy="15" r="13" fill="url(#rose)" stroke="{GOLD}" stroke-width="2.5"/>'
          f'<circle cx="15" cy="11" r="7" fill="#FFF" opacity="0.25"/>')
    o.put("sparkle", 192, 48, "".join(
        f'<g transform="translate({f * 48},0)">{sparkle(24, 24, 8 + f * 3, op=1 - f * 0.15)}'
        f'{sparkle(10 + f * 2, 12, 4)}{sparkle(38 - f * 2, 34, 3 + f)}</g>' for f in range(4)))
    o.put("sparkle_still", 48, 48, sparkle(24, 24, 12) + sparkle(10, 12, 5) + sparkle(38, 34, 4))
    timer = []
    for f in range(8):
        a = (f + 1) / 8 * 2 * math.pi
        x, y = 16 + 11 * math.sin(a), 16 - 11 * math.cos(a)
        large = 1 if a > math.pi else 0
        arc = (f'<circle cx="16" cy="16" r="11" fill="{GOLD_L}"/>' if f == 7 else
               f'<path d="M16,16 L16,5 A11,11 0 {large},1 {x:.1f},{y:.1f} Z" fill="{GOLD_L}"/>')
        timer.append(f'<g transform="translate({f * 32},0)"><circle cx="16" cy="16" r="14" fill="#FFFDF8" stroke="{GOLD}" stroke-width="2.5"/>'
                     f'{arc}<circle cx="16" cy="16" r="11" fill="none" stroke="{ROSE}" stroke-width="1.5"/>'
                     f'<path d="M16,16 L16,8 M16,16 L21,18" stroke="{PLUM}" stroke-width="2" stroke-linecap="round"/></g>')
    o.put("timer", 256, 32, "".join(timer))
    # tools
    stand = (shadow(35, 104, 28, 6) + f'<rect x="30" y="40" width="10" height="62" fill="url(#gold)" stroke="{GOLD_D}"/>'
             f'<path d="M6,10 L64,10 L60,62 L10,62 Z" fill="url(#cream)" stroke="{PLUM}" stroke-width="{LINE}"/>'
             + gold_rect(4, 4, 62, 8) + f'<ellipse cx="35" cy="104" rx="22" ry="6" fill="url(#gold)"/>')
    o.put("booklet_stand", 70, 110, stand)
    o.put("booklet_stand_hi", 70, 110, highlighted(70, 110, stand))
    o.put("booklet", 30, 38, f'<rect x="3" y="2" width="24" height="34" rx="3" fill="url(#rose)" stroke="{PLUM}" stroke-width="1.5"/>'
          f'<path d="{heart_path(15, 16, 5)}" fill="{CREAM}"/><rect x="7" y="27" width="16" height="3" rx="1.5" fill="{GOLD_L}"/>')
    coffee = (shadow(45, 124, 40, 6) + f'<rect x="10" y="10" width="70" height="110" rx="12" fill="url(#lav)" stroke="{PLUM}" stroke-width="{LINE}"/>'
              + gold_rect(6, 4, 78, 12) + f'<rect x="20" y="28" width="50" height="28" rx="6" fill="url(#cream)" stroke="{PLUM}" stroke-width="1.5"/>'
              f'<circle cx="32" cy="42" r="5" fill="{ROSE}"/><circle cx="46" cy="42" r="5" fill="{MINT}"/><circle cx="60" cy="42" r="5" fill="{GOLD_L}"/>'
              f'<rect x="38" y="60" width="14" height="12" fill="{GOLD_D}"/><rect x="14" y="90" width="62" height="8" rx="3" fill="url(#gold)"/>')
    o.put("coffee", 90, 130, coffee)
    o.put("coffee_hi", 90, 130, highlighted(90, 130, coffee))
    o.put("coffee_cup", 24, 24, f'<path d="M4,8 L18,8 L16,21 L6,21 Z" fill="#FFFDF8" stroke="{PLUM}" stroke-width="1.5"/>'
          f'<path d="M18,11 q5,1 0,6" fill="none" stroke="{PLUM}" stroke-width="1.5"/><path d="{heart_path(11, 14, 2.5)}" fill="{ROSE}"/>'
          f'<path d="M9,5 q2,-3 0,-5 M13,5 q2,-3 0,-5" stroke="{LAV}" stroke-width="1.5" fill="none"/>')
    # trinkets
    o.put("trinket_roses", 44, 44, f'<path d="M14,26 L30,26 L27,42 L17,42 Z" fill="url(#glass)" stroke="{PLUM}" stroke-width="1.5"/>'
          + "".join(f'<circle cx="{x}" cy="{y}" r="6" fill="{c}" stroke="{PLUM}" stroke-width="1"/>'
                    for x, y, c in ((16, 18, ROSE), (28, 16, ROSE_L), (22, 9, ROSE))))
    o.put("trinket_giftbox", 44, 44, f'<rect x="8" y="16" width="28" height="24" rx="3" fill="url(#mint)" stroke="{PLUM}" stroke-width="1.5"/>'
          f'<rect x="19" y="16" width="6" height="24" fill="{ROSE}"/><path d="M22,16 q-10,-12 -12,-2 z M22,16 q10,-12 12,-2 z" fill="{ROSE}" stroke="{PLUM}" stroke-width="1"/>')
    o.put("trinket_bow", 44, 44, f'<path d="M22,22 L6,10 L8,34 Z M22,22 L38,10 L36,34 Z" fill="url(#rose)" stroke="{PLUM}" stroke-width="1.5" stroke-linejoin="round"/>'
          f'<circle cx="22" cy="22" r="5" fill="url(#gold)" stroke="{GOLD_D}"/>')
    o.put("trinket_perfume", 44, 44, f'<rect x="12" y="16" width="20" height="24" rx="7" fill="url(#lav)" stroke="{PLUM}" stroke-width="1.5"/>'
          f'<rect x="18" y="8" width="8" height="8" fill="url(#gold)"/>' + sparkle(34, 10, 5))


def banner(kind):
    """A ribbon banner for the start, the end and a lost day; the text is
    the language file's, laid over it by the screen."""
    col = {"start": "url(#rose)", "complete": "url(#gold)", "failed": "url(#lav)"}[kind]
    out = (f'<path d="M20,70 L80,70 L70,100 L80,130 L20,130 L34,100 Z" fill="{ROSE}" stroke="{PLUM}" stroke-width="{LINE}"/>'
           f'<path d="M580,70 L520,70 L530,100 L520,130 L580,130 L566,100 Z" fill="{ROSE}" stroke="{PLUM}" stroke-width="{LINE}"/>'
           f'<rect x="56" y="52" width="488" height="96" rx="20" fill="{col}" stroke="{GOLD_D}" stroke-width="3"/>'
           f'<rect x="66" y="60" width="468" height="80" rx="14" fill="none" stroke="{CREAM}" stroke-width="2" stroke-dasharray="10 6"/>'
           f'<rect x="72" y="58" width="456" height="26" rx="12" fill="#FFF" opacity="0.25"/>')
    if kind == "complete":
        out += "".join(sparkle(x, y, r) for x, y, r in ((60, 40, 12), (540, 36, 14), (300, 28, 10), (120, 170, 9), (480, 172, 11)))
    elif kind == "failed":
        out += "".join(f'<path d="{heart_path(x, y, 9)}" fill="{LAV_D}" opacity="0.7"/>' for x, y in ((90, 176), (510, 176)))
    else:
        out += "".join(f'<path d="{heart_path(x, y, 10)}" fill="{ROSE}" stroke="{PLUM}" stroke-width="1.2"/>' for x, y in ((300, 30), (90, 172), (510, 172)))
    return out


def draw_effects(o):
    for kind in ("start", "complete", "failed"):
        o.put(f"banner_{kind}", 600, 200, banner(kind))
    frames = []
    colors = [ROSE, GOLD_L, LAV, MINT, ROSE_L]
    for f in range(6):
        pieces = ""
        for i in range(28):
            x = (i * 97) % 560 + 20
            y = 20 + ((i * 53) % 60) + f * 40
            rot = (i * 37 + f * 30) % 360
            c = colors[i % len(colors)]
            op = 1 - f * 0.12
            if i % 3 == 0:
                pieces += f'<path d="{heart_path(x, y, 6)}" fill="{c}" opacity="{op:.2f}"/>'
            else:
                pieces += f'<rect x="{x}" y="{y}" width="8" height="14" rx="2" fill="{c}" opacity="{op:.2f}" transform="rotate({rot} {x + 4} {y + 7})"/>'
        frames.append(f'<g transform="translate({f * 600},0)">{pieces}</g>')
    o.put("confetti", 3600, 300, "".join(frames))
    # the shop girl's charm at the cash desk: a heart a waiting client gains
    o.put("charity", 40, 40, f'<circle cx="20" cy="20" r="17" fill="url(#glow)"/>'
          f'<path d="{heart_path(20, 20, 11)}" fill="url(#rose)" stroke="{PLUM}" stroke-width="1.6" stroke-linejoin="round"/>'
          f'<path d="M13,15 Q15,11 19,13" fill="none" stroke="#fff" stroke-width="1.8" stroke-linecap="round" opacity="0.8"/>'
          + sparkle(33, 8, 5) + sparkle(6, 30, 3.5))
    # tutorial pictures: carry a client, send the worker, take the money,
    # keep the hearts full
    hand = (f'<path d="M0,0 l0,22 l6,-5 l5,10 l4,-2 l-5,-10 l8,0 z" fill="#FFFDF8" stroke="{PLUM}" stroke-width="2" stroke-linejoin="round"/>')
    card = f'<rect x="4" y="4" width="312" height="192" rx="22" fill="url(#cream)" stroke="{GOLD}" stroke-width="4"/>'
    arrow = lambda x1, y1, x2, y2: (f'<path d="M{x1},{y1} Q{(x1 + x2) / 2},{min(y1, y2) - 40} {x2},{y2}" fill="none" stroke="{ROSE}" stroke-width="5" stroke-dasharray="10 7" stroke-linecap="round"/>'
                                    f'<circle cx="{x2}" cy="{y2}" r="7" fill="{ROSE}"/>')
    # Drawn on a 320 x 200 card, shown at half that size on the step's card.
    half = lambda body: f'<g transform="scale(0.5)">{body}</g>'
    o.put("tut_carry", 160, 100, half(card + f'<g transform="translate(40,60) scale(0.6)">{st_wait(1)}</g>'
          f'<g transform="translate(50,-20) scale(0.9)">{person("lady", "sit", "down", 0, "calm")}</g>'
          f'<g transform="translate(190,40) scale(0.55)">{st_fitting(1, False)}</g>' + arrow(90, 80, 236, 120)
          + f'<g transform="translate(228,118)">{hand}</g>'))
    o.put("tut_worker", 160, 100, half(card + f'<g transform="translate(150,36) scale(0.7)">{st_shoes(1, True)}</g>'
          f'<g transform="translate(30,-10)">{person("main", "walk", "right", 1, "happy")}</g>' + arrow(90, 120, 220, 100)
          + f'<g transform="translate(212,96)">{hand}</g>'))
    o.put("tut_cash", 160, 100, half(card + f'<g transform="translate(160,50) scale(0.9)">{st_cash(1, True)}</g>'
          f'<g transform="translate(90,-10)">{person("gent", "stand", "down", 0, "happy")}</g>'
          f'<g transform="translate(250,30)">{wish_icon("cash", 14, 14)}</g>'))
    hearts = "".join(f'<g transform="translate({150 + i * 26},70) scale(1.6)"><path d="{heart_path(7, 6.5, 5.2)}" fill="url(#rose)" stroke="{PLUM}" stroke-width="1.2"/></g>' for i in range(5))
    o.put("tut_hearts", 160, 100, half(card + f'<g transform="translate(50,-10)">{person("girl", "stand", "down", 0, "happy")}</g>' + hearts
          + f'<g transform="translate(190,110)">{bubble(52, 50)}{wish_icon("hat", 26, 19)}</g>'))


def draw_all(art_root):
    o = Out(art_root)
    draw_hall(o)
    draw_stations(o)
    draw_people(o)
    draw_small(o)
    draw_effects(o)
    return o.pictures
