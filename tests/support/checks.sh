# Shared by the shell-script tests: `check NAME EXPECTED ACTUAL` prints one
# ok/FAIL line and counts failures; `finish_checks` ends the script with the
# verdict.
failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}
finish_checks() {
  [ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
}
