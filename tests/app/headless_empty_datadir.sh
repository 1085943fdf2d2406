#!/usr/bin/env bash
# The game started headless on an empty application folder logs its start-up
# and shutdown in order, exactly once, and fails with one line on stderr;
# "-uninstall" never starts the engine; unknown options are refused with
# exit code 2.
set -euo pipefail
kalio="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/prefs"

# Nothing to load: the run says so in one line on stderr and fails.
set +e
"$kalio" --headless --datadir "$work/app" --prefdir "$work/prefs" 2>"$work/err"
rc=$?
set -e
[[ "$rc" != 0 ]] || { echo "a game that did not load exited 0"; exit 1; }
[[ "$(wc -l <"$work/err")" == 1 ]] && grep -q "could not be loaded" "$work/err" ||
  { echo "expected one line on stderr:"; cat "$work/err"; exit 1; }
log="$work/app/log.txt"
[[ -f "$log" ]] || { echo "no log.txt written"; exit 1; }
messages="$(sed -e 's/^[0-9-]* [0-9:]* - //' "$log" | tr -d '\r')"

expect_order=("TEngine.Init data\\ini\\Kalio.ini" "System version " "TEngine.CreateWnd" "TEngine.LoadGame"
              "TEngine.Init completed" "TEngine.Done" "TEngine.Done complete")
line=0
for want in "${expect_order[@]}"; do
  found="$(printf '%s\n' "$messages" | tail -n +$((line + 1)) | grep -n -F -m1 -- "$want" | cut -d: -f1 || true)"
  [[ -n "$found" ]] || { echo "missing or out of order: $want"; printf '%s\n' "$messages"; exit 1; }
  line=$((line + found))
done
count="$(printf '%s\n' "$messages" | grep -c -x -F "TEngine.Done complete")"
[[ "$count" == 1 ]] || { echo "TEngine.Done complete logged $count times"; exit 1; }
grep -q $'\tsession\tduration=' "$work/prefs/stats.log" || { echo "no session line in stats.log"; exit 1; }

# A script that was given and never ran fails the run too.
printf 'wait 100\nquit\n' >"$work/script.txt"
set +e
"$kalio" --headless --datadir "$work/app" --prefdir "$work/prefs" --script "$work/script.txt" 2>/dev/null
rc=$?
set -e
[[ "$rc" != 0 ]] || { echo "a script that never ran exited 0"; exit 1; }

# -uninstall records the event and does not start the engine.
rm -f "$log"
"$kalio" -uninstall --datadir "$work/app" --prefdir "$work/prefs"
if [[ -f "$log" ]] && grep -q "TEngine.Init" "$log"; then echo "-uninstall started the engine"; exit 1; fi
grep -q $'\tuninstall\t' "$work/prefs/stats.log" || { echo "no uninstall event"; exit 1; }

# Unknown long options: a pointer to --help and exit code 2.
set +e
"$kalio" --no-such-option >/dev/null 2>"$work/err"
rc=$?
set -e
[[ "$rc" == 2 ]] || { echo "unknown option gave exit code $rc"; exit 1; }
grep -q -- "--help" "$work/err" || { echo "no pointer to --help"; exit 1; }
"$kalio" --version | grep -q "Corvalindor" || { echo "--version"; exit 1; }
echo "1 passed, 0 failed"
