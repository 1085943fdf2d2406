#!/usr/bin/env bash
# docs/BALANCE.md is what tools/play_levels.py finds now: the first salon's
# twelve days played by the built-in player over the table's five seeds
# give the same money, day by day, and every day is won. A change to the
# days, the rules or the player that moves the balance shows here until the
# table is written again (play_levels.py --balance docs/BALANCE.md).
# Sanitizer builds skip it: the same days are played there by
# content.salon1_season, and five seasons would take too long.
#   balance_table_test.sh KALIO KALIO_DATA GAME_DIR SOURCE_DIR SANITIZE
set -euo pipefail
kalio="$1"
tool="$2"
game="$3"
src="$4"
[ -f "$game/data/ini/Kalio.ini" ] || { echo "the game is not built: $game"; exit 77; }
case "$5" in ON | on | 1 | TRUE | true) echo "sanitizer build: skipped"; exit 77 ;; esac
python3 "$src/tools/play_levels.py" --kalio "$kalio" --kalio-data "$tool" --game "$game" \
  --check "$src/docs/BALANCE.md"
