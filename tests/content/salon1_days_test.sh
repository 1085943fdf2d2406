#!/usr/bin/env bash
# The first salon's opening days on the built game, played by the built-in
# player headless: a new player plays the days in order (the first is the
# tutorial day), every day must be won, no log line may say that something
# the salon needs was not found, and the same seed played again must give
# the same days to the coin.
#   salon1_days_test.sh KALIO KALIO_DATA GAME_DIR SOURCE_DIR DAYS SEEDS
set -euo pipefail
kalio="$1"
data="$2"
game="$3"
src="$4"
days="$5"
seeds="$6"
[ -f "$game/data/ini/Kalio.ini" ] || { echo "the game is not built: $game"; exit 77; }
python3 "$src/tools/play_levels.py" --kalio "$kalio" --kalio-data "$data" --game "$game" \
  --days "$days" --seeds "$seeds" --timeout 900 --twice
