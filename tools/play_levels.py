#!/usr/bin/env python3
"""Plays the shipped salon's days with the built-in player, headless.

A new player (an empty preferences folder) plays the game as shipped: the
built-in player (`kalio --autoplay DAYS`) goes from the main menu to the map,
plays each day on the level screen, reads the statistics and visits the shop
between the days (buying what the shop recommends, then the assistant), once per seed, on a
copy of the built game. `kalio-data check` runs on that copy first; its
findings fail the run like missing things. Printed: each day's money (money
and tips, its first attempt) against its goal and expert mark, and any log
line that says something was not found.

  play_levels.py --kalio BUILD/src/app/kalio --kalio-data BUILD/tools/kalio-data/kalio-data \\
                 --game BUILD/game [--seeds 1,2,3,4,5] [--days 12] [--balance docs/BALANCE.md]
                 [--check docs/BALANCE.md]

Exit status: 0 when every day was won on every seed, no log line was
missing anything, (--twice) a seed played again gave the same days and
(--check) the table the run makes is the one the file holds; 1 otherwise
(--allow-losses: a lost day alone does not fail).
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
def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw).stdout


def play_season(args, app, prefs, seed):
    """One new player's run through the days; the log's lines."""
    os.makedirs(prefs, exist_ok=True)
    log = os.path.join(app, "log.txt")
    if os.path.exists(log):
        os.remove(log)
    proc = subprocess.run([args.kalio, "--headless", "--seed", str(seed), "--autoplay", str(args.days),
                           "--datadir", app, "--prefdir", prefs], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=args.timeout)
    lines = open(log, encoding="utf-8", errors="replace").read().splitlines() if os.path.exists(log) else []
    if proc.returncode != 0:
        lines.append(f"kalio exited with {proc.returncode} (missing): {proc.stderr.decode(errors='replace').strip()}")
    return lines


def results(prefs):
    """level -> (money, tips, finished) of the first judged day of each level."""
    out = {}
    path = os.path.join(prefs, "stats.log")
    if not os.path.exists(path):
        return out
    for line in open(path, encoding="utf-8", errors="replace"):
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 3 or fields[1] != "level":
            continue
        d = dict(kv.split("=", 1) for kv in fields[2].split(";") if "=" in kv)
        if "level" in d and int(d["level"]) not in out:
            out[int(d["level"])] = (int(d.get("money", 0)), int(d.get("tips", 0)), d.get("finished", ""))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kalio", required=True)
    ap.add_argument("--kalio-data", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--seeds", default="1,2,3,4,5")
    ap.add_argument("--days", type=int, default=len(salon1.LEVELS))
    ap.add_argument("--timeout", type=int, default=900, help="seconds a seed's days may take to play")
    ap.add_argument("--balance", help="write the balance table (Markdown) here")
    ap.add_argument("--check", help="compare the balance table with the one in this file")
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
        app = os.path.join(work, "app")
        shutil.copytree(args.game, app)
        check = subprocess.run([args.kalio_data, "check", "--root", app], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
        missing += [f"check: {line}" for line in check.stdout.decode(errors="replace").splitlines() if line]
        differ = []
        for seed in seeds:
            runs = []
            for run in range(2 if args.twice else 1):
                prefs = os.path.join(work, f"prefs{seed}" + ("" if run == 0 else "_again"))
                for line in play_season(args, app, prefs, seed):
                    if MISSING.search(line):
                        missing.append(f"seed {seed}: {line}")
                got = results(prefs)
                for day in range(1, args.days + 1):
                    day_got = got.get(day)
                    if run == 0:
                        table[(day, seed)] = None if day_got is None else day_got[0] + day_got[1]
                    goal, expert = salon1.LEVELS[day - 1][1], salon1.LEVELS[day - 1][2]
                    shown = "-" if day_got is None else f"{day_got[0] + day_got[1]} ({day_got[0]}+{day_got[1]})"
                    print(f"seed {seed} day {day:2d}: {shown:>16} goal {goal} expert {expert}", flush=True)
                # The player file too: the purchases and the money with the days.
                with open(os.path.join(prefs, "users.dat"), "rb") as f:
                    runs.append((got, f.read()))
            if args.twice and runs[0] != runs[1]:
                differ.append(f"seed {seed}: {runs[0][0]} then {runs[1][0]}" +
                              ("" if runs[0][1] == runs[1][1] else " (the player files differ)"))
    rows = ["| Day | Goal | Expert | " + " | ".join(f"Seed {s}" for s in seeds) + " | Won | Expert reached |",
            "|---:|---:|---:|" + "---:|" * len(seeds) + "---:|---:|"]
    lost = 0
    for day in range(1, args.days + 1):
        goal, expert = salon1.LEVELS[day - 1][1], salon1.LEVELS[day - 1][2]
        money = [table.get((day, s)) for s in seeds]
        won = sum(1 for m in money if m is not None and m >= goal)
        top = sum(1 for m in money if m is not None and m >= expert)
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
    stale = False
    if args.check:
        kept = [line.rstrip("\n") for line in open(args.check, encoding="utf-8") if line.startswith("|")]
        stale = kept != rows
        if stale:
            print(f"\n{args.check} holds another table:")
            print("\n".join(kept))
    if args.balance:
        with open(args.balance, "w", encoding="utf-8") as f:
            f.write("# Balance of the first salon\n\n"
                    "Each day of Rosewater Lane played by the built-in player, headless, by a new player going\n"
                    "through the days in order from the main menu and the map (each seed one player), buying\n"
                    "what the shop recommends between the days (then the assistant). Money is the day's takings\n"
                    "plus tips (its first attempt); a day is won at its goal and reaches the expert mark at\n"
                    "or above it.\n"
                    "Written by `tools/play_levels.py --balance docs/BALANCE.md` (see its help); the day\n"
                    "definitions are in `content/src/salon1.py`.\n\n" + "\n".join(rows) + "\n")
    return 1 if missing or differ or stale or (lost and not args.allow_losses) else 0


if __name__ == "__main__":
    sys.exit(main())
