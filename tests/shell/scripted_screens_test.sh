#!/usr/bin/env bash
# The game run headless with a script: clickwidget presses buttons found by
# their path on the top screen and expect-screen checks the stack; a missing
# widget or a wrong screen fails the run with the script's line and exit
# code 1.
set -euo pipefail
kalio="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app/data/ini" "$work/prefs"

# Plain-text definitions: the start-up parameters clear the game data key.
cat >"$work/app/data/ini/startupParams.ini" <<'XML'
<params><param name="game_data_key" value=""/></params>
XML
button() {  # button NAME X Y EXTRA
  cat <<XML
<widget type="ButtonControl" name="$1" visible="yes" mousestop="yes" enabled="yes" anchor_left="$2" anchor_top="$3"
    width="40" height="20" $4><widgets>
  <widget type="rect_widget" name="image_normal" width="40" height="20"/>
  <widget type="rect_widget" name="image_selected" width="40" height="20"/>
  <widget type="rect_widget" name="image_disabled" width="40" height="20"/></widgets></widget>
XML
}
cat >"$work/app/data/ini/Kalio.ini" <<XML
<game name="g" type="Game" splashlogosgs="" splashgs=""><gamescreens>
<gamescreen type="GameScreen" name="GS_Main"><window><widgets>
  <widget type="rect_widget" name="background" visible="yes" width="640" height="480"/>
  <widget type="group_widget" name="menu" visible="yes" mousestop="yes" anchor_left="100" anchor_top="50"><widgets>
  $(button button_query 30 40 'actiontype="showgamescreen" gamescreenname="GS_Query"')
  $(button button_hidden 90 40 '')
  $(button button_quit 150 40 'actiontype="showgamescreen" gamescreenname="GS_Quit"')
  </widgets></widget>
</widgets></window></gamescreen>
<gamescreen type="GameScreenQueryDialog" name="GS_Query"><window left="200" top="150"><widgets>
  <widget type="rect_widget" name="background" visible="yes" width="200" height="100"/>
  $(button button_yes 10 40 '')
</widgets></window></gamescreen>
<gamescreen type="GameScreenQuit" name="GS_Quit"><window left="200" top="150"><widgets>
  <widget type="rect_widget" name="background" visible="yes" width="200" height="100"/>
  $(button button_exit 10 40 '')
</widgets></window></gamescreen>
</gamescreens></game>
XML
sed -i 's/name="button_hidden" visible="yes"/name="button_hidden" visible="no"/' "$work/app/data/ini/Kalio.ini"

run() {  # run SCRIPT_TEXT -> exit code; stderr in $work/err
  printf '%s\n' "$1" >"$work/script.txt"
  set +e
  "$kalio" --headless --datadir "$work/app" --prefdir "$work/prefs" --script "$work/script.txt" 2>"$work/err"
  local rc=$?
  set -e
  return $rc
}

run "wait 300
expect-screen GS_Main
clickwidget window:/menu/button_query
wait 300
expect-screen GS_Query
clickwidget window:/button_yes
wait 100
expect-screen gs_main
quit" || { echo "the good script failed:"; cat "$work/err"; exit 1; }

check_failure() {  # check_failure SCRIPT EXPECTED_TEXT
  if run "$1"; then echo "script did not fail: $1"; exit 1; fi
  grep -q -F -- "$2" "$work/err" || { echo "expected '$2' in:"; cat "$work/err"; exit 1; }
}
check_failure "wait 300
clickwidget window:/menu/button_none" "script.txt:2: no widget window:/menu/button_none on GS_Main"
check_failure "wait 300
clickwidget window:/menu/button_hidden" "script.txt:2: widget window:/menu/button_hidden on GS_Main is not visible"
check_failure "wait 300
expect-screen GS_Query" "script.txt:2: expected screen GS_Query, the top screen is GS_Main"
# The game ended (its quit button) with commands of the script still to run.
check_failure "wait 300
clickwidget window:/menu/button_quit
wait 300
clickwidget window:/button_exit
wait 300
expect-screen GS_Main" "ended before the script"
echo "1 passed, 0 failed"
