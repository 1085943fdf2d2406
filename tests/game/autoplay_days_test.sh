#!/usr/bin/env bash
# The built-in player end to end, headless, on a small test game with three
# levels: `kalio --autoplay 3` starts with no player at all, makes one at
# the name prompt, goes from the main menu over the map into each day (the
# first with the tutorial's steps), through the statistics screen back to
# the map, and after the third day back to the main menu, where it quits
# with status 0; before the second day the shop sells it a fourth waiting
# seat. The player file then holds level 4, the money left and the seat.
# The run is repeated with the same seed and must leave the same player
# file, byte for byte. On a map without its start button the player stops
# with status 1 and says why.
set -euo pipefail
kalio="$1"
game="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

play() {  # play NAME: one run in a fresh copy with an empty preferences folder
  local run="$work/$1"
  mkdir -p "$run/prefs"
  cp -r "$game" "$run/app"
  mkdir -p "$run/app/data/fonts" && python3 "$here/make_test_font.py" "$run/app"
  "$kalio" --headless --prefdir "$run/prefs" --seed 7 --autoplay 3 --datadir "$run/app" 2>"$run/err" ||
    { echo "run $1 failed:"; cat "$run/err"; grep Autoplay "$run/app/log.txt" | tail -20; exit 1; }
}
play first
play second

log="$work/first/app/log.txt"
users="$work/first/prefs/users.dat"
for day in 1 2 3; do
  grep -q "Autoplay: day $day of 3 played, level $day" "$log" || { echo "day $day not played:"; grep Autoplay "$log"; exit 1; }
done
grep -q "Autoplay: 3 days played; back on the main menu" "$log" || { echo "never back on the main menu"; exit 1; }
# The player made at the name prompt, on level 4, with money.
grep -q 'current_user_profile_name="Bot"' "$users" || { echo "no player Bot:"; cat "$users"; exit 1; }
grep -qi '<param name="level" value="4" */>' "$users" ||
  { echo "not on level 4:"; cat "$users"; exit 1; }
# The first day was the tutorial's, played to its end.
grep -qi '<param name="showing_tutorial" value="yes" */>' "$users" ||
  { echo "the tutorial was not played:"; cat "$users"; exit 1; }
money="$(grep -o '<param name="money" value="[0-9-]*"' "$users" | grep -o '[0-9-]*"$' | tr -d '"')"
[ -n "$money" ] && [ "$money" -gt 0 ] || { echo "no money: '$money'"; cat "$users"; exit 1; }
# The seat bought in the shop, kept with the player's other items.
grep -q 'Autoplay: buying station_typeswait4 for 300' "$log" || { echo "nothing bought:"; grep Autoplay "$log"; exit 1; }
grep -q '&lt;item name="4"&gt;' "$users" || { echo "the seat is not in the player's items:"; cat "$users"; exit 1; }
# The same seed: the same player file.
cmp -s "$users" "$work/second/prefs/users.dat" ||
  { echo "the two runs differ:"; diff <(tr '>' '\n' <"$users") <(tr '>' '\n' <"$work/second/prefs/users.dat"); exit 1; }
# A map without its start button: the player says what it misses and the
# run ends with status 1.
broken="$work/broken"
mkdir -p "$broken/prefs"
cp -r "$game" "$broken/app"
mkdir -p "$broken/app/data/fonts" && python3 "$here/make_test_font.py" "$broken/app"
sed -i 's/name="button_start"/name="button_begin"/' "$broken/app/data/ini/Kalio.ini"
status=0
"$kalio" --headless --prefdir "$broken/prefs" --seed 7 --autoplay 1 --datadir "$broken/app" 2>"$broken/err" ||
  status=$?
[ "$status" = 1 ] || { echo "a run that cannot go on ended with status $status"; exit 1; }
grep -q "autoplay: no button_start on GS_Map" "$broken/err" || { echo "no reason given:"; cat "$broken/err"; exit 1; }
grep -q "Autoplay: stopped: no button_start on GS_Map" "$broken/app/log.txt" || { echo "no reason logged"; exit 1; }
echo "level 4, money $money"
