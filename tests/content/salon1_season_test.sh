#!/usr/bin/env bash
# The first salon as a new player meets it, on the built game: the built-in
# player goes from the main menu through the map, plays the twelve days on
# the level screen, reads each day's statistics and buys in the shop between
# the days (what the shop recommends while the money suffices, then the shoe
# assistant, then the medals). Every day is won at its first attempt, the
# player file ends with level 13, the bought upgrades and the assistant in
# "user_storage", the skills of the medals bought and the money the
# statistics and purchases add up to; no log line says that something was not found or did not fit, and
# the checker finds nothing in the game's data. The same seed played again
# from an empty preferences folder leaves the same player file.
# Sanitizer builds (SANITIZE on) play the season once: the second run, for
# the same player file, is the optimised build's.
#   salon1_season_test.sh KALIO KALIO_DATA GAME_DIR [SANITIZE]
set -euo pipefail
kalio="$1"
tool="$2"
game="$3"
sanitize="${4:-OFF}"
[ -f "$game/data/ini/Kalio.ini" ] || { echo "the game is not built: $game"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$game" "$work/app"
rm -f "$work/app/log.txt"

findings="$("$tool" check --root "$work/app" 2>&1)" || { echo "kalio-data check failed: $findings"; exit 1; }
[ -z "$findings" ] || { echo "kalio-data check found:"; echo "$findings"; exit 1; }

key="$(sed -n 's/.*name="users_key" value="\([^"]*\)".*/\1/p' "$work/app/data/ini/startupParams.ini")"
play() {  # prefs folder -> log copy
  mkdir -p "$1"
  "$kalio" --headless --prefdir "$1" --seed 7 --autoplay 12 --datadir "$work/app" 2>"$1.err" ||
    { echo "the run failed:"; cat "$1.err"; grep Autoplay "$work/app/log.txt" | tail -20; exit 1; }
  cp "$work/app/log.txt" "$1.log"
}
play "$work/prefs1"
log="$work/prefs1.log"

if grep -iE "not found|can ?not|missing|no such|does not exist|no template|no widget|Err = |refused|out of bounds" \
  "$log"; then
  echo "the log names things that were not found or did not fit (lines above)"
  exit 1
fi

# Each day once, in order, won.
days="$(grep -o 'Autoplay: on GS_Statistics: level [0-9]*, earned [0-9]*, goal [0-9]*' "$log" |
  sed 's/.*level \([0-9]*\), earned \([0-9]*\), goal \([0-9]*\)/\1 \2 \3/')"
[ "$(printf '%s\n' "$days" | awk '{print $1}' | paste -sd,)" = "1,2,3,4,5,6,7,8,9,10,11,12" ] ||
  { echo "days judged:"; printf '%s\n' "$days"; exit 1; }
printf '%s\n' "$days" | awk '$2 < $3 { print "day " $1 " lost: " $2 " of " $3; bad = 1 } END { exit bad }'

users="$("$tool" decrypt --key "$key" "$work/prefs1/users.dat")"
param() { printf '%s\n' "$users" | sed -n "s/.*<param name=\"$1\" value=\"\([^\"]*\)\".*/\1/p" | head -1; }
[ "$(param Level)" = "13" ] || { echo "Level: $(param Level)"; exit 1; }
# The money: what the days earned less what was bought.
earned="$(printf '%s\n' "$days" | awk '{ s += $2 } END { print s }')"
spent="$(grep -o 'Autoplay: buying [a-z_0-9]* for [0-9]*' "$log" | awk '{ s += $NF } END { print s + 0 }')"
[ "$spent" -gt 0 ] || { echo "nothing was bought in the shop"; exit 1; }
[ "$(param earnings)" = "$earned" ] || { echo "earnings $(param earnings), the days earned $earned"; exit 1; }
[ "$(param money)" = "$((earned - spent))" ] ||
  { echo "money $(param money), earned $earned less $spent bought"; exit 1; }
# The upgrades among the player's items: every purchase raised an item.
storage="$(printf '%s\n' "$users" | sed -n '/user_storage/,/\/user_storage/p' | sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g')"
upgraded="$(printf '%s\n' "$storage" | grep -c 'name="upgrade_level" value="[23]"' || true)"
bought="$(grep -c 'Autoplay: buying station_types' "$log" || true)"
[ "$bought" -gt 0 ] && [ "$upgraded" -gt 0 ] ||
  { echo "bought $bought upgrades, $upgraded items upgraded:"; printf '%s\n' "$storage"; exit 1; }
levels="$(printf '%s\n' "$storage" | grep -o 'name="upgrade_level" value="[23]"' | grep -o '[23]"' | tr -d '"' |
  awk '{ s += $1 - 1 } END { print s + 0 }')"
[ "$levels" = "$bought" ] || { echo "$bought upgrades bought, $levels upgrade steps kept"; exit 1; }
# With every upgrade bought the shoe assistant is hired; she works the days
# after it (the days are won with her on the board).
grep -q 'Autoplay: buying workersshoes[0-9]* for' "$log" || { echo "the assistant was never hired"; exit 1; }
printf '%s\n' "$storage" | tr -d '\n' | grep -q '<group name="workers">.*<item_type name="shoes">' ||
  { echo "the hired assistant is not among the player's items:"; printf '%s\n' "$storage"; exit 1; }

# With everything else bought, the shop girl's medals: each skill at the
# level of the last medal bought for it.
grep -q 'Autoplay: buying \(charity\|speed\)[0-9] for' "$log" || { echo "no medal was bought"; exit 1; }
for skill in charity speed; do
  last="$(grep -o "Autoplay: buying ${skill}[0-9] for" "$log" | tail -1 | sed 's/.*\([0-9]\) for/\1/')"
  [ "$(param "Skills_level_$skill")" = "$last" ] ||
    { echo "Skills_level_$skill is '$(param "Skills_level_$skill")', the last $skill medal bought '$last'"; exit 1; }
done

# The same seed again: the same player file.
case "$sanitize" in ON | on | 1 | TRUE | true)
  echo "12 days won; earned $earned, spent $spent (sanitizer build: played once)"
  exit 0
  ;;
esac
play "$work/prefs2"
cmp -s "$work/prefs1/users.dat" "$work/prefs2/users.dat" || {
  echo "the second run left another player file:"
  diff <("$tool" decrypt --key "$key" "$work/prefs1/users.dat") \
    <("$tool" decrypt --key "$key" "$work/prefs2/users.dat") | head -20
  exit 1
}
echo "12 days won; earned $earned, spent $spent on $bought upgrades"
