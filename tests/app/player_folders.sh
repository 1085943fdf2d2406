#!/usr/bin/env bash
# The player's files as players have them: the application folder in one
# place, the preferences folder elsewhere (the default one under a fresh
# HOME / XDG_DATA_HOME, or --prefdir outside --datadir). A second start finds
# the player, the options and the high-score table of the first; a file that
# cannot be read is left as it is; a damaged one is set aside and never
# overwritten; a second copy on the same folder loses nothing; an application
# folder the player cannot write sends the log and screenshots to the
# preferences folder.
#   player_folders.sh KALIO APPDIR KALIO_DATA
set -uo pipefail
kalio="$1"
built="$2"
tool="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

app="$work/app"
mkdir -p "$app"
cp -r "$built/data" "$built/lang" "$app/"
[[ -f "$built/highscores.dat" ]] && cp "$built/highscores.dat" "$app/"
chmod -R a+rX "$app"

key() {  # name: a key from the start-up parameters
  sed -n "s/.*name=\"$1\"[[:space:]]*value=\"\([^\"]*\)\".*/\1/p" "$app/data/ini/startupParams.ini"
}
users() {  # prefs folder: the decrypted player list
  "$tool" decrypt --key "$(key users_key)" "$1/users.dat" 2>/dev/null
}
scores() {  # prefs folder: the decrypted high-score table
  "$tool" decrypt --key "$(key highscores_key)" "$1/highscores.dat" 2>/dev/null
}

# Later starts skip the logos: past the loading screen, then SCREEN comes up.
past_loading() {  # screen
  printf 'wait 9000\nexpect-screen GS_Splash\nclickwidget window:/button_play\nwait 1500\nexpect-screen %s\n' "$1"
}
new_player() {  # name: typed into the name prompt, then the main menu
  printf 'type %s\nkey Enter\nwait 1500\nexpect-screen GS_Main\n' "$1"
}
{
  printf 'wait 1500\nexpect-screen GS_SplashLogos\nwait 7500\nexpect-screen GS_Splash\n'
  printf 'clickwidget window:/button_play\nwait 1500\nexpect-screen GS_NewUser\n'
  new_player Ada
  cat <<'SCRIPT'
clickwidget window:/button_options
wait 800
expect-screen GS_Options
clickwidget window:/button_volumemusic_up
wait 300
clickwidget window:/button_close
wait 800
clickwidget window:/button_highscores
wait 800
expect-screen GS_HighScores
clickwidget window:/button_clear
wait 800
expect-screen GS_ClearHighScores
clickwidget window:/button_yes
wait 800
expect-screen GS_HighScores
clickwidget window:/button_close
wait 800
expect-screen GS_Main
quit
SCRIPT
} >"$work/first.script"
{ past_loading GS_Main; echo quit; } >"$work/again.script"
{ past_loading GS_NewUser; echo quit; } >"$work/prompt.script"
{ past_loading GS_NewUser; new_player Cy; echo quit; } >"$work/newname.script"

play() {  # label script [kalio options...]: one headless start
  local label="$1" script="$2"
  shift 2
  "$kalio" --headless --datadir "$app" --script "$work/$script" "$@" >"$work/out" 2>&1
  check "$label: exit" "0" "$?"
}
log_clean() {  # label log: no refused read and no player file exception
  check "$1: nothing refused" "" "$(grep -E 'refused|Exception' "$2" | head -n 3)"
}
two_starts() {  # label prefs [kalio options...]: a first visit and a second start
  local label="$1" prefs="$2"
  shift 2
  play "$label first start" first.script "$@"
  check "$label: player saved in the preferences folder" "yes" \
    "$(users "$prefs" | grep -q 'name="Ada"' && echo yes)"
  check "$label: nothing saved in the application folder" "" "$(ls "$app" | grep -E '\.dat$' | grep -v highscores)"
  check "$label: high-score table saved" "yes" "$([[ -f "$prefs/highscores.dat" ]] && echo yes)"
  local music table
  music="$("$tool" decrypt --key "$(key options_key)" "$prefs/options.dat" | grep -o '<MusicVolume>[^<]*')"
  table="$(scores "$prefs")"
  play "$label second start" again.script "$@"
  log_clean "$label" "$app/log.txt"
  check "$label: options kept" "$music" \
    "$("$tool" decrypt --key "$(key options_key)" "$prefs/options.dat" | grep -o '<MusicVolume>[^<]*')"
  check "$label: high-score table kept" "$table" "$(scores "$prefs")"
  check "$label: high-score table readable" "yes" "$(grep -q '<recordtable name="main">' <<<"$table" && echo yes)"
}

# The default preferences folder: $XDG_DATA_HOME, else ~/.local/share.
export HOME="$work/home"
unset XDG_DATA_HOME
two_starts "HOME" "$HOME/.local/share/Marrowlake/Corvalindor"
export XDG_DATA_HOME="$work/xdg"
two_starts "XDG_DATA_HOME" "$XDG_DATA_HOME/Marrowlake/Corvalindor"
# --prefdir outside --datadir.
prefs="$work/prefs"
two_starts "--prefdir" "$prefs" --prefdir "$prefs"

# A damaged player list is set aside; the next two starts set their own
# damaged lists aside under new names and write over nothing set aside.
rm -f "$prefs/users.dat.bak"
echo "not a player list" >"$prefs/users.dat"
play "damaged list" newname.script --prefdir "$prefs"
check "damaged list set aside" "not a player list" "$(cat "$prefs/users.dat.bad" 2>/dev/null)"
check "new player saved after the damage" "yes" "$(users "$prefs" | grep -q 'name="Cy"' && echo yes)"
cp "$prefs/users.dat" "$work/good-users.dat"
echo "damaged again" >"$prefs/users.dat"
play "damaged again" again.script --prefdir "$prefs"
check "second damaged list set aside under its own name" "damaged again" "$(cat "$prefs/users.dat.bad1" 2>/dev/null)"
check "first set-aside list untouched" "not a player list" "$(cat "$prefs/users.dat.bad")"
play "start after the damage" again.script --prefdir "$prefs"
check "set-aside lists untouched by a normal start" "not a player list|damaged again" \
  "$(cat "$prefs/users.dat.bad")|$(cat "$prefs/users.dat.bad1")"

# A second copy on the same preferences folder is turned away with a message
# while the first runs; the first copy's player is kept, and a later start
# adds its own. A headless game runs as fast as it can, so the first copy is
# held at start-up (its script comes through a pipe) while the second tries.
another_player() {  # name: a script that adds a player on a later start
  past_loading GS_Main
  printf 'clickwidget window:/button_profiles\nwait 800\nclickwidget window:/button_create\nwait 800\n'
  printf 'expect-screen GS_NewUser\n'
  new_player "$1"
  echo quit
}
another_player Xena >"$work/long.script"
another_player Yuri >"$work/yuri.script"
mkfifo "$work/held.script"
"$kalio" --headless --datadir "$app" --prefdir "$prefs" --script "$work/held.script" >"$work/first.out" 2>&1 &
first=$!
for _ in $(seq 1 300); do
  ls -l "/proc/$first/fd" 2>/dev/null | grep -q running.lock && break
  sleep 0.1
done
check "first copy holds the folder" "yes" "$(ls -l "/proc/$first/fd" 2>/dev/null | grep -q running.lock && echo yes)"
"$kalio" --headless --datadir "$app" --prefdir "$prefs" --script "$work/newname.script" >"$work/second.out" 2>&1
check "second copy refused" "1" "$?"
check "second copy says why" "yes" "$(grep -q 'already running' "$work/second.out" && echo yes)"
cat "$work/long.script" >"$work/held.script"
wait "$first"
check "first copy exit" "0" "$?"
check "first copy's player kept" "yes" "$(users "$prefs" | grep -q 'name="Xena"' && echo yes)"
play "a later start" yuri.script --prefdir "$prefs"
check "both players kept" "yes yes" \
  "$(users "$prefs" | grep -q 'name="Xena"' && echo yes) $(users "$prefs" | grep -q 'name="Yuri"' && echo yes)"

# As a player without write access to the application folder (the tests run
# as root, who may write anywhere, so the runs below switch to "nobody").
if [[ "$(id -u)" == 0 ]] && command -v setpriv >/dev/null; then
  as_player() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
else
  as_player() { "$@"; }
fi
rm -f "$app/log.txt"
chown root "$app" 2>/dev/null
chmod 755 "$app"
shared="$work/shared"
mkdir -p "$shared"
[[ "$(id -u)" == 0 ]] && chown nobody "$shared"
{
  past_loading GS_NewUser
  new_player Ada
  printf 'key Alt+S\nwait 500\nkey Alt+D\nwait 500\nquit\n'
} >"$work/shot.script"
chmod a+r "$work"/*.script
(cd "$shared" && as_player "$kalio" --headless --datadir "$app" --prefdir "$shared" \
  --script "$work/shot.script" >"$work/out" 2>&1)
check "read-only application folder: exit" "0" "$?"
check "log in the preferences folder" "yes" "$(grep -q 'TEngine.Done complete' "$shared/log.txt" 2>/dev/null && echo yes)"
check "no log in the application folder" "no" "$([[ -e "$app/log.txt" ]] && echo yes || echo no)"
check "screenshots in the preferences folder" "yes yes" \
  "$(ls "$shared"/*.jpg >/dev/null 2>&1 && echo yes) $(ls "$shared"/screenshots/*.jpg >/dev/null 2>&1 && echo yes)"
check "no screenshot in the application folder" "" "$(find "$app" -name '*.jpg')"

# A player list the player cannot read is reported and left as it is: not
# renamed, not written over, and the player is still there once it can be
# read again.
if [[ "$(id -u)" == 0 ]]; then
  cp "$shared/users.dat" "$work/readable-users.dat"
  rm -f "$shared/users.dat.bak"
  chmod 000 "$shared/users.dat"
  (cd "$shared" && as_player "$kalio" --headless --datadir "$app" --prefdir "$shared" \
    --script "$work/prompt.script" >"$work/out" 2>&1)
  check "unreadable list: exit" "0" "$?"
  check "unreadable list reported" "yes" "$(grep -q 'cannot read .*users.dat' "$shared/log.txt" && echo yes)"
  check "unreadable list not renamed" "no" "$(ls "$shared" | grep -q 'users.dat.bad' && echo yes || echo no)"
  check "unreadable list untouched" "0" "$(cmp -s "$shared/users.dat" "$work/readable-users.dat"; echo $?)"
  check "unreadable list keeps its mode" "0" "$(stat -c %a "$shared/users.dat")"
fi

finish_checks
