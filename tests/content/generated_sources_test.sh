#!/usr/bin/env bash
# Some content sources are written by scripts and committed: the game
# definition content/data/ini/Kalio.ini (content/src/make_game_definition.py),
# the UI kit content/art/gfx/ui/*.svg (content/src/make_ui_svgs.py) and the
# first salon's art, day files and resource definition
# (content/src/salon1.py: art/gfx/salon1, data/levels/salon1,
# data/res/salon1.xml). What
# is committed must be what the scripts write now, so that an edit made to
# the output alone (and lost at the next generation) or a script changed
# without running it shows here.
#   generated_sources_test.sh SOURCE_DIR
set -u
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

python3 "$src/content/src/make_game_definition.py" "$work/Kalio.ini"
check "make_game_definition.py runs" "0" "$?"
diff -u "$src/content/data/ini/Kalio.ini" "$work/Kalio.ini" >"$work/ini.diff"
check "content/data/ini/Kalio.ini is what make_game_definition.py writes" "0" "$?"
head -n 40 "$work/ini.diff"

python3 "$src/content/src/make_ui_svgs.py" "$work/art"
check "make_ui_svgs.py runs" "0" "$?"
diff -r "$src/content/art/gfx/ui" "$work/art/gfx/ui" >"$work/ui.diff"
check "content/art/gfx/ui is what make_ui_svgs.py writes" "0" "$?"
head -n 40 "$work/ui.diff"
check "make_ui_svgs.py writes nothing else" "gfx/ui" "$(cd "$work/art" && find . -type f | sed 's|^\./||; s|/[^/]*$||' | sort -u)"

mkdir -p "$work/salon1/data/res"
python3 "$src/content/src/salon1.py" "$work/salon1"
check "salon1.py runs" "0" "$?"
diff -r "$src/content/art/gfx/salon1" "$work/salon1/art/gfx/salon1" >"$work/s1art.diff"
check "content/art/gfx/salon1 is what salon1.py draws" "0" "$?"
head -n 20 "$work/s1art.diff"
diff -r "$src/content/data/levels/salon1" "$work/salon1/data/levels/salon1" >"$work/s1days.diff"
check "content/data/levels/salon1 is what salon1.py writes" "0" "$?"
head -n 20 "$work/s1days.diff"
diff -u "$src/content/data/res/salon1.xml" "$work/salon1/data/res/salon1.xml" >"$work/s1res.diff"
check "content/data/res/salon1.xml is what salon1.py writes" "0" "$?"
head -n 20 "$work/s1res.diff"
check "salon1.py writes nothing else" "art/gfx/salon1
data/levels/salon1
data/res" "$(cd "$work/salon1" && find . -type f | sed 's|^\./||; s|/[^/]*$||' | sort -u)"

finish_checks
