#!/usr/bin/env python3
"""Plays the shipped salon's days with the built-in player, headless.

A copy of the built game gets a development main screen (one button a day)
and a plain level screen holding the salon's board (checked by `kalio-data
check`, whose findings fail the run like missing things); a new player then plays
the days in order, each day one run of `kalio --autoplay 1` sharing the
player's folder (so what a day brings stays for the next, as in play). This
is done once per seed. Printed: each day's money (money and tips) against
its goal and expert mark, and any log line that says something was not
found.

  play_levels.py --kalio BUILD/src/app/kalio --kalio-data BUILD/tools/kalio-data/kalio-data \\
                 --game BUILD/game [--seeds 1,2,3,4,5] [--days 12] [--balance docs/BALANCE.md]

Exit status: 0 when every day was won on every seed, no log line was
missing anything and (--twice) a seed played again gave the same days; 1
otherwise (--allow-losses: a lost day alone does not fail).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "content", "src"))
import salon1  # noqa: E402

# Log lines that mean the content lacks something the game asked for.
MISSING = re.compile(r"not found|can not open|cannot open|no such|missing|does not exist|unknown|no resource|"
                     r"no template|no widget|Err = ", re.IGNORECASE)
# Log lines of that kind that are not the salon's doing: the screens around
# a day that this development game does not have (the shop, the statistics
# and the end of the tutorial are screens of the game, not of a salon; a
# dialog over the level would also stop the built-in player).
EXPECTED = [
    re.compile(r"GS_Shop cannot be shown"),
    re.compile(r"GS_Statistics cannot be shown"),
    re.compile(r"GameScreen name=\[GS_TutorialComplete\] not found"),
]


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw).stdout


def key_of(app, name):
    text = open(os.path.join(app, "data", "ini", "startupParams.ini"), encoding="utf-8").read()
    m = re.search(r'name="%s"\s+value="([^"]*)"' % name, text)
    return m.group(1) if m else ""


def dev_button(n):
    y = 8 + (n - 1) * 30
    kids = "".join(f'<widget type="rect_widget" name="image_{s}" width="70" height="24" color="$FFF7B6C8"/>'
                   for s in ("normal", "selected", "disabled"))
    return (f'<widget type="ButtonControl" name="dev_day{n}" visible="yes" mousestop="yes" enabled="yes" '
            f'anchor_left="4" anchor_top="{y}" width="70" height="24" z="9000" actiontype="showgamescreen" '
            f'gamescreenname="GS_Game" GSParams="\\Level={n}"><widgets>{kids}</widgets></widget>')


def level_screen():
    """A plain level screen: the board, the tutorial's steps, the effects and
    the day's music."""
    return ('<gamescreen type="KalioGameScreenGame" name="GS_Game"><window left="0" top="0" visible="no">'
            '<musics><music name="music_background" resourcename="music_s1_day"/></musics><widgets>'
            '<widget type="rect_widget" name="states" visible="no" extraparams="\\state=-1\\states_count=4"/>'
            '<widget type="group_widget" name="scenario_group" visible="yes" z="20000">'
            + salon1.screen_effects() + "</widget>"
            '<widget type="GameBoardControlGame" name="gameboard" visible="yes" enabled="yes" mousestop="yes" '
            'width="1024" height="768" process_mouse_type="self_by_pos">'
            + salon1.board_templates() + "</widget></widgets></window></gamescreen>")


def dev_definition(plain, days):
    text = plain
    main = text.find('name="GS_Main"')
    # The window's own widgets follow its show and hide effects.
    at = text.find("<widgets>", text.find("</effects>", main)) + len("<widgets>")
    text = text[:at] + "".join(dev_button(n) for n in range(1, days + 1)) + text[at:]
    at = text.rfind("</gamescreens>")
    return text[:at] + level_screen() + "\n" + text[at:]


def prepare(args, work):
    app = os.path.join(work, "app")
    shutil.copytree(args.game, app)
    key = key_of(app, "game_data_key")
    ini = os.path.join(app, "data", "ini", "Kalio.ini")
    plain = run([args.kalio_data, "decrypt", "--key", key, ini]).decode("utf-8")
    with open(os.path.join(work, "Kalio.plain.ini"), "w", encoding="utf-8") as f:
        f.write(dev_definition(plain, args.days))
    run([args.kalio_data, "encrypt", "--key", key, os.path.join(work, "Kalio.plain.ini"), ini])
    return app


def new_player(args, app, prefs):
    os.makedirs(prefs, exist_ok=True)
    users = os.path.join(prefs, "users.plain")
    with open(users, "w", encoding="utf-8") as f:
        f.write('<userprofiles current_user_profile_name="Ada"><userprofile name="Ada"><params/></userprofile>'
                '</userprofiles>\n')
    key = key_of(app, "users_key")
    if key:
        run([args.kalio_data, "encrypt", "--key", key, users, os.path.join(prefs, "users.dat")])
    else:
        shutil.copy(users, os.path.join(prefs, "users.dat"))
    os.remove(users)


def play_day(args, app, prefs, work, day, seed):
    script = os.path.join(work, f"day{day}.script")
    with open(script, "w") as f:
        f.write("wait 1500\nexpect-screen GS_SplashLogos\nwait 7500\nexpect-screen GS_Splash\n"
                "clickwidget window:/button_play\nwait 1500\nexpect-screen GS_Main\n"
                f"clickwidget window:/dev_day{day}\nwait 300\nexpect-screen GS_Game\n")
    log = os.path.join(app, "log.txt")
    if os.path.exists(log):
        os.rename(log, os.path.join(work, f"log_prev.txt"))
    proc = subprocess.run([args.kalio, "--headless", "--seed", str(seed), "--autoplay", "1", "--datadir", app,
                           "--prefdir", prefs, "--script", script], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=args.timeout)
    lines = open(log, encoding="utf-8", errors="replace").read().splitlines() if os.path.exists(log) else []
    if proc.returncode != 0:
        lines.append(f"kalio exited with {proc.returncode}: {proc.stderr.decode(errors='replace').strip()}")
    return lines


def results(prefs):
    """level -> (money, tips, finished) of the last judged day of each level."""
    out = {}
    path = os.path.join(prefs, "stats.log")
    if not os.path.exists(path):
        return out
    for line in open(path, encoding="utf-8", errors="replace"):
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 3 or fields[1] != "level":
            continue
        d = dict(kv.split("=", 1) for kv in fields[2].split(";") if "=" in kv)
        if "level" in d:
            out[int(d["level"])] = (int(d.get("money", 0)), int(d.get("tips", 0)), d.get("finished", ""))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kalio", required=True)
    ap.add_argument("--kalio-data", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--seeds", default="1,2,3,4,5")
    ap.add_argument("--days", type=int, default=len(salon1.LEVELS))
    ap.add_argument("--timeout", type=int, default=600, help="seconds a day may take to play")
    ap.add_argument("--balance", help="write the balance table (Markdown) here")
    ap.add_argument("--allow-losses", action="store_true")
    ap.add_argument("--keep", help="play in this folder and keep it (logs, profiles)")
    ap.add_argument("--twice", action="store_true", help="play every seed twice: the days must come out the same")
    args = ap.parse_args()
    seeds = [int(s) for s in args.seeds.split(",") if s]
    table = {}  # (day, seed) -> money + tips
    missing = []
    with tempfile.TemporaryDirectory(prefix="kalio-days-") as tmp:
        work = tmp
        if args.keep:
            shutil.rmtree(args.keep, ignore_errors=True)
            os.makedirs(args.keep)
            work = args.keep
        app = prepare(args, work)
        # The salon's board as the checker sees it (the level screen holds it).
        check = subprocess.run([args.kalio_data, "check", "--root", app], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
        missing += [f"check: {line}" for line in check.stdout.decode(errors="replace").splitlines() if line]
        differ = []
        for seed in seeds:
            runs = []
            for run in range(2 if args.twice else 1):
                prefs = os.path.join(work, f"prefs{seed}" + ("" if run == 0 else "_again"))
                new_player(args, app, prefs)
                for day in range(1, args.days + 1):
                    for line in play_day(args, app, prefs, work, day, seed):
                        if MISSING.search(line) and not any(e.search(line) for e in EXPECTED):
                            missing.append(f"seed {seed} day {day}: {line}")
                    got = results(prefs).get(day)
                    if run == 0:
                        table[(day, seed)] = None if got is None else got[0] + got[1]
                    goal, expert = salon1.LEVELS[day - 1][1], salon1.LEVELS[day - 1][2]
                    shown = "-" if got is None else f"{got[0] + got[1]} ({got[0]}+{got[1]})"
                    print(f"seed {seed} day {day:2d}: {shown:>16} goal {goal} expert {expert}", flush=True)
                runs.append(results(prefs))
            if args.twice and runs[0] != runs[1]:
                differ.append(f"seed {seed}: {runs[0]} then {runs[1]}")
    rows = ["| Day | Goal | Expert | " + " | ".join(f"Seed {s}" for s in seeds) + " | Won | Expert reached |",
            "|---:|---:|---:|" + "---:|" * len(seeds) + "---:|---:|"]
    lost = 0
    for day in range(1, args.days + 1):
        goal, expert = salon1.LEVELS[day - 1][1], salon1.LEVELS[day - 1][2]
        money = [table.get((day, s)) for s in seeds]
        won = sum(1 for m in money if m is not None and m >= goal)
        top = sum(1 for m in money if m is not None and m > expert)
        lost += len(seeds) - won
        rows.append(f"| {day} | {goal} | {expert} | " + " | ".join("-" if m is None else str(m) for m in money) +
                    f" | {won}/{len(seeds)} | {top}/{len(seeds)} |")
    print("\n".join(rows))
    if missing:
        print("\nmissing things in the log:")
        print("\n".join(missing[:60]))
    if differ:
        print("\nthe same seed played twice gave other days:")
        print("\n".join(differ))
    if args.balance:
        with open(args.balance, "w", encoding="utf-8") as f:
            f.write("# Balance of the first salon\n\n"
                    "Each day of Rosewater Lane played by the built-in player, headless, by a new player going\n"
                    "through the days in order (each seed one player), without shop purchases. Money is the\n"
                    "day's takings plus tips; a day is won at its goal and reaches the expert mark above it.\n"
                    "Written by `tools/play_levels.py --balance docs/BALANCE.md` (see its help); the day\n"
                    "definitions are in `content/src/salon1.py`.\n\n" + "\n".join(rows) + "\n")
    return 1 if missing or differ or (lost and not args.allow_losses) else 0


if __name__ == "__main__":
    sys.exit(main())
