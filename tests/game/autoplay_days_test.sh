#!/usr/bin/env bash
# The built-in player end to end, headless: a new player's tutorial day,
# then level 2 (whose shop screen the test game lacks: the level starts at
# once), each played by `kalio --autoplay 2` to its result; a script only
# opens the level screen. The run is repeated with the same seed and must
# give the same days to the coin.
set -euo pipefail
kalio="$1"
game="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/days.script" <<'SCRIPT'
wait 500
expect-screen GS_Main
clickwidget window:/button_day1
wait 300
expect-screen GS_Game
# The tutorial day: the player plays it and the results bring the main
# screen back.
wait 150000
expect-screen GS_Main
clickwidget window:/button_day2
wait 300
expect-screen GS_Game
SCRIPT

play() {  # play NAME: one run in a fresh copy; its log and statistics stay
  local run="$work/$1"
  mkdir -p "$run/prefs"
  cp -r "$game" "$run/app"
  # A new player, as the new-player dialog makes one.
  printf '<userprofiles current_user_profile_name="Ada"><userprofile name="Ada"><params/></userprofile></userprofiles>\n' \
    >"$run/prefs/users.dat"
  "$kalio" --headless --seed 1234 --autoplay 2 --datadir "$run/app" --prefdir "$run/prefs" \
    --script "$work/days.script" 2>"$run/err" || { echo "run $1 failed:"; cat "$run/err"; tail -20 "$run/app/log.txt"; exit 1; }
}
play first
play second

log="$work/first/app/log.txt"
for day in 1 2; do
  grep -q "Autoplay: day $day of 2 played, level $day" "$log" || { echo "day $day not played:"; grep Autoplay "$log"; exit 1; }
  grep -q "Salon closed. Level = $day" "$log" || { echo "level $day never closed"; exit 1; }
done
grep -q "GS_Shop cannot be shown; the level starts at once" "$log" || { echo "level 2 waited for a shop"; exit 1; }
# Both days judged, with money earned.
days="$(grep -P '\tlevel\t' "$work/first/prefs/stats.log" | cut -f3)"
[ "$(printf '%s\n' "$days" | wc -l)" -eq 2 ] || { echo "expected two judged days:"; echo "$days"; exit 1; }
printf '%s\n' "$days" | grep -q '^level=1;money=[1-9]' || { echo "day 1 earned nothing: $days"; exit 1; }
printf '%s\n' "$days" | grep -q '^level=2;money=[1-9]' || { echo "day 2 earned nothing: $days"; exit 1; }
# The same seed and script: the same days.
again="$(grep -P '\tlevel\t' "$work/second/prefs/stats.log" | cut -f3)"
[ "$days" = "$again" ] || { echo "the two runs differ:"; echo "$days"; echo "---"; echo "$again"; exit 1; }
echo "$days"
