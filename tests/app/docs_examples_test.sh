#!/usr/bin/env bash
# Every example in the documentation is a file of docs/examples/, quoted
# verbatim by the documents, and works: the scripts play headless through the
# built game to their end, and the "About" screen of docs/ADDING_A_SCREEN.md,
# added to a copy of the game as the document says, passes the data tool's
# check and opens and closes from the main menu.
#   docs_examples_test.sh KALIO APPDIR KALIO_DATA SOURCE_DIR
set -u
kalio="$(realpath "$1")"
appdir="$(realpath "$2")"
tool="$(realpath "$3")"
src="$(realpath "$4")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
helper="$(dirname "${BASH_SOURCE[0]}")/docs_examples.py"

python3 "$helper" quotes "$src" >"$work/quotes.log" 2>&1
check "the documents quote the example files [$(cat "$work/quotes.log")]" "0" "$?"

copy_game() {  # folder
  mkdir -p "$1"
  cp -r "$appdir/data" "$appdir/lang" "$1/"
  [[ -f "$appdir/highscores.dat" ]] && cp "$appdir/highscores.dat" "$1/"
}
play() {  # game-folder script: played from a folder of its own, for the screenshots
  local shots="$work/shots-$(basename "$2" .script)"
  mkdir -p "$shots"
  (cd "$shots" && "$kalio" --headless --datadir "$1" --prefdir "$1/prefs" --script "$2") >"$work/play.log" 2>&1
  local rc=$?
  [[ $rc -eq 0 ]] || { cat "$work/play.log"; tail -n 20 "$1/log.txt"; }
  return $rc
}

# docs/SCRIPTED_INPUT.md: the first start.
copy_game "$work/game"
play "$work/game" "$src/docs/examples/first_start.script"
check "first_start.script plays to its end" "0" "$?"
check "first_start.script took its screenshot" "yes" \
  "$([[ -s "$work/shots-first_start/first_start_options.png" ]] && echo yes)"

# docs/ADDING_A_SCREEN.md: the About screen.
copy_game "$work/about"
python3 "$helper" add-screen "$src" "$work/about"
check "the About screen is added" "0" "$?"
key="$(sed -n 's/.*name="game_data_key"[[:space:]]*value="\([^"]*\)".*/\1/p' "$work/about/data/ini/startupParams.ini")"
"$tool" encrypt --key "$key" "$work/about/Kalio.plain.ini" "$work/about/data/ini/Kalio.ini"
check "the definition is encrypted" "0" "$?"
rm -f "$work/about/Kalio.plain.ini"
"$tool" check --root "$work/about" --script "$src/docs/examples/about_screen.script" >"$work/check.log" 2>&1
check "the data tool finds nothing [$(cat "$work/check.log")]" "0" "$?"
play "$work/about" "$src/docs/examples/about_screen.script"
check "about_screen.script plays to its end" "0" "$?"
check "about_screen.script took its screenshot" "yes" "$([[ -s "$work/shots-about_screen/about.png" ]] && echo yes)"

finish_checks
