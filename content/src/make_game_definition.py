# Writes content/data/ini/Kalio.ini, the game definition: parameters,
# cursors, resource files, game sounds and every screen up to the main menu.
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
    return W("ButtonControl", name, kids, anchor_left=x, anchor_top=y, width=w, height=50, enabled="yes",
             visible="yes", mousestop="yes", **a)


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
        button("button_profiles", x, 336, "%btn_players%", actiontype="showgamescreen",
               gamescreenname="GS_UserProfiles"),
        button("button_options", x, 402, "%btn_options%", actiontype="showgamescreen",
               gamescreenname="GS_Options"),
        button("button_highscores", x, 468, "%btn_highscores%", actiontype="showgamescreen",
               gamescreenname="GS_HighScores"),
        button("button_quit", x, 534, "%btn_quit%", actiontype="showgamescreen", gamescreenname="GS_Quit"),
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


def salon_definitions():
    return salon1.definitions()


# ------------------------------------------------------------------ game

PARAMS = [
    ("ScreenWidth", "1024"), ("ScreenHeight", "768"), ("ApplicationCaption", "Corvalindor"),
    ("FullScreenMode", "no"), ("WideScreenMode", "no"), ("IsAvailableWindowedMode", "yes"),
    ("IsAvailableWideScreenMode", "yes"), ("SoundVolume", "80"), ("MusicVolume", "60"), ("ShowHints", "yes"),
    ("ShowFPS", "no"), ("ShowRects", "no"),
]

CURSORS = '''<cursors default_cursor_name="cursor_default">
 <cursor name="cursor_default" hotspotx="3" hotspoty="3">
  <widget type="group_widget" name="arrow" visible="yes">
   <widgets>
    <widget type="image_widget" name="unpressed" resourcename="img_cursor" width="40" height="44" visible="yes"/>
    <widget type="image_widget" name="pressed" resourcename="img_cursor_pressed" width="40" height="44" visible="no"/>
   </widgets>
  </widget>
 </cursor>
 <cursor name="cursor_none">
  <widget type="group_widget" name="nothing" visible="no"/>
 </cursor>
</cursors>'''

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
    text_ += delete_profile() + high_scores()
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
