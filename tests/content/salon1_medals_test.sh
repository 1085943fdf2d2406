#!/usr/bin/env bash
# A skill medal bought in the first salon's shop, on the built game: a
# player on day 3 with 1000 opens the shop, clicks her own figure, picks
# the first charm medal on the medal board and buys it in the purchase
# dialog. The players' file then holds the charm skill at level 1 and 550
# money, the statistics log the award, and no log line says that something
# was not found. The script itself fails when the figure, the medal or the
# dialog's buy button is not there to click (the medal must be on offer).
#   salon1_medals_test.sh KALIO KALIO_DATA GAME_DIR
set -euo pipefail
kalio="$1"
tool="$2"
game="$3"
here="$(cd "$(dirname "$0")" && pwd)"
[ -f "$game/data/ini/Kalio.ini" ] || { echo "the game is not built: $game"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$game" "$work/app"
rm -f "$work/app/log.txt"
mkdir -p "$work/prefs"
key="$(sed -n 's/.*name="users_key" value="\([^"]*\)".*/\1/p' "$work/app/data/ini/startupParams.ini")"

# The player as the game keeps her after two days, with 1000 to spend.
python3 "$here/make_player.py" "$work/users.xml"
"$tool" encrypt --key "$key" "$work/users.xml" "$work/prefs/users.dat"

(cd "$work" && "$kalio" --headless --datadir "$work/app" --prefdir "$work/prefs" \
  --script "$here/salon1_medals.script" 2>"$work/err") ||
  { echo "the visit failed:"; cat "$work/err"; tail -20 "$work/app/log.txt"; exit 1; }
if grep -iE "not found|can ?not|missing|no such|no template|no widget|Err = |refused" "$work/app/log.txt"; then
  echo "the log names things that were not found (lines above)"
  exit 1
fi

users="$("$tool" decrypt --key "$key" "$work/prefs/users.dat")"
param() { printf '%s\n' "$users" | sed -n "s/.*<param name=\"$1\" value=\"\([^\"]*\)\".*/\1/p" | head -1; }
[ "$(param Skills_level_charity)" = "1" ] ||
  { echo "Skills_level_charity: '$(param Skills_level_charity)', expected 1"; exit 1; }
[ -z "$(param Skills_level_speed)" ] || { echo "a speed medal was bought too: $(param Skills_level_speed)"; exit 1; }
[ "$(param money)" = "550" ] || { echo "money $(param money), expected 1000 less the medal's 450"; exit 1; }
grep -q "award.*medal=charity1" "$work/prefs/stats.log" ||
  { echo "the award was not recorded:"; cat "$work/prefs/stats.log"; exit 1; }
echo "the charm medal bought for 450"
