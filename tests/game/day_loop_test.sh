#!/usr/bin/env bash
# The loop a player repeats, end to end on the small test game: the name
# prompt, the main menu, the map with level 1 to play, the day played by
# the built-in player, the statistics screen, the map with level 2 open,
# the shop (one purchase: a fourth waiting seat for 300), and so on for
# three days, then back to the main menu. What the screens showed is what
# the player file keeps: each level's best total, the earnings as their
# sum, the money as their sum less the purchase, the seat among the
# player's items, and level 4.
set -euo pipefail
kalio="$1"
game="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prefs"
cp -r "$game" "$work/app"
mkdir -p "$work/app/data/fonts" && python3 "$here/make_test_font.py" "$work/app"
"$kalio" --headless --prefdir "$work/prefs" --seed 11 --autoplay 3 --datadir "$work/app" 2>"$work/err" ||
  { echo "the run failed:"; cat "$work/err"; grep Autoplay "$work/app/log.txt" | tail -20; exit 1; }
log="$work/app/log.txt"
users="$work/prefs/users.dat"

# The screens the player came to, in order, each once in a row.
seen="$(grep -o 'Autoplay: on .*' "$log" | sed 's/^Autoplay: on //' | grep -v '^GS_Game$\|^GS_Shop$' | uniq)"
expected="GS_NewUser
GS_Main
GS_Map: level 1 to play
GS_Statistics: level 1, *
GS_Map: level 2 to play
GS_Statistics: level 2, *
GS_Map: level 3 to play
GS_Statistics: level 3, *
GS_Map: level 4 to play
GS_Main"
paste -d'|' <(printf '%s\n' "$expected") <(printf '%s\n' "$seen") | while IFS='|' read -r want got; do
  # shellcheck disable=SC2053
  [[ "$got" == $want ]] || { echo "expected '$want', saw '$got'; all seen:"; printf '%s\n' "$seen"; exit 1; }
done
[ "$(printf '%s\n' "$seen" | wc -l)" -eq 10 ] || { echo "screens seen:"; printf '%s\n' "$seen"; exit 1; }

param() {  # param NAME: the player's value
  grep -o "<param name=\"$1\" value=\"[^\"]*\"" "$users" | sed 's/.*value="//; s/"$//'
}
total=0
for day in 1 2 3; do
  earned="$(printf '%s\n' "$seen" | sed -n "s/^GS_Statistics: level $day, earned \([0-9]*\), goal \([0-9]*\)$/\1 \2/p")"
  read -r money goal <<<"$earned"
  [ "$money" -ge "$goal" ] || { echo "day $day missed its goal: $earned"; exit 1; }
  [ "$(param total_level_money$day)" = "$money" ] ||
    { echo "day $day: the statistics showed $money, the profile keeps $(param total_level_money$day)"; exit 1; }
  total=$((total + money))
done
# The shop: one purchase, between the first and the second day.
shop="$(grep -o 'Autoplay: \(on GS_Shop\|buying .*\|on GS_Statistics: level [0-9]\)' "$log" | uniq)"
printf '%s\n' "$shop" | grep -A2 'level 1$' | grep -q 'buying station_typeswait4 for 300' ||
  { echo "no purchase before day 2:"; printf '%s\n' "$shop"; exit 1; }
[ "$(grep -c 'Autoplay: buying' "$log")" -eq 1 ] || { echo "purchases:"; grep 'Autoplay: buying' "$log"; exit 1; }
grep -q '&lt;item name="4"&gt;' "$users" || { echo "the seat is not in the player's items:"; cat "$users"; exit 1; }
[ "$(param money)" = "$((total - 300))" ] || { echo "money $(param money), the days earned $total, less 300"; exit 1; }
[ "$(param earnings)" = "$total" ] || { echo "earnings $(param earnings), the days earned $total"; exit 1; }
[ "$(param level)$(param Level)" = "4" ] || { echo "level: $(param level)$(param Level)"; exit 1; }
echo "three days, $total earned"
