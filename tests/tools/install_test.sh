#!/bin/bash
# Installs the built game into a scratch prefix and checks the system layout:
# the executable with its data packed into data.rpk, the language files
# loose, bin/corvalindor leading to the executable, the game's own reader
# finding the same bytes in the pack as in the loose build folder, and the
# installed game playing headless from the pack to the main menu.
set -u
BUILD="$1"
TOOL="$2"
WORK=$(mktemp -d /tmp/kalio-install-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1
check "install exit" "0" "$?"
APP="$WORK/prefix/lib/corvalindor"
check "executable" "yes" "$([ -x "$APP/kalio" ] && echo yes)"
check "pack" "yes" "$([ -f "$APP/data.rpk" ] && echo yes)"
check "no loose data folder" "no" "$([ -e "$APP/data" ] && echo yes || echo no)"
check "language file loose" "yes" "$([ -f "$APP/lang/default.lng" ] && echo yes)"
check "launcher link" "$(readlink -f "$APP/kalio")" "$(readlink -f "$WORK/prefix/bin/corvalindor")"

# The pack holds the whole data folder under its own names.
expected=$(cd "$BUILD/game/data" && find . -type f | sed 's|^\./||' | sort | xargs)
check "pack entries" "$expected" "$("$TOOL" ls "$APP/data.rpk" | awk '{print $3}' | sort | xargs)"
for path in 'data\res\fonts.xml' 'data\ini\startupParams.ini' 'data\Fonts\FONT_BODY.png' 'data\music\menu.ogg'; do
  loose="$BUILD/game/$(echo "$path" | tr '\\' '/')"
  [ -f "$loose" ] || loose=$(find "$BUILD/game/data" -ipath "$BUILD/game/$(echo "$path" | tr '\\' '/')" | head -1)
  cmp -s <("$TOOL" cat --root "$APP" "$path") "$loose"
  check "packed $path reads as the loose file" "0" "$?"
done

# The installed game, started through the link, runs from its own folder.
# It plays from the pack through the logos, the loading screen and the name
# prompt to the main menu (a game that does not load fails the run).
mkdir -p "$WORK/xdg"
cat >"$WORK/packed.script" <<'SCRIPT'
wait 1500
expect-screen GS_SplashLogos
wait 7500
expect-screen GS_Splash
clickwidget window:/button_play
wait 1500
expect-screen GS_NewUser
type Ada
key Enter
wait 1500
expect-screen GS_Main
screenshot main_menu.png
quit
SCRIPT
(cd "$WORK" && XDG_DATA_HOME="$WORK/xdg" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$WORK/prefix/bin/corvalindor" --headless \
  --script "$WORK/packed.script" >"$WORK/run.log" 2>&1)
check "headless run exit" "0" "$?"
# Only a script that ran to the main menu leaves its picture.
check "reached the main menu" "yes" "$([ -s "$WORK/main_menu.png" ] && echo yes)"
check "log beside the executable" "yes" "$(grep -q 'TEngine.Done complete' "$APP/log.txt" 2>/dev/null && echo yes)"

finish_checks
