# Writes content/data/ini/Kalio.ini, the game definition: parameters,
# cursors, resource files, game sounds, every screen up to the main menu and
# the screens around a day (the map, the level, the statistics).
# The screens share one look (a cream card with a ribbon
# title, pill buttons), so they are built from the small helpers below; the
# written file is committed and is what the game reads.
#
# run: python3 make_game_definition.py ../data/ini/Kalio.ini
import sys
from xml.sax.saxutils import quoteattr

PLUM = "$FF5B3A4A"      # running text on cream
BERRY = "$FF9E2F5A"     # selected rows, names
GOLD = "$FFA8782A"      # table headings
# Laid by the game over the screens below an open dialog (alpha first): a
# soft plum veil, so the dialog stands out and the menu behind it, cut by the
# card, reads as background.
DIM = "$664A2340"


def attrs(d):
    return "".join(f" {k}={quoteattr(str(v))}" for k, v in d.items())


class W:
    """One widget element with optional children (and extra raw XML)."""

    def __init__(self, type_, name, children=None, raw="", **a):
        self.type, self.name, self.children, self.raw, self.a = type_, name, children or [], raw, a

    def xml(self, ind):
        pad = "  " * ind
        head = f'{pad}<widget type="{self.type}" name="{self.name}"{attrs(self.a)}'
        if not self.children and not self.raw:
            return head + "/>\n"
        out = head + ">\n"
        if self.raw:
            out += "".join(pad + "  " + line + "\n" for line in self.raw.strip("\n").split("\n"))
        if self.children:
            out += f"{pad}  <widgets>\n"
            out += "".join(c.xml(ind + 2) for c in self.children)
            out += f"{pad}  </widgets>\n"
        return out + f"{pad}</widget>\n"


def image(name, res, x, y, w, h, visible="yes", **a):
    return W("image_widget", name, resourcename=res, anchor_left=x, anchor_top=y, width=w, height=h,
             visible=visible, **a)


def text(name, font, x, y, w, h, value, align="center", valign="middle", color=None, visible="yes", **a):
    extra = {}
    if color:
        extra = {"drawmode": "fillcolor", "fillcolor": color}
    return W("text_widget", name, resourcename=font, anchor_left=x, anchor_top=y, width=w, height=h,
             text=value, textalign=align, textvertalign=valign, visible=visible, **extra, **a)


def button(name, x, y, caption, small=False, **a):
    """A pill button: the face is 232 (small: 180) by 50; the art has 4 px of
    room around it for the rim glow and the shadow."""
    w = 180 if small else 232
    pre = "img_button_small_" if small else "img_button_"
    kids = [
        image("image_normal", pre + "normal", -4, -4, w + 8, 64, visible="no"),
        image("image_selected", pre + "hover", -4, -4, w + 8, 64, visible="no"),
        image("image_disabled", pre + "disabled", -4, -4, w + 8, 64, visible="no"),
        text("caption", "font_button", 0, 0, w, 48, caption, z=1),
    ]
    a.setdefault("visible", "yes")
    return W("ButtonControl", name, kids, anchor_left=x, anchor_top=y, width=w, height=50, enabled="yes",
             mousestop="yes", **a)


def round_button(name, x, y, glyph, **a):
    kids = [image(f"image_{s}", f"img_round_{glyph}_{art}", -2, -2, 52, 52, visible="no")
            for s, art in (("normal", "normal"), ("selected", "hover"), ("disabled", "disabled"))]
    return W("ButtonControl", name, kids, anchor_left=x, anchor_top=y, width=48, height=48, enabled="yes",
             visible="yes", mousestop="yes", **a)


def checkbox(name, x, y, caption):
    kids = [image(f"image_{c}_{s}", f"img_check_{'on' if c == 'check' else 'off'}_{art}", -2, -2, 44, 44,
                  visible="no")
            for c in ("check", "uncheck")
            for s, art in (("normal", "normal"), ("selected", "hover"), ("disabled", "disabled"))]
    kids.append(text("label", "font_body", 54, 0, 360, 40, caption, align="left", color=PLUM))
    return W("CheckBoxControl", name, kids, anchor_left=x, anchor_top=y, width=410, height=40, enabled="yes",
             visible="yes", mousestop="yes")


# Show and hide: the window's snapshot steps through rising (or falling)
# opacities. The steps are plain surface widgets, so the fade needs no
# time functions.
SHOW_LEVELS = [50, 100, 150, 195, 230]
HIDE_LEVELS = [210, 160, 110, 60]


def fade(name, levels, duration):
    steps = "\n".join(
        f'      <widget type="surface_widget" name="step{i}" visible="no" transparentlevel="{lv}" '
        f'aliases="\\surface1=surface"/>' for i, lv in enumerate(levels))
    return (f'  <widget type="func_appearance_effect" name="{name}" visible="no" durationtime="{duration}" '
            f'surfaceparamname="steps/surface1" sound_effect_name="sound_effect_silent">\n'
            f'    <widgets>\n'
            f'     <widget type="sequience_transition_effect" name="steps" visible="yes" durationtime="{duration}">\n'
            f'      <widgets>\n{steps}\n      </widgets>\n'
            f'     </widget>\n'
            f'    </widgets>\n'
            f'  </widget>')


EFFECTS = ('<effects type="appearance_effects" name="effects" visible="yes">\n <widgets>\n'
           + fade("show_effect", SHOW_LEVELS, 220) + "\n" + fade("hide_effect", HIDE_LEVELS, 180)
           + "\n </widgets>\n</effects>")

# The three card sizes: picture size, card offset inside the picture, card size.
# The small cards' top: below the main menu's logo, so that their ribbon
# does not cross its lettering (which ends about 222 px down).
SMALL_TOP = 252

PANELS = {
    "small": (520, 320, 480, 260),
    "medium": (580, 480, 540, 420),
    "large": (660, 620, 620, 560),
}


def dialog(panel, top, title, content):
    """A dialog window body: the card centred across the screen at card top
    `top`, the ribbon title, then `content` given in
    card coordinates (0, 0 = the card's top-left corner). Everything ends up
    a direct child of the window: the screens find their widgets there and
    only the window's own children take part in the keyboard's tab order."""
    pw, ph, cw, ch = PANELS[panel]
    cx, cy = (1024 - pw) // 2 + 20, top
    ribbon_w = min(cw - 60, 360)
    # No full-screen backdrop in the window: a screen whose window covers the
    # whole screen hides the screens below it from drawing, so a translucent
    # backdrop would be painted over its own last frame wherever something
    # changes. The dialog screens carry a dim colour instead, which the game
    # lays over the screens below as it paints them (dialog_screen).
    out = [image("panel", f"img_panel_{panel}", cx - 20, cy - 30, pw, ph),
           text("title", "font_title", cx + (cw - ribbon_w) // 2, cy - 16, ribbon_w, 54, title, z=1)]
    for w in content:
        w.a["anchor_left"] = w.a.get("anchor_left", 0) + cx
        w.a["anchor_top"] = w.a.get("anchor_top", 0) + cy
        out.append(w)
    return out


def dialog_screen(type_, name, children, **screen_attrs):
    """A dialog: a screen over another that dims it."""
    return screen(type_, name, children, dim_color=DIM, **screen_attrs)


def screen(type_, name, children, cursor="", extra_window="", extra_screen="", **screen_attrs):
    a = {"cursor_name": cursor} if cursor else {}
    a.update(screen_attrs)
    out = f'  <gamescreen type="{type_}" name="{name}"{attrs(a)}>\n'
    out += '   <window left="0" top="0" visible="no">\n'
    out += "".join("    " + line + "\n" for line in EFFECTS.split("\n"))
    if extra_window:
        out += "".join("    " + line + "\n" for line in extra_window.strip("\n").split("\n"))
    out += "    <widgets>\n" + "".join(c.xml(3) for c in children) + "    </widgets>\n"
    out += "   </window>\n"
    if extra_screen:
        out += "".join("   " + line + "\n" for line in extra_screen.strip("\n").split("\n"))
    out += "  </gamescreen>\n"
    return out


# ---------------------------------------------------------------- screens

def splash_logos():
    def step(name, res, w, h):
        blink = W("blink_widget", "logo", resourcename=res, anchor_left=(1024 - w) // 2,
                  anchor_top=(768 - h) // 2 - 20, width=w, height=h, visible="yes", firstperiod=700,
                  secondperiod=1,
                  start_transparentlevel=0, peak_transparentlevel=255, end_transparentlevel=255)
        return W("group_widget", name, [blink], visible="no")
    seq = W("SequenceControl", "logos", [step("studio", "img_studio_logo", 480, 300),
                                          step("game", "img_game_logo", 600, 250)],
            anchor_left=0, anchor_top=0, width=1024, height=768, step_duration_time=2600,
            enabled="yes", visible="yes", mousestop="yes")
    bg = W("rect_widget", "background", anchor_left=0, anchor_top=0, width=1024, height=768,
           color="$FFFFF8EE", visible="yes")
    return screen("GameScreenSplashLogos", "GS_SplashLogos", [bg, seq], cursor="cursor_none")


def splash():
    loading = W("group_widget", "image_loading", [
        text("caption", "font_welcome", 212, 500, 600, 44, "%loading%"),
        image("groove", "img_progress_groove", 360, 556, 304, 32),
        W("ProgressBarControl", "progress", [image("bar", "img_progress_fill", 0, 0, 292, 20)],
          anchor_left=366, anchor_top=562, width=292, height=20, enabled="yes", visible="yes"),
    ], visible="yes")
    loaded = W("group_widget", "image_loaded", [
        text("caption", "font_welcome", 212, 500, 600, 44, "%boutique_ready%"),
    ], visible="no")
    play = button("button_play", 396, 560, "%btn_play%")
    play.a["visible"] = "no"
    return screen("GameScreenSplashProgress", "GS_Splash", [
        image("background", "img_loading_background", 0, 0, 1024, 768),
        image("logo", "img_game_logo", 212, 150, 600, 250),
        loading, loaded, play,
    ], cursor="cursor_none", wait_button_name="button_play", TotalUpdates=44)


def main_menu():
    x = 352
    kids = [
        image("background", "img_main_background", 0, 0, 1024, 768),
        image("logo", "img_game_logo", 172, 22, 600, 250),
        text("welcome_message", "font_welcome", 172, 268, 600, 44, "%welcome%"),
        button("button_play", x, 336, "%btn_start%", actiontype="showgamescreen", gamescreenname="GS_Map"),
        button("button_profiles", x, 402, "%btn_players%", actiontype="showgamescreen",
               gamescreenname="GS_UserProfiles"),
        button("button_options", x, 468, "%btn_options%", actiontype="showgamescreen",
               gamescreenname="GS_Options"),
        button("button_highscores", x, 534, "%btn_highscores%", actiontype="showgamescreen",
               gamescreenname="GS_HighScores"),
        button("button_quit", x, 600, "%btn_quit%", actiontype="showgamescreen", gamescreenname="GS_Quit"),
    ]
    musics = '<musics>\n <music name="music_background" resourcename="music_menu"/>\n</musics>'
    return screen("KalioGameScreenMain", "GS_Main", kids, extra_window=musics, extra_screen=salon_definitions())


def volume_row(key, y, label, bar, down, up):
    group = W("group_widget", bar, [
        image("groove", "img_volume_groove", 0, 0, 204, 32),
        W("ProgressBarControl", "progressbar", [image("bar", "img_volume_fill", 0, 0, 192, 20)],
          anchor_left=6, anchor_top=6, width=192, height=20, enabled="yes", visible="yes"),
        text("label", "font_body", 264, 0, 56, 32, "", align="right", color=PLUM),
    ], anchor_left=186, anchor_top=y + 8, visible="yes")
    return [
        text(f"caption_{key}", "font_body", 36, y, 90, 48, label, align="left", color=PLUM),
        round_button(down, 130, y, "minus"),
        group,
        round_button(up, 396, y, "plus"),
    ]


def options():
    content = [
        checkbox("checkbox_screenmode", 60, 60, "%opt_fullscreen%"),
        checkbox("checkbox_widescreenmode", 60, 108, "%opt_widescreen%"),
        checkbox("checkbox_showhints", 60, 156, "%opt_showhints%"),
    ]
    content += volume_row("sound", 218, "%opt_sound%", "bar_soundvolume", "button_volumesound_down",
                          "button_volumesound_up")
    content += volume_row("music", 278, "%opt_music%", "bar_musicvolume", "button_volumemusic_down",
                          "button_volumemusic_up")
    content.append(button("button_close", 154, 348, "%btn_close%"))
    # Below the logo: the ribbon clears the lettering.
    return dialog_screen("KalioGameScreenOptions", "GS_Options", dialog("medium", 252, "%title_options%", content))


def new_user():
    edit = W("EditControl", "edit_name", [
        image("frame", "img_edit_box", -2, -2, 364, 58),
        text("text", "font_body", 18, 8, 324, 34, "", align="left", valign="top", color=PLUM, z=1),
        image("cursor", "img_edit_caret", 18, 10, 4, 30, z=2),
    ], anchor_left=60, anchor_top=96, width=360, height=50, max=16, enabled="yes", tabstop="yes",
        visible="yes", mousestop="yes")
    content = [
        text("prompt", "font_body", 20, 40, 440, 40, "%prompt_name%", color=PLUM),
        edit,
        button("button_ok", 40, 180, "%btn_ok%", small=True),
        button("button_cancel", 260, 180, "%btn_cancel%", small=True),
    ]
    return dialog_screen("GameScreenNewUser", "GS_NewUser", dialog("small", SMALL_TOP, "%title_newuser%", content))


def query(type_, name, title, message, yes, no=None, extra=None, message_height=118):
    content = [text("message", "font_body", 30, 48, 420, message_height, message, color=PLUM, multiline="yes")]
    content += extra or []
    if no:
        content += [button(yes[0], 40, 180, yes[1], small=True), button(no[0], 260, 180, no[1], small=True)]
    else:
        content.append(button(yes[0], 150, 180, yes[1], small=True))
    return dialog_screen(type_, name, dialog("small", SMALL_TOP, title, content))


def profiles():
    listbox = W("ListBoxControl", "listbox_profiles", [
        image("frame", "img_listbox_frame", 0, 0, 404, 264),
        W("rect_widget", "image_contentbox", anchor_left=18, anchor_top=24, width=330, height=216,
          color="$00000000", visible="no"),
        image("image_selectedbackground", "img_listbox_selection", 0, 0, 330, 36, visible="no"),
        text("text", "font_body", 0, 0, 330, 36, "", visible="no", color=PLUM),
        round_button("button_up", 352, 20, "up"),
        round_button("button_down", 352, 196, "down"),
    ], anchor_left=108, anchor_top=56, width=404, height=264, rowheight=36, color=PLUM, selectedcolor=BERRY,
        enabled="yes", tabstop="yes", visible="yes", mousestop="yes")
    content = [
        listbox,
        button("button_create", 110, 360, "%btn_newplayer%", small=True),
        button("button_delete", 330, 360, "%btn_delete%", small=True),
        button("button_ok", 110, 450, "%btn_ok%", small=True),
        button("button_cancel", 330, 450, "%btn_cancel%", small=True),
    ]
    return dialog_screen("GameScreenUserProfiles", "GS_UserProfiles",
                         dialog("large", 104, "%title_players%", content))


def high_scores():
    cells = [
        text("cell_player", "font_body", 64, 0, 236, 36, "", align="left", color=PLUM, visible="no"),
        text("cell_level", "font_body", 300, 0, 120, 36, "", color=PLUM, visible="no"),
        text("cell_score", "font_body", 420, 0, 124, 36, "", align="right", color=PLUM, visible="no"),
    ]
    columns = ('<columns>\n <column name="Player" widgetname="cell_player"/>\n'
               ' <column name="Level" widgetname="cell_level"/>\n'
               ' <column name="Score" widgetname="cell_score"/>\n</columns>')
    grid = W("HighScoresGridControl", "high_scores_grid", cells, raw=columns, anchor_left=30, anchor_top=86,
             width=560, height=360, rowheight=36, color=PLUM, selectedcolor=BERRY,
             column_name_with_format_number="Score", enabled="yes", visible="yes", mousestop="yes")
    places = text("places", "font_body", 30, 90, 54, 360, "1.\n2.\n3.\n4.\n5.\n6.\n7.\n8.\n9.\n10.",
                  align="right", valign="top", color=GOLD, multiline="yes", textlineheight=36)
    content = [
        image("rows", "img_table_rows", 30, 86, 560, 360),
        text("head_player", "font_small", 94, 50, 236, 30, "%hs_player%", align="left", color=GOLD),
        text("head_level", "font_small", 330, 50, 120, 30, "%hs_level%", color=GOLD),
        text("head_score", "font_small", 450, 50, 124, 30, "%hs_score%", align="right", color=GOLD),
        places, grid,
        button("button_clear", 110, 474, "%btn_clear%", small=True, actiontype="showgamescreen",
               gamescreenname="GS_ClearHighScores"),
        button("button_close", 330, 474, "%btn_close%", small=True, actiontype="closegamescreen"),
    ]
    musics = '<musics>\n <music name="music_background" resourcename="music_highscores"/>\n</musics>'
    return dialog_screen("KalioGameScreenHighScores", "GS_HighScores",
                         dialog("large", 104, "%title_highscores%", content), extra_window=musics)


def delete_profile():
    name = text("label_user_profile_name", "font_welcome", 20, 114, 440, 44, "", color=BERRY, z=1)
    return query("GameScreenQueryDeleteProfile", "GS_QueryDeleteProfile", "%title_deleteplayer%",
                 "%query_deleteplayer%", ("button_yes", "%btn_yes%"), ("button_no", "%btn_no%"), extra=[name],
                 message_height=64)


# ---------------------------------------------------------------- salons
# Each salon keeps its definitions, level files, art and resources in its
# own module (content/src/salon1.py); here they only join the game: the
# main screen carries the level references, salons, services, client and
# station types, and the salon's resource file is loaded with the others.
import salon1  # noqa: E402

SALON_RESOURCE_FILES = [
    ("salon1", "data\\res\\salon1.xml", "asynch"),
]


# The hints the boards ask for, in the order of the pictures of the screens'
# "hints" widgets: (name, its parameters). A hint is shown once a level at
# most; "show_always" "no" shows it once to a player; "level_max" ends it
# after the first days. The shop's hints ("hint_shop_" ...) are offered on
# their "level" while the player has not brought the item type to their
# "upgrade_level". Their texts are "%<name>%" in the language file.
HINTS = [
    ("hint_wait", {"level_max": 6}),
    ("hint_vip", {"show_always": "no"}),
    ("hint_deselect", {"level_max": 8}),
    ("hint_cash", {"level_max": 8}),
    ("hint_angel", {"show_always": "no"}),
    ("hint_queue", {"show_always": "no"}),
    ("hint_auto_exchange", {"show_always": "no"}),
    ("hint_unavailable_service", {"show_always": "no"}),
    ("hint_cash_queue", {"show_always": "no"}),
    ("hint_speedup_shoes", {"show_always": "no"}),
    ("hint_trinkets", {"show_always": "no"}),
]
SHOP_HINTS = [
    ("hint_shop_upgrade", {"level": 2, "group": "station_types", "item_type": "fitting", "upgrade_level": 2}),
]


def hints_xml():
    out = ["<hints>"]
    # A hint's "state" is its place among the hints of its screen.
    for state, (name, params) in [pair for hints in (HINTS, SHOP_HINTS) for pair in enumerate(hints)]:
        out.append(f'<hint name="{name}"><properties>' + "".join(
            f'<param name="{k}" value="{v}"/>' for k, v in [("state", state)] + list(params.items()))
                   + "</properties></hint>")
    out.append("</hints>")
    return "\n".join(out)


# The box of a hint (the level board places it beside its client).
HINT_W, HINT_H = 340, 170


def hint_cards(hints, dx=0, dy=0):
    """The "hints" widget of a screen: a plain card of the hint's box, moved
    by (dx, dy), its text picked by the hint's "state" (passed on to
    "texts") and the button that closes it."""
    return W("group_widget", "hints", [
        image("card", "img_panel_hint", dx - 20, dy - 30, HINT_W + 40, HINT_H + 60),
        W("states_widget", "texts", [
            text(f"hint{i}", "font_small", dx + 16, dy + 12, HINT_W - 32, 96, f"%{name}%", color=PLUM,
                 multiline="yes", visible="no") for i, (name, _) in enumerate(hints)
        ], visible="yes", extraparams=f"\\state=-1\\states_count={len(hints)}"),
        button("button_close", dx + (HINT_W - 180) // 2, dy + HINT_H - 58, "%btn_ok%", small=True),
    ], visible="no", mousestop="yes", z=20, aliases="\\state=texts/state")


def salon_definitions():
    return salon1.definitions() + "\n" + hints_xml()


# ------------------------------------------------------- around the day
# The map, the level, the statistics and the small screens around a day,
# in the menus' plain look; the salons' own art dresses them later.

MAP_LEVELS = 12
# Muted lettering on a locked day's pale pill.
MUTED = "$FF9C8CA4"

# A day on the map: a small pill button whose look follows the map's
# "state" for it (0 the day to play, 1 played, 2 played to its expert
# money, 3 locked). The button's faces and its lettering are states
# widgets, one child per state; "state" on the button reaches all three
# through its aliases. The day to play keeps the pink pill of the buttons,
# a day played is cream with a gold check (a gold star at its expert
# money), a locked day pale lilac with a lock.
DAY_W, DAY_H = 180, 50


def map_day(n, x, y):
    def faces(name, played, locked, current):
        return W("states_widget", name, [
            image(f"s{i}", res, -4, -4, DAY_W + 8, 64, visible="no")
            for i, res in enumerate((current, played, played, locked))
        ], visible="no", state=3)

    caption = f"%map_level{n}%"
    badge_w = DAY_W - 20
    # States 1 to 3: the caption in its colour beside the state's badge.
    badges = [("img_badge_check", 8, BERRY), ("img_badge_star", 7, BERRY), ("img_badge_lock", 8, MUTED)]
    look = W("states_widget", "look", [
        W("group_widget", "s0", [text("caption", "font_button", 0, 0, DAY_W, 48, caption)], visible="no"),
    ] + [
        W("group_widget", f"s{i}", [
            text("caption", "font_body", 0, 0, badge_w, 48, caption, color=color),
            image("badge", badge, DAY_W - 46, top, 32, 32),
        ], visible="no") for i, (badge, top, color) in enumerate(badges, start=1)
    ], visible="yes", state=3, z=1)
    kids = [
        faces("image_normal", "img_day_played_normal", "img_day_locked", "img_button_small_normal"),
        faces("image_selected", "img_day_played_hover", "img_day_locked", "img_button_small_hover"),
        look,
    ]
    return W("ButtonControl", f"button_level{n}", kids, anchor_left=x, anchor_top=y, width=DAY_W, height=DAY_H,
             enabled="yes", mousestop="yes", visible="yes", extraparams=f"\\level={n}",
             aliases="\\state=look/state,image_normal/state,image_selected/state")


def map_screen():
    levels = [map_day(n, 112 + 200 * ((n - 1) % 4), 296 + 100 * ((n - 1) // 4)) for n in range(1, MAP_LEVELS + 1)]
    # The map moves the glow onto the day to play and the player's pin
    # (the figure) stands on that day: its point rests on the pill's top
    # edge, in the middle.
    glow = W("group_widget", "PS_current_level", [image("glow", "img_day_glow", -20, -20, 220, 90)],
             visible="no")
    figure = W("group_widget", "personage", [image("pin", "img_map_pin", DAY_W // 2 - 22, -50, 44, 60)],
               visible="yes", z=5)
    map_group = W("group_widget", "map", [
        glow,
        W("group_widget", "levels", levels, visible="yes", mousestop="yes", z=1),
        figure,
    ], visible="yes", mousestop="yes", extraparams="\\MaxShiftLeft=0")
    kids = [
        image("background", "img_main_background", 0, 0, 1024, 768),
        text("title", "font_title", 312, 40, 400, 54, "%title_map%"),
        text("caption_earnings", "font_body", 172, 120, 300, 40, "%map_earnings%", align="right", color=PLUM),
        text("earnings", "font_welcome", 492, 120, 300, 40, "0", align="left", color=BERRY),
        text("caption_stars", "font_body", 172, 170, 300, 40, "%map_skills%", align="right", color=PLUM),
        text("stars", "font_welcome", 492, 170, 300, 40, "0", align="left", color=BERRY),
        map_group,
        button("button_start", 272, 620, "%btn_playday%"),
        button("button_menu", 520, 620, "%btn_mainmenu%"),
    ]
    musics = '<musics>\n <music name="music_background" resourcename="music_map"/>\n</musics>'
    return screen("KalioGameScreenMap", "GS_Map", kids, extra_window=musics)


def number_label(name, x, y, w, h):
    return W("NumLabelControl", name, [text("text", "font_welcome", 0, 0, w, h, "0", color=BERRY)],
             anchor_left=x, anchor_top=y, width=w, height=h, visible="yes", enabled="yes", animation="yes",
             maxincrementaldurationtime=600)


def level_screen():
    # The day's card: the money on its ribbon, the day's name, the goal and
    # the expert mark.
    panel = W("Kalio_info_control", "info_control", [
        image("card", "img_panel_info", 0, 0, 310, 200),
        number_label("money", 70, 24, 170, 40),
        text("level", "font_small", 28, 74, 254, 28, "", color=PLUM),
        text("caption_goal", "font_small", 40, 102, 110, 26, "%panel_goal%", align="left", color=GOLD),
        text("ScoreGoal", "font_small", 160, 102, 110, 26, "0", align="right", color=PLUM),
        text("caption_expert", "font_small", 40, 128, 110, 26, "%panel_expert%", align="left", color=GOLD),
        text("ScoreExpert", "font_small", 160, 128, 110, 26, "0", align="right", color=PLUM),
    ], anchor_left=714, anchor_top=-10, width=310, height=200, visible="yes", z=10)
    # The day's clock left of the card: the fan of the day opens from the
    # bottom as the day passes (the hand turns from 90 to -90 degrees and
    # carries the left half, the right half is the passed part cut out of a
    # half disc; both meet at the bow at closing time); "Closed" hangs over
    # it when the time is up.
    c = 50  # the pictures' centre
    clock = W("group_widget", "clock", [
        image("face", "img_clock_face", 0, 0, 100, 100),
        W("rotate_widget", "clock_hand", [image("hand", "img_clock_hand", 0, 0, 100, 100)], anchor_left=c,
          anchor_top=c, centerx=c, centery=c, angle=90, smooth="yes", visible="yes",
          extraparams="\\endangle=-90"),
        image("face_right", "img_clock_face_right", 0, 0, 100, 100),
        W("cutsector_widget", "passed_clock", [image("passed", "img_clock_passed", 0, 0, 100, 100)],
          centerx=c, centery=c, startangle=0, endangle=180, visible="yes"),
        image("cap", "img_clock_cap", 0, 0, 100, 100),
        W("group_widget", "closed", [
            image("sign", "img_clock_closed", 0, 0, 112, 44),
            text("caption", "font_button", 6, 6, 100, 32, "%clock_closed%"),
        ], anchor_left=-6, anchor_top=62, visible="no"),
    ], anchor_left=622, anchor_top=14, visible="yes", z=10)
    # A hint beside a client (or where the board puts it).
    hints = hint_cards(HINTS)
    # The tutorial's steps: a picture and a text each, shown one at a time
    # on a card on the free floor at the bottom, clear of the stations.
    steps = W("states_widget", "states", [
        W("group_widget", f"state{i}", [
            image("card", "img_panel_tutorial", -20, -30, 440, 190),
            image("picture", f"img_s1_tut_{key}", 14, 15, 160, 100),
            text("message", "font_small", 186, 10, 202, 110, f"%s1_tut_{key}%", align="left", color=PLUM,
                 multiline="yes"),
        ], visible="no") for i, key in enumerate(salon1.TUTORIAL_STEPS)
    ], anchor_left=430, anchor_top=628, visible="no", z=18,
        extraparams=f"\\state=-1\\states_count={len(salon1.TUTORIAL_STEPS) - 1}")
    kids = [
        image("background", "img_main_background", 0, 0, 1024, 768),
        W("GameBoardControlGame", "gameboard", raw=salon1.board_templates(), width=1024, height=768,
          enabled="yes", visible="yes", mousestop="yes", process_mouse_type="self_by_pos",
          extraparams=f"\\HintMessageWidth={HINT_W}\\HintMessageHeight={HINT_H}"),
        panel,
        clock,
        steps,
        W("group_widget", "scenario_group", raw=salon1.screen_effects(), visible="yes", z=15),
        hints,
        button("button_skip", 20, 700, "%btn_skip%", small=True, visible="no", z=10),
        button("button_menu", 824, 700, "%btn_pause%", small=True, z=10, actiontype="showgamescreen",
               gamescreenname="GS_MiniMenu"),
    ]
    musics = '<musics>\n <music name="music_background" resourcename="music_s1_day"/>\n</musics>'
    return screen("KalioGameScreenGame", "GS_Game", kids, extra_window=musics)


STAT_FACTORIES = """<widgetfactories>
 <widgetfactory type="WidgetFactory" name="stat_scenario">
  <widgetstring><widget type="KalioScenarioStatistics" name="stat_scenario" visible="yes" extraparams="\\delay=300"/></widgetstring>
 </widgetfactory>
 <widgetfactory type="WidgetFactory" name="stat_scenario_eff">
  <widgetstring><widget type="KalioScenarioStatisticsEfficiency" name="stat_scenario_eff" visible="yes" extraparams="\\time=2000"/></widgetstring>
 </widgetfactory>
 <widgetfactory type="WidgetFactory" name="scenario_make_visible_widgets">
  <widgetstring><widget type="scenario_make_visible_widgets" name="%name%_show" visible="yes" extraparams="%extraparams%"/></widgetstring>
 </widgetfactory>
</widgetfactories>"""


def statistics():
    def row(key, y, caption, visible="no"):
        return [text(f"caption_{key}", "font_body", 40, y, 260, 36, caption, align="left", color=PLUM),
                text(key, "font_body", 300, y, 160, 36, "0", align="right", color=BERRY, visible=visible)]
    content = []
    content += row("level_money", 40, "%stat_money%")
    content += row("level_tips", 80, "%stat_tips%")
    content += row("level_total_money", 120, "%stat_total%")
    content += row("client_served", 170, "%stat_served%", "yes")
    content += row("client_lost", 206, "%stat_lost%", "yes")
    content += row("client_no_served", 242, "%stat_not_served%", "yes")
    content += row("skill_points", 278, "%stat_skills%", "yes")
    content += [
        W("group_widget", "combos", [
            text("caption_combos", "font_small", 0, 0, 260, 30, "%stat_combos%", align="left", color=GOLD),
            text("combo_woman", "font_small", 260, 0, 80, 30, "0", align="right", color=PLUM, visible="no"),
            text("combo_man", "font_small", 340, 0, 80, 30, "0", align="right", color=PLUM, visible="no"),
        ], anchor_left=40, anchor_top=318, visible="yes"),
        W("group_widget", "minigames", [
            text("caption_efficiency", "font_small", 0, 0, 260, 30, "%stat_efficiency%", align="left",
                 color=GOLD),
            text("efficiency", "font_small", 260, 0, 160, 30, "", align="right", color=PLUM,
                 extraparams="\\Eff=-1"),
        ], anchor_left=40, anchor_top=318, visible="no"),
        text("stat_medal", "font_welcome", 40, 360, 540, 40, "%stat_medal%", color=BERRY, visible="no"),
        text("stat_medal_expert", "font_welcome", 40, 360, 540, 40, "%stat_medal_expert%", color=BERRY,
             visible="no"),
        W("group_widget", "Clients", visible="yes"),
        button("button_restart", 30, 430, "%btn_replay%", small=True, visible="no"),
        button("button_next", 220, 430, "%btn_continue%", small=True),
        button("button_map", 410, 430, "%btn_tomap%", small=True, visible="no"),
    ]
    return dialog_screen("KalioGameScreenStatistics", "GS_Statistics",
                         dialog("large", 104, "%title_statistics%", content), extra_window=STAT_FACTORIES)


def mini_menu():
    content = [
        button("button_unpause", 154, 40, "%btn_unpause%"),
        button("button_restart", 154, 106, "%btn_restart%"),
        button("button_options", 154, 172, "%btn_options%"),
        button("button_main_menu", 154, 238, "%btn_mainmenu%"),
    ]
    return dialog_screen("GameScreenQueryDialog", "GS_MiniMenu", dialog("medium", 200, "%title_pause%", content))


# Screens the day's flow opens that are still a short message: (name,
# title, message, buttons).
PLAIN_SCREENS = [
    ("GS_Replay", "%title_replay%", "%query_replay%", ("button_replay", "%btn_replay%"),
     ("button_cancel", "%btn_cancel%")),
    ("GS_ReplayUpdate", "%title_replay%", "%text_replay_update%", ("button_ok", "%btn_ok%"), None),
    ("GS_MyHall", "%title_hall%", "%text_hall%", ("button_close", "%btn_close%"), None),
    ("GS_Skills", "%title_skills%", "%text_skills%", ("button_close", "%btn_close%"), None),
    ("GS_ComicsIntro", "%title_story%", "%text_comics_intro%", ("button_close", "%btn_continue%"), None),
    ("GS_FinalHistory", "%title_story%", "%text_final_history%", ("button_close", "%btn_continue%"), None),
    ("GS_SelectLevel", "%title_map%", "%text_select_level%", ("button_close", "%btn_close%"), None),
    ("GS_LevelFailed", "%title_failed%", "%text_failed%", ("button_restart", "%btn_restart%"),
     ("button_exit", "%btn_tomap%")),
    ("GS_LevelInfo", "%title_level_info%", "%text_level_info_plain%", ("button_close", "%btn_open_salon%"), None),
    ("GS_UserCustoms", "%title_level_info%", "%text_level_info_plain%", ("button_ok", "%btn_open_salon%"), None),
    ("GS_HistoryEvent", "%title_story%", "%text_history_event%", ("button_close", "%btn_continue%"), None),
    ("GS_QueryMainMenu", "%title_pause%", "%query_main_menu%", ("button_yes", "%btn_yes%"),
     ("button_no", "%btn_no%")),
    ("GS_QueryRestart", "%title_pause%", "%query_restart%", ("button_yes", "%btn_yes%"),
     ("button_no", "%btn_no%")),
    ("GS_Tutorial", "%title_rules%", "%text_rules%", ("button_close", "%btn_close%"), None),
    ("GS_ComicsFinal", "%title_story%", "%text_comics_final%", ("button_close", "%btn_continue%"), None),
    ("GS_TutorialComplete", "%title_tutorial_complete%", "%text_tutorial_complete%",
     ("button_close", "%btn_continue%"), None),
]


def around_the_day():
    out = map_screen() + level_screen() + statistics() + mini_menu()
    for name, title, message, yes, no in PLAIN_SCREENS:
        out += query("GameScreenQueryDialog", name, title, message, yes, no)
    return out


# The skill medals sold on the medal board: per skill, in the order they are
# bought, (skill level it grants, first day it is offered on, price). The
# main worker's template carries what each level does (salon1.SKILLS).
MEDALS = {
    "charity": [(1, 2, 450), (2, 5, 850), (3, 9, 1300)],
    "speed": [(1, 2, 400), (2, 4, 800), (3, 8, 1250)],
}
MEDAL_STATES = ("locked", "selected", "owned", "available")  # the medal's "state" 0..3
MEDAL_W, MEDAL_H, MEDAL_RAD = 88, 96, 40


def medal(skill, level, first_day, cost, x):
    """One medal: a picture per state; the board reads the rest from its
    parameters."""
    pictures = [image(f"state_{s}", f"img_medal_{skill}{level}_{s}", 0, 0, MEDAL_W, MEDAL_H, visible="no")
                for s in MEDAL_STATES]
    key = f"medal_{skill}{level}"
    params = (f"\\skill={skill}\\upgrade_level={level}\\medal_level={first_day}\\cost={cost}"
              f"\\medal_rad={MEDAL_RAD}\\title_text=%{key}_title%\\desc_text=%{key}_desc%"
              f"\\hint_text=%{key}_hint%")
    return W("states_widget", f"{skill}{level}", pictures, anchor_left=x, anchor_top=0, visible="yes",
             state=0, extraparams=params)


def medal_board():
    """The medal board the player's own figure opens in the shop: a row of
    medals per skill, each row under its name and what the player has of it
    now; a medal's price under it while it can be bought; its title and
    description on a small card beside it while the pointer is on it. A
    chosen medal is bought through the purchase dialog. The salon has no
    mini-games: their row stays empty."""
    mx, my = (1024 - 660) // 2 + 20, 104
    # A price under an available medal (the board gives the medal's
    # position).
    medal_templates = (
        '<widgetfactories>\n'
        ' <widgetfactory type="WidgetFactory" name="cost_text"><widgetstring>\n'
        '  <widget type="group_widget" name="cost_%name%" visible="yes" anchor_left="%cost_left%" '
        'anchor_top="%cost_top%"><widgets>'
        f'<widget type="text_widget" name="price" visible="yes" resourcename="font_small" anchor_left="-6" '
        f'anchor_top="{MEDAL_H - 2}" width="{MEDAL_W + 12}" height="28" text="%cost%" textalign="center" '
        f'textvertalign="middle" drawmode="fillcolor" fillcolor="{GOLD}"/>'
        '</widgets></widget>\n'
        ' </widgetstring></widgetfactory>\n'
        '</widgetfactories>\n'
        '<sounds><sound name="sound_new_medal" resourcename="snd_s1_expert"/></sounds>')
    rows, texts = [], []
    for i, (skill, medals) in enumerate(MEDALS.items()):
        top = my + 44 + 206 * i
        texts += [
            text(f"caption_{skill}", "font_body", mx + 30, top, 560, 32, f"%medal_row_{skill}%", align="left",
                 color=BERRY, z=1),
            text(f"{skill}level_info", "font_small", mx + 30, top + 32, 560, 28, "", align="left", color=PLUM,
                 z=1),
        ]
        rows.append(W("group_widget", f"{skill}medals",
                      [medal(skill, level, day, cost, 180 * n) for n, (level, day, cost) in enumerate(medals)],
                      anchor_left=mx + 86, anchor_top=top + 68, visible="yes"))
    rows.append(W("group_widget", "minigamesmedals", visible="yes"))
    # The board puts the hint on the medal (no size to centre): its card
    # lies right of the medal.
    gap = MEDAL_W + 10
    hint = W("group_widget", "medal_hint", [
        image("card", "img_medal_hint", gap, 0, 268, 128),
        text("TitleText", "font_small", gap + 18, 14, 232, 28, "", color=BERRY),
        text("DescriptionText", "font_small", gap + 18, 42, 232, 66, "", color=PLUM, multiline="yes"),
    ], visible="no", z=3, extraparams="\\hint_width=0\\hint_height=0")
    kids = [
        image("panel", "img_panel_large", mx - 20, my - 30, 660, 620),
        text("title", "font_title", mx + 130, my - 16, 360, 54, "%title_medals%", z=1),
        *texts,
        W("group_widget", "medal_group", rows, visible="yes", z=1),
        W("group_widget", "costs", visible="yes", z=2),
        hint,
        button("button_close", mx + 200, my + 470, "%btn_close%", small=True, z=1),
    ]
    return W("Kalio_control_upgrade_skills", "Kalio_upgrade_skills_control", kids, raw=medal_templates,
             width=1024, height=768, visible="no", enabled="yes", mousestop="yes", z=25)


def shop():
    """The shop between two levels: the salon of the coming level on the
    board (its items, prices and pictures come with the salons), the money,
    the recommendation arrow, the description beside a hovered item, the
    purchase dialog and the medal board on cards of the menu's kit, and the
    way back to the level."""
    board_templates = (
        '<widgetfactories>\n'
        ' <widgetfactory type="WidgetFactory" name="shop_item"><widgetstring>\n'
        '  <widget type="shop_item" name="%name%" visible="yes" anchor_left="%anchor_left%" '
        'anchor_top="%anchor_top%"/>\n'
        ' </widgetstring></widgetfactory>\n'
        ' <widgetfactory type="WidgetFactory" name="cost_text"><widgetstring>\n'
        # A price tag: the price on a small pill where the salon puts it
        # on the item ("tag_left", "tag_top" of its price list).
        f'  <widget type="group_widget" name="CostText" visible="yes" anchor_left="%tag_left%" '
        f'anchor_top="%tag_top%" z="5"><widgets>'
        f'<widget type="image_widget" name="pill" resourcename="img_price_tag" anchor_left="0" '
        f'anchor_top="0" width="112" height="48" visible="yes"/>'
        f'<widget type="text_widget" name="price" visible="yes" resourcename="font_button" anchor_left="4" '
        f'anchor_top="4" width="104" height="32" text="%cost%" textalign="center" textvertalign="middle"/>'
        f'</widgets></widget>\n'
        ' </widgetstring></widgetfactory>\n'
        '</widgetfactories>\n' + salon1.shop_board())
    # The board shows the salon of the coming day as it stands, its hall
    # under the whole screen.
    board = W("GameBoardControlShop", "gameboard", raw=board_templates, anchor_left=0, anchor_top=0,
              width=1024, height=768, enabled="yes", visible="yes", mousestop="yes",
              process_mouse_type="self_by_pos")
    # The description of a hovered item: a small card the board places
    # beside it.
    background = W("group_widget", "bg_window", [
        image("card", "img_panel_small", 0, 0, 520, 320),
        text("text_recommend", "font_small", 40, 70, 440, 28, "%shop_recommended%", color=GOLD, visible="no",
             z=1),
    ], visible="yes")
    # The title on the card's ribbon, as the dialogs have it.
    description = W("group_widget", "DescriptionWindow", [
        background,
        text("TitleText", "font_title", 80, 14, 360, 54, "", z=1),
        text("DescriptionText", "font_body", 40, 100, 440, 130, "", color=PLUM, multiline="yes", z=1),
        text("CostText", "font_welcome", 40, 236, 440, 44, "", color=GOLD, z=1),
    ], visible="no", z=20)
    # The purchase dialog: buy and cancel, or only cancel when the money is
    # short.
    cx, cy = (1024 - 520) // 2 + 20, SMALL_TOP
    dialog_kids = [
        image("panel", "img_panel_small", cx - 20, cy - 30, 520, 320),
        text("TitleText", "font_title", cx + 60, cy - 16, 360, 54, "", z=1),
        text("DescriptionText", "font_body", cx + 30, cy + 48, 420, 80, "", color=PLUM, multiline="yes", z=1),
        text("CostText", "font_welcome", cx + 30, cy + 128, 420, 44, "", color=GOLD, z=1),
        text("InsufficientMoney", "font_small", cx + 30, cy + 150, 420, 30, "%shop_short%", color=BERRY,
             visible="no", z=1),
        W("group_widget", "buttons1", [
            button("button_buy", cx + 40, cy + 180, "%btn_buy%", small=True),
            button("button_cancel", cx + 260, cy + 180, "%btn_cancel%", small=True),
        ], visible="no", mousestop="yes", z=1),
        W("group_widget", "buttons2", [
            button("button_cancel", cx + 150, cy + 180, "%btn_cancel%", small=True),
        ], visible="no", mousestop="yes", z=1),
    ]
    purchase = W("Kalio_control_upgrade", "Kalio_upgrade_control", dialog_kids, visible="no", mousestop="yes", z=30)
    medals = medal_board()
    kids = [
        image("background", "img_main_background", 0, 0, 1024, 768),
        board,
        # The title on a ribbon of its own over the shop's wall: the band
        # (380 by 54) 30 px inside the picture, its tails either side.
        image("ribbon", "img_ribbon_title", 292, 6, 440, 76, z=1),
        text("title", "font_title", 322, 14, 380, 54, "%title_shop%", z=2),
        # The money on a card as the level's panel shows it: the sum on the
        # ribbon, its caption below.
        image("money_card", "img_panel_info", 0, -10, 310, 200, z=1),
        text("money_label", "font_small", 30, 74, 250, 30, "%shop_money%", color=PLUM, z=2),
        text("MoneyText", "font_welcome", 70, 14, 170, 40, "0", color=BERRY, z=2),
        W("group_widget", "scenario_group", visible="yes", z=10),
        image("text_recommend", "img_round_down_normal", 0, 0, 52, 52, visible="no", z=15),
        description, purchase, medals,
        # The shop's hints low in the middle, clear of the price tags.
        hint_cards(SHOP_HINTS, (1024 - HINT_W) // 2, 540),
        button("button_done", 772, 690, "%btn_done%", z=5),
    ]
    return screen("KalioGameScreenShop", "GS_Shop", kids)


# ------------------------------------------------------------------ game

PARAMS = [
    ("ScreenWidth", "1024"), ("ScreenHeight", "768"), ("ApplicationCaption", "Corvalindor"),
    ("FullScreenMode", "no"), ("WideScreenMode", "no"), ("IsAvailableWindowedMode", "yes"),
    ("IsAvailableWideScreenMode", "yes"), ("SoundVolume", "80"), ("MusicVolume", "60"), ("ShowHints", "yes"),
    ("ShowFPS", "no"), ("ShowRects", "no"),
]

def cursor(name, hotspot, group, unpressed, pressed):
    """A cursor drawn by a picture, and another while the button is held."""
    return (f' <cursor name="{name}" hotspotx="{hotspot[0]}" hotspoty="{hotspot[1]}">\n'
            f'  <widget type="group_widget" name="{group}" visible="yes">\n'
            '   <widgets>\n'
            f'    <widget type="image_widget" name="unpressed" resourcename="{unpressed}" width="40" height="44" visible="yes"/>\n'
            f'    <widget type="image_widget" name="pressed" resourcename="{pressed}" width="40" height="44" visible="no"/>\n'
            '   </widgets>\n'
            '  </widget>\n'
            ' </cursor>\n')


# The boards switch to "can_drag" over something to take and to "drag"
# while carrying it, and back to "default".
CURSORS = ('<cursors default_cursor_name="cursor_default">\n'
           + cursor("cursor_default", (3, 3), "arrow", "img_cursor", "img_cursor_pressed")
           + cursor("default", (3, 3), "arrow", "img_cursor", "img_cursor_pressed")
           + cursor("can_drag", (18, 8), "hand", "img_cursor_hand", "img_cursor_grab")
           + cursor("drag", (18, 20), "grab", "img_cursor_grab", "img_cursor_grab")
           + ' <cursor name="cursor_none">\n'
           '  <widget type="group_widget" name="nothing" visible="no"/>\n'
           ' </cursor>\n'
           '</cursors>')

RESOURCE_FILES = [
    ("fonts", "data\\res\\fonts.xml", "synch"),
    ("ui_base", "data\\res\\ui_base.xml", "synch"),
    ("splash", "data\\res\\splash.xml", "synch"),
    ("interface", "data\\res\\interface.xml", "asynch"),
    ("sounds", "data\\res\\sounds.xml", "asynch"),
    ("music", "data\\res\\music.xml", "asynch"),
] + SALON_RESOURCE_FILES

# Game-level sounds: every widget finds them at the end of its owner chain.
SOUNDS = [
    ("sound_buttonclick", "snd_click", {}),
    ("sound_effect", "snd_tick", {}),
    ("sound_show_window", "snd_show", {}),
    ("sound_hide_window", "snd_hide", {}),
    ("sound_checksoundvolume", "snd_chime", {}),
]


def game():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<game name="Kalio" type="Game" splashlogosgs="GS_SplashLogos" splashgs="GS_Splash" '
           'closequerygs="GS_Quit" maings="GS_Main">',
           ' <params>']
    out += [f'  <param name="{n}" value="{v}"/>' for n, v in PARAMS]
    out += [' </params>']
    out += [" " + line for line in CURSORS.split("\n")]
    out += [' <resourcefiles>']
    out += [f'  <resourcefile name="{n}" filename="{f}" loadmode="{m}"/>' for n, f, m in RESOURCE_FILES]
    out += [' </resourcefiles>', ' <sounds>']
    out += [f'  <sound name="{n}" resourcename="{r}"{attrs(a)}/>' for n, r, a in SOUNDS]
    out += [' </sounds>', ' <gamescreens>']
    text_ = "\n".join(out) + "\n"
    text_ += splash_logos() + splash() + main_menu() + options() + new_user() + profiles()
    text_ += query("GameScreenQueryDialog", "GS_QueryNotUniqueName", "%title_notunique%", "%query_notunique%",
                   ("button_ok", "%btn_ok%"))
    text_ += delete_profile() + high_scores() + around_the_day() + shop()
    text_ += query("GameScreenQueryDialog", "GS_NewRecord", "%title_newrecord%", "%query_newrecord%",
                   ("button_ok", "%btn_ok%"))
    text_ += query("GameScreenQueryDialog", "GS_ClearHighScores", "%title_clearscores%", "%query_clearscores%",
                   ("button_yes", "%btn_yes%"), ("button_no", "%btn_no%"))
    text_ += query("GameScreenQuit", "GS_Quit", "%title_quit%", "%query_quit%", ("button_exit", "%btn_quit%"),
                   ("button_cancel", "%btn_stay%"))
    text_ += " </gamescreens>\n</game>\n"
    return text_


if __name__ == "__main__":
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(game())
