#!/usr/bin/env bash
# Plays the first visit through the built application folder: every screen
# must come up where the player expects it, the new profile must be saved,
# the quit button must end the game, and no text may be cut off or miss a
# glyph on the way.
set -euo pipefail
kalio="$1"
appdir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$appdir/data" "$appdir/lang" "$work/"
script="$(dirname "$0")/menu_tour.script"

if ! "$kalio" --headless --datadir "$work" --prefdir "$work/prefs" --script "$script"; then
  echo "the tour failed"; tail -n 20 "$work/log.txt"; exit 1
fi
grep -q "TEngine.Done complete" "$work/log.txt" || { echo "the quit button did not end the game"; exit 1; }
[[ -s "$work/prefs/users.dat" ]] || { echo "the new player was not saved"; exit 1; }
if grep -E "TTextWidget|not found|Err = " "$work/log.txt"; then
  echo "texts or screens went wrong on the way (lines above)"; exit 1
fi
