#!/bin/bash
# Installs the built game into a scratch prefix and checks the system layout:
# the executable under lib/corvalindor with bin/corvalindor leading to it;
# its data under share/corvalindor, packed into data.rpk, with the language
# files loose; the game's own reader finding the same bytes in the pack as
# in the loose build folder; the desktop's files (launcher, software-centre
# entry, icons, manual page) valid and consistent; the installed game
# playing headless from the pack to the main menu; and, when a virtual display is at hand,
# its window carrying the launcher's class and the icon.
set -u
BUILD="$1"
TOOL="$2"
WORK=$(mktemp -d /tmp/kalio-install-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
has() { command -v "$1" >/dev/null 2>&1; }

cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1
check "install exit" "0" "$?"
PREFIX="$WORK/prefix"
PROG="$PREFIX/lib/corvalindor"
DATA="$PREFIX/share/corvalindor"
ID=com.marrowlake.corvalindor
check "executable" "yes" "$([ -x "$PROG/kalio" ] && echo yes)"
check "launcher link" "$(readlink -f "$PROG/kalio")" "$(readlink -f "$PREFIX/bin/corvalindor")"
check "pack" "yes" "$([ -f "$DATA/data.rpk" ] && echo yes)"
check "no loose data folder" "no" "$([ -e "$DATA/data" ] || [ -e "$PROG/data" ] && echo yes || echo no)"
check "nothing but the program beside it" "kalio" "$(ls "$PROG")"
check "language file loose" "yes" "$([ -f "$DATA/lang/default.lng" ] && echo yes)"
check "default high scores" "yes" "$([ -f "$DATA/highscores.dat" ] && echo yes)"

# The pack holds the whole data folder under its own names.
expected=$(cd "$BUILD/game/data" && find . -type f | sed 's|^\./||' | sort | xargs)
check "pack entries" "$expected" "$("$TOOL" ls "$DATA/data.rpk" | awk '{print $3}' | sort | xargs)"
for path in 'data\res\fonts.xml' 'data\ini\startupParams.ini' 'data\Fonts\FONT_BODY.png' 'data\music\menu.ogg' \
            'data\gfx\icon.png'; do
  loose="$BUILD/game/$(echo "$path" | tr '\\' '/')"
  [ -f "$loose" ] || loose=$(find "$BUILD/game/data" -ipath "$BUILD/game/$(echo "$path" | tr '\\' '/')" | head -1)
  cmp -s <("$TOOL" cat --root "$DATA" "$path") "$loose"
  check "packed $path reads as the loose file" "0" "$?"
done

# The launcher: valid, starting the installed command, with the icon and the
# window class the game gives its window.
DESKTOP="$PREFIX/share/applications/$ID.desktop"
check "desktop file" "yes" "$([ -f "$DESKTOP" ] && echo yes)"
entry() { sed -n "s/^$1=//p" "$DESKTOP"; }
check "desktop Exec is the installed command" "yes" "$([ -x "$PREFIX/bin/$(entry Exec | cut -d' ' -f1)" ] && echo yes)"
check "desktop Icon" "$ID" "$(entry Icon)"
check "desktop StartupWMClass" "corvalindor" "$(entry StartupWMClass)"
if has desktop-file-validate; then
  desktop-file-validate "$DESKTOP" >"$WORK/desktop.log" 2>&1
  check "desktop-file-validate" "0 []" "$? [$(cat "$WORK/desktop.log")]"
else
  echo "skip: desktop-file-validate (package desktop-file-utils) is not installed"
fi

# Icons: PNGs of the sizes named by their folders, and the drawing itself.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
for size in 48 128 256; do
  icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/$ID.png"
  check "icon ${size}x${size}" "${size}x${size}" "$([ -f "$icon" ] && png_size "$icon")"
done
check "scalable icon" "yes" "$(grep -q '<svg' "$PREFIX/share/icons/hicolor/scalable/apps/$ID.svg" 2>/dev/null && echo yes)"

# The software-centre entry names the launcher and the command.
META="$PREFIX/share/metainfo/$ID.metainfo.xml"
check "metainfo" "yes" "$([ -f "$META" ] && echo yes)"
check "metainfo launchable" "yes" "$(grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$META" && echo yes)"
check "metainfo binary" "yes" "$(grep -q '<binary>corvalindor</binary>' "$META" && echo yes)"
if has appstreamcli; then
  appstreamcli validate --no-net --strict "$META" >"$WORK/appstream.log" 2>&1
  check "appstreamcli validate" "0" "$?"
  grep -v '^$' "$WORK/appstream.log"
else
  echo "skip: appstreamcli (package appstream) is not installed"
fi

# The manual page, section 6, filled in and without troff complaints.
MAN="$PREFIX/share/man/man6/corvalindor.6"
check "manual page" "yes" "$([ -f "$MAN" ] && echo yes)"
check "manual page filled in" "" "$(grep -o '@[A-Z_]*@' "$MAN")"
if has groff; then
  check "manual page troff warnings" "" "$(groff -man -ww -z "$MAN" 2>&1)"
  check "manual page lists --fullscreen" "yes" \
    "$(groff -man -Tutf8 "$MAN" 2>/dev/null | sed 's/.\x08//g' | grep -q -- '--fullscreen' && echo yes)"
else
  echo "skip: groff (package groff-base) is not installed"
fi

# The installed game, started through the link, finds its data under share/
# and plays from the pack through the logos, the loading screen and the name
# prompt to the main menu (a game that does not load fails the run). The data
# folder is writable here, so the log is written there.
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
(cd "$WORK" && XDG_DATA_HOME="$WORK/xdg" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$PREFIX/bin/corvalindor" --headless --script "$WORK/packed.script" >"$WORK/run.log" 2>&1)
check "headless run exit" "0" "$?"
# Only a script that ran to the main menu leaves its picture.
check "the script played to the main menu" "yes" "$([ -s "$WORK/main_menu.png" ] && echo yes)"
check "log in the data folder" "yes" "$(grep -q 'TEngine.Done complete' "$DATA/log.txt" 2>/dev/null && echo yes)"

# On a virtual display the window carries the launcher's class and the icon
# from the pack (X11: WM_CLASS and _NET_WM_ICON).
if has xvfb-run && has xprop; then
  printf 'wait 3000\nquit\n' >"$WORK/short.script"
  XDG_DATA_HOME="$WORK/xdg" WORK="$WORK" PREFIX="$PREFIX" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    unset SDL_VIDEODRIVER WAYLAND_DISPLAY
    # Under a display SDL opens the desktop bus, whose library keeps
    # allocations it never frees; the leak checker (sanitizer builds) cannot
    # tell them from ours in system code without frame pointers, so it is off
    # for this one run. Every headless run keeps it on.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$PREFIX/bin/corvalindor" --mute --window --script "$WORK/short.script" >"$WORK/window.log" 2>&1 &
    game=$!
    for _ in $(seq 50); do
      xprop -name Corvalindor WM_CLASS _NET_WM_ICON >"$WORK/xprop.log" 2>&1 && grep -q "Icon (" "$WORK/xprop.log" && break
      sleep 0.1
    done
    wait $game
    echo "exit $?" >>"$WORK/window.log"
  '
  check "window class" 'WM_CLASS(STRING) = "corvalindor", "corvalindor"' "$(grep '^WM_CLASS' "$WORK/xprop.log")"
  check "window icon" "Icon (128 x 128):" "$(grep -o 'Icon ([0-9]* x [0-9]*):' "$WORK/xprop.log" | head -1)"
  check "windowed run exit" "exit 0" "$(tail -1 "$WORK/window.log")"
else
  echo "skip: the window on a virtual display needs xvfb-run (package xvfb) and xprop (package x11-utils)"
fi

finish_checks
