#!/usr/bin/env bash
# Plays two visits through the built application folder with one preferences
# folder. The first: every screen must come up where the player expects it
# (logos, loading, the name prompt, the menus), each screenshot must show a
# picture, the players and the changed options must be saved, the quit button
# must end the game, and no text may be cut off or miss a glyph on the way.
# The second: the player is remembered (no name prompt) and the options
# changed on the first visit are still in force.
#   menu_tour.sh KALIO APPDIR KALIO_DATA
set -euo pipefail
kalio="$1"
appdir="$2"
tool="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The application folder and the preferences folder apart, as players have
# them.
mkdir -p "$work/app" "$work/shots"
cp -r "$appdir/data" "$appdir/lang" "$work/app/"
[[ -f "$appdir/highscores.dat" ]] && cp "$appdir/highscores.dat" "$work/app/"

fail() { echo "$*"; tail -n 20 "$work/app/log.txt" 2>/dev/null || true; exit 1; }
run() {  # script
  (cd "$work/shots" && "$kalio" --headless --datadir "$work/app" --prefdir "$work/prefs" --script "$here/$1") ||
    fail "$1 failed"
  grep -q "TEngine.Done complete" "$work/app/log.txt" || fail "$1: the game did not end"
  if grep -E "TTextWidget|not found|Err = |refused" "$work/app/log.txt"; then
    fail "$1: texts or screens went wrong on the way (lines above)"
  fi
}
key() {  # name: a key from the start-up parameters
  sed -n "s/.*name=\"$1\"[[:space:]]*value=\"\([^\"]*\)\".*/\1/p" "$work/app/data/ini/startupParams.ini"
}
decrypt() {  # file key
  "$tool" decrypt --key "$2" "$1" || fail "$1 does not decrypt"
}
option() {  # name: its value in the saved options
  decrypt "$work/prefs/options.dat" "$(key options_key)" |
    sed -n "s/.*<$1>\([^<]*\)<\/$1>.*/\1/p" | head -n 1
}
default_option() {
  sed -n "s/.*name=\"$1\" value=\"\([^\"]*\)\".*/\1/p" "$here/../../content/data/ini/Kalio.ini" | head -n 1
}

run menu_tour.script
users="$(decrypt "$work/prefs/users.dat" "$(key users_key)")"
for name in Ada Bea; do
  grep -q "name=\"$name\"" <<<"$users" || fail "the player $name was not saved"
done
grep -q 'current_user_profile_name="Bea"' <<<"$users" || fail "the chosen player is not the current one"
[[ "$(option FullScreenMode)" == yes ]] || fail "Alt+Enter did not store FullScreenMode"
music="$(option MusicVolume)"
[[ -n "$music" && "$music" != "$(default_option MusicVolume)" ]] || fail "the music volume was not stored ($music)"

# Every screenshot is a picture, not one flat colour.
shots=(01_logos 02_loading 03_new_player 04_main_menu 05_options 06_profiles 07_high_scores)
for shot in "${shots[@]}"; do
  [[ -s "$work/shots/$shot.png" ]] || fail "no screenshot $shot.png"
done
pngs=()
for shot in "${shots[@]}"; do pngs+=("$work/shots/$shot.png"); done
python3 "$here/png_colours.py" "${pngs[@]}" || fail "a screenshot is blank"

run second_visit.script
[[ "$(option MusicVolume)" == "$music" ]] || fail "the music volume did not survive the restart"
grep -q 'current_user_profile_name="Bea"' <<<"$(decrypt "$work/prefs/users.dat" "$(key users_key)")" ||
  fail "the player was not remembered"
echo "ok"
