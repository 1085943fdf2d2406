# The first salon, "Rosewater Lane": its stations, people, paths and twelve
# days, in one place. Imported by make_game_definition.py (the definition
# collections of the main screen) and by tools/play_levels.py (the level
# board of a development level screen); run as a script it writes the level
# files and the salon's resource definition:
#
#   python3 salon1.py ..          (from content/src)
#
# The art it names is drawn by make_salon1_art.py.
import math
import os
import sys

SALON = "rosewater"
ART = "data\\gfx\\salon1\\"

# ---------------------------------------------------------------- services
# name: station type, price, duration at station levels 1..3 (ms), the
# worker's pose while serving.
SERVICES = [
    ("dress", "fitting", 60, (5200, 4300, 3500), "work_fitting"),
    ("shoes", "shoes", 40, (4200, 3500, 2800), "work_shoes"),
    ("hat", "hats", 50, (4600, 3800, 3100), "work_hats"),
    ("perfume", "perfume", 70, (5000, 4100, 3300), "work_perfume"),
]
CASH_DURATION = 1400

# Station types: name, layer (clients are served in rising layer order),
# the client's posture there, depth offset.
STATION_TYPES = [
    ("wait", 0, "sit", -100),
    ("fitting", 1, "stand", 0),
    ("hats", 2, "sit", -10),
    ("shoes", 3, "sit", -80),
    ("perfume", 4, "stand", 0),
    ("cash", 9, "stand", -100),
]

# ---------------------------------------------------------------- clients
# name: combo type (1 a woman), hearts, seconds a heart lasts, tip per
# heart, walking speed, the services they like (percent).
CLIENT_TYPES = [
    ("lady", 1, 4, 26, 6, 150, {"dress": 100, "hat": 90, "perfume": 80, "shoes": 60}),
    ("gent", 2, 4, 30, 5, 170, {"dress": 50, "hat": 100, "perfume": 60, "shoes": 100}),
    ("girl", 1, 3, 22, 8, 190, {"dress": 100, "hat": 60, "perfume": 50, "shoes": 100}),
]

# ---------------------------------------------------------------- the salon
# Positions are the top-left corners of the station pictures; spots are
# offsets from there and mark where a person's feet stand.
# name -> (picture width, height, client spots, worker spot, queue spot)
STATION_LOOKS = {
    "wait": (90, 110, [(45, 86)], None, None),
    "fitting": (170, 230, [(85, 214)], (-6, 226), (130, 16)),
    "hats": (170, 190, [(92, 178)], (150, 188), (20, 10)),
    "perfume": (170, 190, [(80, 200)], (-10, 190), (130, 10)),
    "shoes": (190, 140, [(66, 112)], (148, 124), (160, 0)),
    "cash": (150, 130, [(-34, 112), (-94, 112), (-154, 112), (-214, 112)], (72, 40), (10, -30)),
}
STATIONS = [  # type, item, left, top
    ("wait", "1", 40, 560), ("wait", "2", 136, 560), ("wait", "3", 232, 560), ("wait", "4", 328, 560),
    ("fitting", "1", 196, 74), ("hats", "1", 418, 112), ("perfume", "1", 640, 110),
    ("shoes", "1", 400, 340), ("cash", "1", 836, 478),
]
UPGRADES = 3  # station looks 1 (as bought), 2 and 3 (upgraded twice)
WORKERS = [("main", "1", 700, 430), ("shoes", "1", 610, 560)]
# What the skill medals bought in the shop do for the shop girl, by the
# level bought (1, 2, 3): "charity", the chance in percent that a client
# waiting at the cash desk gains a heart; "move_time_rate", her pace while
# walking (1 as she starts).
SKILLS = {"charity": (15, 30, 45), "move_time_rate": (1.15, 1.3, 1.5)}
TOOLS = [("booklet", "1", 520, 600), ("coffee", "1", 16, 140)]

CLIENT_SPOTS = [
    ("insalon", -40, 440), ("outsalon", -40, 470), ("outdoor", 24, 452), ("indoor", 96, 462),
    ("choose", 170, 500), ("b1", 300, 522), ("b2", 620, 524), ("b3", 716, 566), ("cash", 760, 590),
    ("side", 420, 560), ("c0", 420, 700), ("c1", 373, 700), ("c2", 277, 700), ("c3", 181, 700),
    ("c4", 85, 700),
]
CLIENT_SEGMENTS = [
    ("insalon", "outdoor"), ("outsalon", "outdoor"), ("outdoor", "indoor"), ("indoor", "choose"),
    ("choose", "b1"), ("b1", "b2"), ("b2", "b3"), ("b3", "cash"), ("b1", "side"), ("side", "c0"),
    ("c0", "c1"), ("c1", "c2"), ("c2", "c3"), ("c3", "c4"),
]
WORKER_SPOTS = [
    ("w_fit", 190, 318), ("w_mid", 380, 318), ("w_hat", 568, 318), ("w_per", 630, 318),
    ("w_east", 800, 318), ("w_cash", 908, 330), ("w_l", 380, 520), ("w_r", 620, 520),
    ("w_shoe", 600, 470), ("w_home", 700, 430), ("w_sw", 620, 600),
]
WORKER_SEGMENTS = [
    ("w_fit", "w_mid"), ("w_mid", "w_hat"), ("w_hat", "w_per"), ("w_per", "w_east"), ("w_east", "w_cash"),
    ("w_mid", "w_l"), ("w_l", "w_r"), ("w_r", "w_shoe"), ("w_r", "w_home"), ("w_home", "w_east"),
    ("w_r", "w_sw"),
]
DOOR = (0, 282, 84, 196)  # left, top, frame width, height
DOOR_FRAMES = 6
TRINKETS = [  # left, top, picture
    (560, 236, "trinket_roses"), (372, 254, "trinket_giftbox"), (790, 256, "trinket_bow"),
    (130, 268, "trinket_perfume"),
]

# ---------------------------------------------------------------- the days
# (time s, goal, expert, rate_empty/normal/full ms, budget min, max,
#  min services, client weights, service weights, VIP numbers, new items)
LEVELS = [
    (150, 450, 900, (3500, 9000, 12000), 50, 110, 1, {"lady": 3, "girl": 1},
     {"dress": 100, "shoes": 100}, "", ["wait1", "wait2", "fitting1", "shoes1", "cash1", "main"]),
    (160, 530, 1050, (3500, 8500, 11000), 60, 120, 1, {"lady": 3, "girl": 2},
     {"dress": 100, "shoes": 100}, "", ["wait3"]),
    (170, 640, 1250, (3500, 8200, 11000), 80, 150, 2, {"lady": 3, "girl": 2, "gent": 1},
     {"dress": 100, "shoes": 90, "hat": 100}, ",7,", ["hats1"]),
    (170, 700, 1350, (3400, 8000, 10500), 90, 160, 2, {"lady": 3, "girl": 2, "gent": 2},
     {"dress": 100, "shoes": 100, "hat": 100}, ",5,", ["booklet1"]),
    (180, 780, 1500, (3300, 7800, 10000), 90, 170, 2, {"lady": 3, "girl": 2, "gent": 2},
     {"dress": 100, "shoes": 100, "hat": 100}, ",4,9,", ["wait4"]),
    (180, 1000, 1950, (3200, 7600, 10000), 100, 190, 2, {"lady": 3, "girl": 2, "gent": 2},
     {"dress": 100, "shoes": 90, "hat": 90, "perfume": 100}, ",6,", ["perfume1"]),
    (190, 1100, 2200, (3200, 7400, 9500), 110, 200, 2, {"lady": 3, "girl": 3, "gent": 2},
     {"dress": 100, "shoes": 100, "hat": 90, "perfume": 100}, ",3,8,", []),
    (190, 1250, 2450, (3100, 7200, 9500), 110, 210, 2, {"lady": 3, "girl": 3, "gent": 3},
     {"dress": 100, "shoes": 100, "hat": 100, "perfume": 100}, ",5,10,", ["coffee1"]),
    (200, 1350, 2600, (3000, 7000, 9000), 120, 220, 2, {"lady": 3, "girl": 3, "gent": 3},
     {"dress": 100, "shoes": 100, "hat": 100, "perfume": 100}, ",2,7,12,", []),
    (200, 1450, 2750, (3000, 6800, 9000), 120, 230, 2, {"lady": 3, "girl": 4, "gent": 3},
     {"dress": 100, "shoes": 100, "hat": 100, "perfume": 100}, ",4,9,13,", []),
    (210, 1550, 2900, (2900, 6600, 8500), 130, 240, 2, {"lady": 4, "girl": 4, "gent": 3},
     {"dress": 100, "shoes": 100, "hat": 100, "perfume": 100}, ",3,8,12,15,", []),
    (220, 1700, 3100, (2800, 6400, 8500), 130, 250, 2, {"lady": 4, "girl": 4, "gent": 4},
     {"dress": 100, "shoes": 100, "hat": 100, "perfume": 100}, ",2,6,10,14,17,", []),
]
ITEMS = {  # new item -> (category, group, item)
    "wait1": ("station_types", "wait", "1"), "wait2": ("station_types", "wait", "2"),
    "wait3": ("station_types", "wait", "3"), "wait4": ("station_types", "wait", "4"),
    "fitting1": ("station_types", "fitting", "1"), "shoes1": ("station_types", "shoes", "1"),
    "hats1": ("station_types", "hats", "1"), "perfume1": ("station_types", "perfume", "1"),
    "cash1": ("station_types", "cash", "1"), "main": ("workers", "main", "1"),
    "booklet1": ("tools", "booklet", "1"), "coffee1": ("tools", "coffee", "1"),
}

# The tutorial's steps in order (picture img_s1_tut_<key>, text
# %s1_tut_<key>%), one for each of the board's tutorial states from 0: the
# board starts at 0 when the door opens and moves on by one when a client
# sits down, when the player takes a client up and when she puts her down on
# a station (back by one when she puts her down elsewhere); past the last
# step the tutorial is over. The first client's seat and the first taking
# up may come in either order, so the two steps after the opening tell the
# same thing.
TUTORIAL_STEPS = ["hearts", "carry", "carry", "worker", "cash"]

LEVEL_FILE = "data\\levels\\salon1\\day{:02d}.xml"

# Client and worker pictures: a frame's feet stand at (FEET_X, FEET_Y); the
# room above the head holds a client's hearts, badge and wish. A person's
# position (its top-left corner) is its feet less (FEET_X, FEET_Y): the
# layout above is written in feet, the definitions get positions. Nothing
# of a person is drawn left of or above its position, so that the board
# repaints all of it wherever it moves.
FIG_W, FIG_H = 72, 184
FEET_X, FEET_Y = 36, 178
# The served poses have no room above the head (the client's marks are
# hidden while it is served): standing at (FEET_X, 118), seated at
# (FEET_X, 108), so that they fit inside the station's picture.
SERVED_H = {"stand": (124, 118), "sit": (112, 108)}
WALK_FRAMES = 4
DIRECTIONS = ("down", "up", "left", "right")


# ---------------------------------------------------------------- helpers

def p(name, value):
    return f'<param name="{name}" value="{value}"/>'


def props(pairs):
    return "<properties>" + "".join(p(n, v) for n, v in pairs) + "</properties>"


def img(name, res, x, y, w, h, visible="yes", extra=""):
    return (f'<widget type="image_widget" name="{name}" resourcename="{res}" anchor_left="{x}" '
            f'anchor_top="{y}" width="{w}" height="{h}" visible="{visible}"{extra}/>')


def anim(name, res, x, y, w, h, frames, time, loop="yes", visible="yes", extra=""):
    """An animation whose frames stand side by side on one sheet."""
    return (f'<widget type="animation_widget" name="{name}" resourcename="{res}" anchor_left="{x}" '
            f'anchor_top="{y}" width="{w}" height="{h}" resourcewidth="{w * frames}" resourceheight="{h}" '
            f'framescount="{frames}" animationtime="{time}" loop="{loop}" visible="{visible}"{extra}/>')


def factory(name, body):
    return (f'<widgetfactory type="WidgetFactory" name="{name}"><widgetstring>{body}'
            f'</widgetstring></widgetfactory>')


def person_spots(spots):
    """Feet to positions."""
    return [(n, x - FEET_X, y - FEET_Y) for n, x, y in spots]


def spots_xml(spots):
    return "<spots>" + "".join(f'<spot name="{n}" posx="{x}" posy="{y}" z="0"/>' for n, x, y in spots) + "</spots>"


def graph_xml(tag, spots, segments):
    # Written as the game saves a graph: spot by spot, each segment once,
    # from the spot whose name sorts first, in the order the spot met its
    # neighbours.
    edges = {n: [] for n, _, _ in spots}
    for a, b in segments:
        for x, y in ((a, b), (b, a)):
            if y not in edges[x]:
                edges[x].append(y)
    canonical = [(n, m) for n, _, _ in spots for m in edges[n] if m.encode() > n.encode()]
    segs = "".join(f'<segment from="{a}" to="{b}"/>' for a, b in canonical)
    return f"<{tag}>{spots_xml(spots)}<segments>{segs}</segments></{tag}>"


# ---------------------------------------------------------------- definitions

def services_xml():
    out = ["<services>"]
    for name, station, cost, durations, worker_anim in SERVICES:
        pairs = [("cost_def", cost), ("cost", cost), ("station_type_name", station),
                 ("worker_animation_name", worker_anim)]
        pairs += [(f"duration{i + 1}", d) for i, d in enumerate(durations)]
        out.append(f'<service name="{name}">{props(pairs)}</service>')
    out.append(f'<service name="cash">{props([("station_type_name", "cash"), ("duration1", CASH_DURATION), ("duration2", CASH_DURATION - 300), ("duration3", CASH_DURATION - 600), ("worker_animation_name", "work_cash")])}</service>')
    out.append(f'<service name="hi">{props([("station_type_name", "cash"), ("worker_animation_name", "greet")])}</service>')
    out.append("</services>")
    return "\n".join(out)


def client_types_xml():
    out = ["<client_types>"]
    for name, combo, hearts, rate, tip, speed, likes in CLIENT_TYPES:
        pairs = [("init_patience_value_def", hearts), ("patience_rate_def", rate), ("tip", tip),
                 ("speed", speed), ("combo_type", combo), ("choose_time", 900),
                 ("patience_left", 0), ("patience_top", 52), ("icon_left", 44), ("icon_top", 0)]
        probs = "".join(p(s, v) for s, v in likes.items())
        out.append(f'<client_type name="{name}">{props(pairs)}'
                   f'<service_probabilities>{probs}</service_probabilities></client_type>')
    out.append("</client_types>")
    return "\n".join(out)


def station_types_xml():
    out = ["<station_types>"]
    for name, layer, posture, z in STATION_TYPES:
        pairs = [("layer", layer), ("client_animation_name", posture)]
        if z:
            pairs.append(("z", z))
        if name == "wait":
            pairs.append(("salon_station", "yes"))
        out.append(f'<station_type name="{name}">{props(pairs)}</station_type>')
    for name in ("booklet", "coffee"):
        out.append(f'<station_type name="{name}">{props([("layer", 0), ("z", 0)])}</station_type>')
    out.append("</station_types>")
    return "\n".join(out)


def salon_xml():
    loc = ['<locations><group name="station_types">']
    groups = {}
    for type_, item, x, y in STATIONS:
        groups.setdefault(type_, []).append((item, x, y))
    for type_, items in groups.items():
        most = 1 if type_ == "wait" else UPGRADES
        loc.append(f'<item_type name="{type_}">' + "".join(
            f'<item name="{i}">{p("upgrade_level", most)}{p("anchor_left", x)}{p("anchor_top", y)}</item>'
            for i, x, y in items) + "</item_type>")
    loc.append('</group><group name="workers">')
    for kind, item, x, y in WORKERS:
        # The shop girl's price tag (her cheapest medal) where the hired
        # hand's hangs.
        tag = f'{p("tag_left", FIG_W // 2 - 56)}{p("tag_top", FIG_H // 3)}' if kind == "main" else ""
        loc.append(f'<item_type name="{kind}"><item name="{item}">{p("upgrade_level", 1)}'
                   f'{p("anchor_left", x - FEET_X)}{p("anchor_top", y - FEET_Y)}{tag}</item></item_type>')
    loc.append('</group><group name="tools">')
    for kind, item, x, y in TOOLS:
        loc.append(f'<item_type name="{kind}"><item name="{item}">{p("upgrade_level", 1)}'
                   f'{p("anchor_left", x)}{p("anchor_top", y)}</item></item_type>')
    loc.append("</group></locations>")
    dl, dt, dw, dh = DOOR
    scenery = [
        factory("hall", img("hall", "img_s1_hall", 0, 0, 1024, 768, extra=' z="-1000"')),
        factory("door", anim("door", "img_s1_door", dl, dt, dw, dh, DOOR_FRAMES, 420, loop="no",
                             extra=f' z="{dt + dh - 30}"')),
        factory("plant_left", img("plant_left", "img_s1_plant", 120, 214, 70, 110, extra=' z="320"')),
        factory("plant_right", img("plant_right", "img_s1_plant", 976, 600, 70, 110, extra=' z="710"')),
        factory("rug", img("rug", "img_s1_rug", 300, 470, 420, 120, extra=' z="-900"')),
    ]
    trinkets = ["<trinkets>" + props(
        [(f"trinket{i}", f"{i};{x};{y};{y + 40};255;0;1") for i, (x, y, _) in enumerate(TRINKETS)]) +
        "</trinkets>"]
    params = props([("DisplayName", "%salon1_name%")])
    return "\n".join(["<salons>", f' <salon_def name="{SALON}">', params] + loc +
                     ["<widgetfactories>"] + scenery + ["</widgetfactories>",
                      graph_xml("client_paths", person_spots(CLIENT_SPOTS), CLIENT_SEGMENTS),
                      graph_xml("worker_paths", person_spots(WORKER_SPOTS), WORKER_SEGMENTS)] + trinkets +
                     [" </salon_def>", "</salons>"])


def levels_xml():
    # The map reads a day's expert mark from its reference: a day played to
    # it shows a star, a day played below it a check.
    out = ["<levels>"]
    for n in range(1, len(LEVELS) + 1):
        out.append(f'<level name="{n}">' + props([("filename", LEVEL_FILE.format(n)),
                                                  ("DisplayName", f"%salon1_day{n}%"),
                                                  ("expert_money", LEVELS[n - 1][2])]) + "</level>")
    out.append("</levels>")
    return "\n".join(out)


def definitions():
    """The collections the main screen loads and publishes."""
    return "\n".join([levels_xml(), salon_xml(), services_xml(), client_types_xml(), station_types_xml()])


def level_file(n):
    (time, goal, expert, (r_empty, r_normal, r_full), bmin, bmax, mins, clients, services, vips,
     new) = LEVELS[n - 1]
    head = props([("SalonName", SALON), ("time", time), ("goal_money", goal), ("expert_money", expert),
                  ("trinkets", 2 + min(n // 4, 2))])
    appear = [("rate_empty", r_empty), ("rate_normal", r_normal), ("rate_full", r_full),
              ("budget_min", bmin), ("budget_max", bmax), ("min_services", mins)]
    if vips:
        appear.append(("vip_list", vips))
    ca = ("<client_appearance>" + props(appear) + "<available_services>" +
          "".join(p(s, w) for s, w in services.items()) + "</available_services><clients_probability>" +
          "".join(p(c, w) for c, w in clients.items()) + "</clients_probability></client_appearance>")
    groups = {}
    for key in new:
        cat, grp, item = ITEMS[key]
        groups.setdefault(cat, {}).setdefault(grp, []).append(item)
    ni = "<new_items>" + "".join(
        f'<group name="{cat}">' + "".join(
            f'<item_type name="{grp}">' + "".join(
                f'<item name="{i}">{p("upgrade_level", 1)}</item>' for i in items) + "</item_type>"
            for grp, items in grps.items()) + "</group>" for cat, grps in groups.items()) + "</new_items>"
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<level type="cn_KalioLevelDef" name="day{n}">\n'
            f"{head}\n{ca}\n{ni}\n</level>\n")


# ---------------------------------------------------------------- the board

def served_pose(service):
    station = next(x[1] for x in SERVICES if x[0] == service)
    return next(x[2] for x in STATION_TYPES if x[0] == station)


def station_template(type_, level):
    w, h, clients, worker, queue = STATION_LOOKS[type_]
    spots = person_spots([(f"client{i}", x, y) for i, (x, y) in enumerate(clients)])
    if worker:
        spots += person_spots([("worker", *worker)])
    if queue:
        spots.append(("queue", *queue))
    base = f"img_s1_{type_}{level}"
    # The contour takes clicks anywhere on the piece's body, also where the
    # drawing leaves gaps (between a bench and its rack, say).
    top = h // 4
    kids = [img("normal", base, 0, 0, w, h), img("highlight", base + "_hi", 0, 0, w, h, visible="no"),
            f'<widget type="rect_widget" name="contour" anchor_left="0" anchor_top="{top}" width="{w}" '
            f'height="{h - top}" color="$00000000" visible="yes"/>']
    served = [s for s in SERVICES if s[1] == type_] + ([("cash",)] if type_ == "cash" else [])
    for s in served:
        name = s[0]
        kids.append(
            f'<widget type="group_widget" name="service_{name}" visible="no"><widgets>'
            + img("busy", base + "_busy", 0, 0, w, h)
            + anim("sparkle", "img_s1_sparkle", w // 2 - 24, 0, 48, 48, 4, 600)
            + anim("timer", "img_s1_timer", w - 34, 0, 32, 32, 8, 1600,
                   extra=' extraparams="\\speedup=0"')
            + "</widgets></widget>")
    cash = "yes" if type_ == "cash" else "no"
    return factory(
        f"station_{type_}{level}",
        f'<widget type="Kalio_station" name="%name%" visible="yes" anchor_left="%anchor_left%" '
        f'anchor_top="%anchor_top%" upgrade_level="%upgrade_level%" is_cash_station="{cash}">'
        f"{spots_xml(spots)}<widgets>{''.join(kids)}</widgets></widget>")


def person_parts(prefix, stand_pose):
    """The children a walking person needs: its "move" directions."""
    return "".join(anim(d, f"{prefix}_walk_{d}", 0, 0, FIG_W, FIG_H, WALK_FRAMES, 560)
                   for d in DIRECTIONS)


def worker_template(kind, level):
    pre = f"img_s1_{kind}"
    move = (f'<widget type="group_widget" name="move" visible="yes"><widgets>'
            + person_parts(pre, "stand") + "</widgets></widget>")
    normal = anim("normal", f"{pre}_stand", 0, 0, FIG_W, FIG_H, 2, 1400)
    works = [s[4] for s in SERVICES] + ["work_cash", "greet"]
    if kind != "main":
        works = ["work_shoes", "greet"]
    service = (f'<widget type="group_widget" name="service" visible="yes"><widgets>'
               + "".join(anim(wk, f"{pre}_{wk}", 0, 0, FIG_W, FIG_H, 2, 700, visible="no")
                         for wk in works) + "</widgets></widget>")
    if kind == "main":
        skills = "".join(f"\\{name}{level}={value}" for name, values in SKILLS.items()
                         for level, value in enumerate(values, start=1))
        extra = f' show_queue="yes" speed="230" extraparams="{skills}"'
    else:
        extra = ' station_type="shoes" speed="200"'
    return factory(f"worker_{kind}{level}",
                   f'<widget type="Kalio_worker" name="%name%" visible="yes" anchor_left="%anchor_left%" '
                   f'anchor_top="%anchor_top%"{extra}><widgets>{move}{normal}{service}</widgets></widget>')


def client_template(type_):
    return factory(
        f"client_{type_}",
        f'<widget type="Kalio_client" name="client%name%" visible="yes"><widgets>'
        f'<widget type="group_widget" name="client_animation" anchor_left="1" anchor_top="1" visible="yes" '
        f'extraparams="\\showcontour=no"><widgets><widget type="group_widget" name="body" visible="yes"/>'
        f'</widgets></widget>'
        f'<widget type="rect_widget" name="contour" anchor_left="{FEET_X - 22}" anchor_top="{FEET_Y - 112}" '
        f'width="44" height="112" color="$00000000" visible="yes"/></widgets></widget>')


def hearts(name, res):
    kids = "".join(
        f'<widget type="image_widget" name="heart{i}" resourcename="{res}" anchor_left="{(i - 1) * 15}" '
        f'anchor_top="0" width="16" height="15" visible="no" extraparams="\\state=-1\\enable_effects=no"/>'
        for i in range(1, 6))
    return factory(name, f'<widget type="group_widget" name="{name}" visible="yes"><widgets>{kids}</widgets></widget>')


def tool_templates():
    out = [factory("tool_booklet1",
                   '<widget type="Kalio_tool_station_booklet" name="%name%" visible="yes" anchor_left="%anchor_left%" '
                   'anchor_top="%anchor_top%" upgrade_level="%upgrade_level%" extraparams="\\booklets=3\\NotifyTime=9000">'
                   + spots_xml([("booklet1", 14, 18), ("booklet2", 26, 30), ("booklet3", 38, 42)])
                   + "<widgets>" + img("normal", "img_s1_booklet_stand", 0, 0, 70, 110)
                   + img("highlight", "img_s1_booklet_stand_hi", 0, 0, 70, 110, visible="no")
                   + '<widget type="group_widget" name="booklets" visible="yes"/></widgets></widget>'),
           factory("tool_booklet", img("%name%", "img_s1_booklet", "%anchor_left%", "%anchor_top%", 30, 38,
                                       extra=' extraparams="\\state=1"')),
           factory("tool_coffee1",
                   '<widget type="Kalio_tool_station_coffee" name="%name%" visible="yes" anchor_left="%anchor_left%" '
                   'anchor_top="%anchor_top%" upgrade_level="%upgrade_level%" '
                   'extraparams="\\is_automatic=yes\\make_coffee_time=2500">'
                   + spots_xml([("coffee_cup1", 8, 96), ("coffee_cup2", 34, 100), ("coffee_cup3", 60, 96)])
                   + "<widgets>" + img("normal", "img_s1_coffee", 0, 0, 90, 130)
                   + img("highlight", "img_s1_coffee_hi", 0, 0, 90, 130, visible="no")
                   + '<widget type="group_widget" name="coffee_cups" visible="yes"/></widgets></widget>'),
           factory("tool_coffee_cup", img("%name%", "img_s1_coffee_cup", "%anchor_left%", "%anchor_top%", 24, 24,
                                          extra=' extraparams="\\coffee_type=1"'))]
    return out


def pool(name, parts, templates):
    return (f'<animation_pool name="{name}">' + props(parts) + "<widgetfactories>" + "".join(templates) +
            "</widgetfactories></animation_pool>")


def pools_xml():
    types = [c[0] for c in CLIENT_TYPES]
    mood = []
    for t in types:
        for posture in ("sit", "stand", "drag"):
            for hearts_ in range(0, 6):
                face = "sad" if hearts_ <= 2 else ("calm" if hearts_ <= 4 else "happy")
                mood.append(factory(f"{t}_{posture}_{hearts_}",
                                    img(f"{t}_{posture}_{hearts_}", f"img_s1_{t}_{posture}_{face}",
                                        0, 0, FIG_W, FIG_H)))
    move = []
    for t in types:
        for d in DIRECTIONS:
            move.append(factory(f"{t}_{d}", anim(f"{t}_{d}", f"img_s1_{t}_walk_{d}", 0, 0, FIG_W, FIG_H,
                                                 WALK_FRAMES, 560)))
        move.append(factory(f"{t}_stay", img(f"{t}_stay", f"img_s1_{t}_stand_calm", 0, 0, FIG_W, FIG_H)))
    # A served client is shown by its station, in the station's own
    # coordinates: the figure stands where the station seats its client.
    def served_at(service):
        station = next(x[1] for x in SERVICES if x[0] == service)
        cx, cy = STATION_LOOKS[station][2][0]
        h, fy = SERVED_H[served_pose(service)]
        return cx - FEET_X, cy - fy, h

    service = []
    for t in types:
        for s in SERVICES:
            x, y, h = served_at(s[0])
            service.append(factory(f"{t}_{s[0]}", anim(f"{t}_{s[0]}", f"img_s1_{t}_served_{s[0]}", x, y, FIG_W,
                                                       h, 2, 900)))
    for s in SERVICES:  # any other client type: the lady's look
        x, y, h = served_at(s[0])
        service.append(factory(s[0], anim(s[0], f"img_s1_lady_served_{s[0]}", x, y, FIG_W, h, 2, 900)))
    service.append(factory("cash", img("cash", "img_s1_coins", 48, 12, 28, 28)))
    # The day's last service, the shop girl's goodbye at the desk.
    service.append(factory("hi", img("hi", "img_s1_sparkle_still", 48, 0, 48, 48)))
    icons = []
    for s in [x[0] for x in SERVICES] + ["cash"]:
        icons.append(factory(f"service_{s}", img(f"service_{s}", f"img_s1_wish_{s}", 0, 0, 52, 50)))
        icons.append(factory(f"service_{s}_unavailable",
                             img(f"service_{s}_unavailable", f"img_s1_wish_{s}_no", 0, 0, 52, 50)))
    for st in [x[0] for x in STATION_TYPES]:
        wish = {"fitting": "dress", "hats": "hat", "shoes": "shoes", "perfume": "perfume"}.get(st, "cash")
        icons.append(factory(f"station_{st}", img(f"station_{st}", f"img_s1_wish_{wish}", 0, 0, 52, 50)))
    for mood_ in ("happy", "angry", "sad"):
        icons.append(factory(mood_, img(mood_, f"img_s1_mood_{mood_}", 6, 4, 40, 40)))
    return ("<animation_pools>"
            + pool("ClientStationMood", [("client_type", "yes"), ("client_animation_name", "yes"),
                                         ("patience", "no")], mood)
            + pool("ClientMove", [("client_type", "yes"), ("direction", "yes"), ("patience", "no")], move)
            + pool("ClientService", [("client_type", "no"), ("service", "yes")], service)
            + pool("Icon", [("icon_type", "yes"), ("name", "no")], icons)
            + "</animation_pools>")


# The board's sounds: the names the board, stations and clients play, and
# the resources that play them.
BOARD_SOUNDS = [
    ("sound_new_client", "snd_s1_new_client"), ("sound_client_find", "snd_s1_client_find"),
    ("sound_client_sit", "snd_s1_client_sit"),
    ("sound_client_help_woman", "snd_s1_help"), ("sound_client_help_man", "snd_s1_help"),
    ("sound_client_help", "snd_s1_help"),
    ("sound_client_out_woman", "snd_s1_out"), ("sound_client_out_man", "snd_s1_out"),
    ("sound_client_out", "snd_s1_out"),
    ("sound_combo_first_woman", "snd_s1_combo_first"), ("sound_combo_first_man", "snd_s1_combo_first"),
    ("sound_combo_second_woman", "snd_s1_combo_second"), ("sound_combo_second_man", "snd_s1_combo_second"),
    ("sound_combo_charged_woman", "snd_s1_combo_charged"), ("sound_combo_charged_man", "snd_s1_combo_charged"),
    ("sound_combo_activate", "snd_s1_combo_activate"),
    ("sound_select", "snd_s1_select"), ("sound_deselect", "snd_s1_deselect"),
    ("sound_add_station", "snd_s1_add_station"), ("sound_service", "snd_s1_service"),
    ("sound_booklet_active", "snd_s1_booklet"), ("sound_booklet_fly", "snd_s1_booklet_fly"),
    ("sound_coffee", "snd_s1_coffee"), ("sound_trinket_fly", "snd_s1_trinket"),
    ("sound_target", "snd_s1_target"), ("sound_expert", "snd_s1_expert"),
    ("sound_insufficient_money", "snd_s1_no_money"), ("sound_purchase", "snd_s1_purchase"),
    ("sound_door", "snd_s1_door"), ("sound_cash", "snd_s1_cash"), ("sound_speedup", "snd_s1_speedup"),
    ("sound_level_complete", "snd_s1_level_complete"), ("sound_level_failed", "snd_s1_level_failed"),
] + [(s[0], "snd_s1_service") for s in SERVICES] + [("cash", "snd_s1_cash"), ("hi", "snd_s1_new_client")]
# (A worker at work plays the sound named by the service.)
SOUND_FILES = sorted({r[len("snd_s1_"):] for _, r in BOARD_SOUNDS})


def board_templates():
    """Everything a level board needs to show this salon: station, worker,
    tool and client templates, the hearts and badges, the effects, the
    animation pools and the sounds. The level screen puts it inside its
    widget "gameboard"."""
    out = ["<widgetfactories>"]
    for type_, _, _, _ in STATION_TYPES:
        for level in range(1, (1 if type_ == "wait" else UPGRADES) + 1):
            out.append(station_template(type_, level))
    for kind, _, _, _ in WORKERS:
        out.append(worker_template(kind, 1))
    out += tool_templates()
    for t in CLIENT_TYPES:
        out.append(client_template(t[0]))
    out.append(hearts("patience", "img_s1_heart"))
    out.append(hearts("patience_vip", "img_s1_heart_vip"))
    out.append(factory("vip_badge", img("vip_badge", "img_s1_vip_badge", 0, 0, 48, 26)))
    out.append(factory("client_alert_widget",
                       '<widget type="group_widget" name="client_alert" visible="yes" timetolive="1600"><widgets>'
                       + anim("blink", "img_s1_alert", FEET_X + 10, 60, 32, 32, 2, 500) + "</widgets></widget>"))
    out.append(factory("client_surface_widget",
                       '<widget type="rect_widget" name="drag_surface" visible="yes" width="4" height="4" '
                       'color="$00000000" extraparams="\\surface="/>'))
    out.append(factory("client_fake_service_animation",
                       img("fake", "img_s1_sparkle_still", 0, 0, 48, 48)))
    out.append(factory("queue",
                       '<widget type="group_widget" name="%name%queue" visible="yes" anchor_left="%anchor_left%" '
                       'anchor_top="%anchor_top%" z="%z%"><widgets>'
                       + img("badge", "img_s1_queue", 0, 0, 30, 30)
                       + '<widget type="text_widget" name="number" resourcename="font_button" anchor_left="-5" '
                         'anchor_top="-3" width="40" height="34" text="%text%" textalign="center" '
                         'textvertalign="middle" visible="yes"/></widgets></widget>'))
    out.append(factory("service_cost",
                       '<widget type="text_widget" name="cost%name%" resourcename="font_button" '
                       'anchor_left="%anchor_left%" anchor_top="%anchor_top%" width="80" height="30" '
                       'text="+%service_cost%" textalign="center" visible="yes" timetolive="900" z="16000"/>'))
    for i, (_, _, pic) in enumerate(TRINKETS):
        out.append(factory(f"trinket{i}", img("trinket%name%", f"img_s1_{pic}", "%anchor_left%", "%anchor_top%",
                                             44, 44, extra=' z="%z%"')))
    out.append("</widgetfactories>")
    out.append(pools_xml())
    out.append("<sounds>" + "".join(f'<sound name="{n}" resourcename="{r}"/>' for n, r in BOARD_SOUNDS) +
               "</sounds>")
    return "\n".join(out)


# ---------------------------------------------------------------- the shop
# What the shop sells here: each station's next look (price of the step
# from that level; "recommend": the smaller, the sooner the shop points at
# it) and the shoe assistant.
SHOP_UPGRADES = {  # station type -> (price 1 to 2, price 2 to 3)
    "fitting": (300, 700), "shoes": (320, 720), "hats": (340, 760), "perfume": (360, 800), "cash": (280, 650),
}
# The station the assistant serves and her fee (None: nobody for hire).
SHOP_HIRE = ("shoes", 900)
SHOP_SOUNDS = [("sound_buy_item", "snd_s1_purchase"), ("sound_inf_money", "snd_s1_no_money"),
               ("sound_new_medal", "snd_s1_expert")]


def shop_items_xml():
    out = ['<shop_items><group name="station_types">']
    for rank, (type_, prices) in enumerate(SHOP_UPGRADES.items()):
        out.append(f'<item_type name="{type_}">' + "".join(
            f'<item name="{level}">{p("cost", cost)}{p("recommend", 10 * level + rank)}'
            f'{p("tag_left", STATION_LOOKS[type_][0] // 2 - 56)}{p("tag_top", STATION_LOOKS[type_][1] // 3)}'
            # The arrow (52 high, centred on the item) points down at the
            # price tag from just above it, leaving the price in sight.
            f'{p("recommend_shift_top", STATION_LOOKS[type_][1] // 3 - 24 - STATION_LOOKS[type_][1] // 2)}</item>'
            for level, cost in enumerate(prices, start=1)) + "</item_type>")
    out.append("</group>")
    if SHOP_HIRE:
        # The assistant is the player's own choice: the shop does not point at her.
        kind, fee = SHOP_HIRE
        out.append(f'<group name="workers"><item_type name="{kind}"><item name="0">{p("cost", fee)}'
                   f'{p("tag_left", FIG_W // 2 - 56)}{p("tag_top", FIG_H // 3)}</item></item_type></group>')
    out.append("</shop_items>")
    return "".join(out)


def shop_pools_xml():
    """The shop's pictures: "ShopItem" by group, type and level (level 0, a
    piece not owned yet, shows nothing), "ShopItemContour" the area that
    takes the mouse."""
    pictures, contours = [], []

    def add(group, type_, levels, look, w, h):
        for level in range(0, levels + 1):
            key = f"{group}_{type_}_{level}"
            body = look(level) if level > 0 else f'<widget type="group_widget" name="{key}" visible="yes"/>'
            pictures.append(factory(key, body))
        contours.append(factory(f"{group}_{type_}",
                                f'<widget type="rect_widget" name="contour" anchor_left="0" anchor_top="{h // 4}" '
                                f'width="{w}" height="{h - h // 4}" color="$00000000" visible="yes"/>'))

    for type_, _, _, _ in STATION_TYPES:
        w, h = STATION_LOOKS[type_][:2]
        most = 1 if type_ == "wait" else UPGRADES
        add("station_types", type_, most, lambda lv, t=type_, w=w, h=h: img(f"{t}{lv}", f"img_s1_{t}{lv}", 0, 0, w, h),
            w, h)
    for kind, _, _, _ in WORKERS:
        add("workers", kind, 1, lambda lv, k=kind: anim(f"{k}{lv}", f"img_s1_{k}_stand", 0, 0, FIG_W, FIG_H, 2, 1400),
            FIG_W, FIG_H)
    add("tools", "booklet", 1, lambda lv: img(f"booklet{lv}", "img_s1_booklet_stand", 0, 0, 70, 110), 70, 110)
    add("tools", "coffee", 1, lambda lv: img(f"coffee{lv}", "img_s1_coffee", 0, 0, 90, 130), 90, 130)
    parts = [("groupname", "yes"), ("item_type_name", "yes"), ("upgrade_level", "yes")]
    return ("<animation_pools>" + pool("ShopItem", parts, pictures) +
            pool("ShopItemContour", parts[:2], contours) + "</animation_pools>")


def shop_board():
    """The shop board's own part of the salon: its pictures, what it sells
    and its sounds (the shop screen adds its item and price templates)."""
    return "\n".join([shop_pools_xml(), shop_items_xml(),
                      "<sounds>" + "".join(f'<sound name="{n}" resourcename="{r}"/>' for n, r in SHOP_SOUNDS) +
                      "</sounds>"])


def screen_effects():
    """The level screen's effects: the day's opening banner, its end (won
    or lost) and the money a client pays."""
    banner = ('<widget type="group_widget" name="{name}" visible="yes" anchor_left="212" anchor_top="250" '
              'timetolive="{ttl}" extraparams="\\gameboard_control={extra}"><widgets>'
              + img("ribbon", "{res}", 0, 0, 600, 200)
              + '<widget type="text_widget" name="caption" resourcename="font_title" anchor_left="60" '
                'anchor_top="68" width="480" height="60" text="{text}" textalign="center" '
                'textvertalign="middle" visible="yes" z="1"/></widgets></widget>')
    return ("<widgetfactories>"
            + factory("scenario_start_level", banner.format(name="scenario_start_level", ttl=1800, extra="\\text=%text%",
                                                            res="img_s1_banner_start", text="%text%"))
            + factory("level_complete", banner.format(name="level_complete", ttl=2200, extra="",
                                                      res="img_s1_banner_complete", text="%s1_day_complete%"))
            + factory("ps_level_complete", anim("ps_level_complete", "img_s1_confetti", 212, 120, 600, 300, 6,
                                                1200, loop="no", extra=' timetolive="2200" extraparams="\\gameboard_control="'))
            + factory("scenario_level_failed", banner.format(name="level_failed", ttl=2200, extra="",
                                                             res="img_s1_banner_failed", text="%s1_day_failed%"))
            + factory("client_money",
                      '<widget type="group_widget" name="money_%name%" visible="yes" anchor_left="%anchor_left%" '
                      'anchor_top="%anchor_top%" timetolive="900" extraparams="\\gameboard_control=\\money=%money%'
                      '\\tip=%tip%"><widgets>' + img("coin", "img_s1_coins", 0, 0, 28, 28)
                      + '<widget type="text_widget" name="sum" resourcename="font_button" anchor_left="30" '
                        'anchor_top="-2" width="90" height="32" text="+%money%" textalign="left" visible="yes"/>'
                        '</widgets></widget>')
            # A client at the cash desk won over by the shop girl's charm
            # (her charm medals): a heart over her head for a moment.
            + factory("charity",
                      '<widget type="group_widget" name="charity_%name%" visible="yes" anchor_left="%anchor_left%" '
                      'anchor_top="%anchor_top%" timetolive="1000" extraparams="\\gameboard_control="><widgets>'
                      + img("heart", "img_s1_charity", -20, 10, 40, 40) + "</widgets></widget>")
            + "</widgetfactories>")


# ---------------------------------------------------------------- resources

def resources_xml(pictures):
    """pictures: (resource name, data path) of every picture of the salon."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- The first salon: its pictures and board sounds (generated by content/src/salon1.py). -->",
           "<resources>", "  <content>"]
    for name, path in pictures:
        out.append(f'    <resource name="{name}" type="ImageResource" file="{path}" format="png"/>')
    for name in SOUND_FILES:
        out.append(f'    <resource name="snd_s1_{name}" type="SoundResource" file="data\\sounds\\s1_{name}.wav" '
                   f'maxplaybacks="3" master_volume="85"/>')
    out.append('    <resource name="music_s1_day" type="MusicResource" file="data\\music\\salon1_day.ogg" format="ogg"/>')
    out.append('    <resource name="music_map" type="MusicResource" file="data\\music\\map.ogg" format="ogg"/>')
    out += ["  </content>", "</resources>", ""]
    return "\n".join(out)


# ---------------------------------------------------------------- the walks

def footprints():
    """Where furniture stands on the floor: the lower part of each picture
    (stations and tools), a little smaller than the drawing."""
    out = []
    for type_, item, x, y in STATIONS:
        w, h = STATION_LOOKS[type_][:2]
        out.append((f"{type_}{item}", x + 6, y + h * 0.55, x + w - 6, y + h - 4))
    for kind, item, x, y in TOOLS:
        w, h = {"booklet": (70, 110), "coffee": (90, 130)}[kind]
        out.append((f"{kind}{item}", x + 10, y + h * 0.6, x + w - 10, y + h - 4))
    return out


def walk_crossings():
    """Legs of the walks that cross furniture: every segment of both graphs,
    and the last leg from the nearest spot of a graph to each place a person
    walks to (a client to its seat or the cash queue, the worker to its
    place at a station). A leg may end in the furniture it leads to."""
    feet = footprints()

    def crossing(a, b, own):
        n = max(1, int(math.dist(a, b) // 3))
        for i in range(n + 1):
            px, py = a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n
            for name, x1, y1, x2, y2 in feet:
                if name != own and x1 < px < x2 and y1 < py < y2:
                    return name
        return None

    found = []
    for spots, segments in ((CLIENT_SPOTS, CLIENT_SEGMENTS), (WORKER_SPOTS, WORKER_SEGMENTS)):
        at = {n: (x, y) for n, x, y in spots}
        for a, b in segments:
            hit = crossing(at[a], at[b], None)
            if hit:
                found.append(f"{a}-{b} crosses {hit}")
    for type_, item, x, y in STATIONS:
        _, _, clients, worker, _ = STATION_LOOKS[type_]
        legs = [(CLIENT_SPOTS, (x + cx, y + cy)) for cx, cy in (clients if type_ in ("wait", "cash") else [])]
        if worker:
            legs.append((WORKER_SPOTS, (x + worker[0], y + worker[1])))
        for spots, target in legs:
            near = min(spots, key=lambda s: math.dist((s[1], s[2]), target))
            hit = crossing((near[1], near[2]), target, f"{type_}{item}")
            if hit:
                found.append(f"{near[0]} to {type_}{item} {target} crosses {hit}")
    return found


def write(root):
    crossings = walk_crossings()
    if crossings:
        sys.exit("walks cross furniture:\n" + "\n".join(crossings))
    import make_salon1_art
    pictures = make_salon1_art.draw_all(os.path.join(root, "art"))
    os.makedirs(os.path.join(root, "data", "levels", "salon1"), exist_ok=True)
    for n in range(1, len(LEVELS) + 1):
        with open(os.path.join(root, "data", "levels", "salon1", f"day{n:02d}.xml"), "w", encoding="utf-8") as f:
            f.write(level_file(n))
    with open(os.path.join(root, "data", "res", "salon1.xml"), "w", encoding="utf-8") as f:
        f.write(resources_xml(pictures))


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    write(sys.argv[1])
