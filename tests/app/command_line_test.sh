#!/usr/bin/env bash
# The command line as a newcomer meets it, run end to end: -h and -v, the
# usage naming the command as it was started, a wrong option pointing at
# --help, no display (a message and a quick exit instead of a game nobody
# sees), no sound device (said once, the game plays on), --mute, and
# --fullscreen for one run without touching the saved option.
#   command_line_test.sh KALIO APPDIR KALIO_DATA
set -u
kalio="$(realpath "$1")"
appdir="$(realpath "$2")"
tool="$(realpath "$3")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
cp -r "$appdir/data" "$appdir/lang" "$work/"
[[ -f "$appdir/highscores.dat" ]] && cp "$appdir/highscores.dat" "$work/"
ln -s "$kalio" "$work/corvalindor"
printf 'wait 300\nquit\n' >"$work/short.script"

# -h and -v are --help and --version; the usage names the command as started.
out="$("$work/corvalindor" -h)"
check "-h exit" "0" "$?"
check "-h names the command" "usage: corvalindor [options]" "$(head -1 <<<"$out" | cut -c1-28)"
check "-h lists --mute" "yes" "$(grep -q -- '--mute' <<<"$out" && echo yes)"
check "--help is -h" "$out" "$("$work/corvalindor" --help)"
check "-v" "Corvalindor" "$("$kalio" -v | cut -d' ' -f1)"

# A wrong option says what is wrong and where to look.
"$work/corvalindor" --no-such-option >"$work/out" 2>"$work/err"
check "unknown option exit" "2" "$?"
check "unknown option message" "corvalindor: unknown option --no-such-option (try 'corvalindor --help')" \
  "$(cat "$work/err")"
"$kalio" -x 2>"$work/err"
check "unknown short option exit" "2" "$?"

# No display and no --headless: a message and exit 1 at once (SDL would
# otherwise pick a driver that shows nothing and the game would run unseen).
start=$(date +%s%N)
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$kalio" --datadir "$work" --prefdir "$work/prefs" \
  >"$work/out" 2>"$work/err"
rc=$?
ms=$((($(date +%s%N) - start) / 1000000))
check "no display exit" "1" "$rc"
# (SDL's Wayland library may say something first.)
check "no display message" "kalio: no display available (try --headless)" "$(tail -n 1 "$work/err")"
check "no display: over within two seconds" "yes" "$([[ $ms -lt 2000 ]] && echo yes || echo "no ($ms ms)")"

# No sound device: said once on stderr in plain words; the game plays on
# (a display SDL_VIDEODRIVER asks for explicitly counts, even the dummy one).
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver "$kalio" --datadir "$work" --prefdir "$work/prefs" \
  --script "$work/short.script" >"$work/out" 2>"$work/err"
check "no sound device exit" "0" "$?"
check "no sound device message" "kalio: no sound device: playing without sound" "$(cat "$work/err")"
check "no sound device: the log keeps its line" "yes" "$(grep -q 'Bass_Init fail' "$work/log.txt" && echo yes)"
# --mute opens no device, so there is nothing to say.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver "$kalio" --mute --datadir "$work" --prefdir "$work/prefs" \
  --script "$work/short.script" >"$work/out" 2>"$work/err"
check "--mute exit" "0" "$?"
check "--mute says nothing" "" "$(cat "$work/err")"

# --fullscreen plays this run in full screen; the saved option stays.
key="$(sed -n 's/.*name="options_key"[[:space:]]*value="\([^"]*\)".*/\1/p' "$work/data/ini/startupParams.ini")"
saved_mode() {
  "$tool" decrypt --key "$key" "$work/prefs/options.dat" | sed -n 's/.*<FullScreenMode>\([^<]*\)<.*/\1/p'
}
# Only the full-screen paths log these (the stretching device or the mode).
full_screen_lines='TEngine\.Init3D|TEngine\.InitFullScreenMode'
full_screen_runs() { grep -c -E "$full_screen_lines" "$work/log.txt"; }
play() { "$kalio" --headless --datadir "$work" --prefdir "$work/prefs" --script "$work/short.script" "$@"; }
play
check "plain run exit" "0" "$?"
check "plain run: windowed" "0" "$(full_screen_runs)"
check "saved mode" "no" "$(saved_mode)"
play --fullscreen
check "--fullscreen exit" "0" "$?"
check "--fullscreen: full screen" "yes" "$([[ $(full_screen_runs) -gt 0 ]] && echo yes)"
check "--fullscreen: saved mode kept" "no" "$(saved_mode)"
play
check "next run: windowed again" "0" "$(full_screen_runs)"

# Every run starts a log of its own; the one before stays as log.old.txt.
check "one run in log.txt" "1" "$(grep -c 'TEngine.Done complete' "$work/log.txt")"
check "the run before in log.old.txt" "1 full screen" \
  "$(grep -c 'TEngine.Done complete' "$work/log.old.txt") $(grep -q -E "$full_screen_lines" "$work/log.old.txt" &&
    echo full screen)"

finish_checks
