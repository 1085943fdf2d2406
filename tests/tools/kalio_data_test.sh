#!/bin/bash
# Runs the built kalio-data tool end to end: the cipher, packs made by the
# tool and read by the game's reader (and by an ordinary zip reader), and cat
# resolving paths as the game does.
set -u
TOOL="$1"
WORK=$(mktemp -d /tmp/kalio-data-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# Cipher.
check "encrypt abc" "D01327" "$(printf abc | "$TOOL" encrypt --key 0123456789ABCDEF)"
check "encrypt empty key" "AA2296E56C61F345" "$(printf '\0\0\0\0\0\0\0\0' | "$TOOL" encrypt --key '')"
head -c 3000 /dev/urandom >"$WORK/plain.bin"
"$TOOL" encrypt --key secret "$WORK/plain.bin" "$WORK/cipher.txt"
fold -w 64 "$WORK/cipher.txt" | sed 's/$/\r/' >"$WORK/wrapped.txt"
"$TOOL" decrypt --key secret "$WORK/wrapped.txt" >"$WORK/back.bin"
check "round trip through wrapped lines" "ok" "$(cmp -s "$WORK/plain.bin" "$WORK/back.bin" && echo ok)"
"$TOOL" encrypt "$WORK/plain.bin" >/dev/null 2>&1
check "encrypt without --key" "2" "$?"

# A pack of a folder, read back.
mkdir -p "$WORK/src/Gfx/Menu" "$WORK/app"
printf 'menu picture' >"$WORK/src/Gfx/Menu/Button.PNG"
head -c 20000 /dev/zero >"$WORK/src/zeros.bin"
printf 'hello' >"$WORK/src/readme.txt"
"$TOOL" pack "$WORK/src" "$WORK/app/data.rpk"
check "pack exit" "0" "$?"
listing=$("$TOOL" ls "$WORK/app/data.rpk")
check "ls names" "Gfx/Menu/Button.PNG readme.txt zeros.bin" "$(echo "$listing" | awk '{print $3}' | xargs)"
check "ls sizes" "12 5 20000" "$(echo "$listing" | awk '{print $1}' | xargs)"
if command -v python3 >/dev/null; then
  check "ordinary zip reader" "None" \
    "$(python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).testzip())' "$WORK/app/data.rpk")"
fi

# cat resolves like the game: pack, separators, letter case.
check "cat from pack" "menu picture" "$("$TOOL" cat --root "$WORK/app" 'data\gfx\MENU\button.png')"
check "cat forward slashes" "hello" "$("$TOOL" cat --root "$WORK/app" data/README.TXT)"
cmp -s <("$TOOL" cat --root "$WORK/app" 'data\zeros.bin') "$WORK/src/zeros.bin"
check "cat binary" "0" "$?"
mkdir -p "$WORK/app/Lang"
printf 'words' >"$WORK/app/Lang/Default.lng"
check "cat loose file, other case" "words" "$("$TOOL" cat --root "$WORK/app" 'lang\default.lng')"
check "cat apppath" "words" "$("$TOOL" cat --root "$WORK/app" '%apppath%lang\default.lng')"

out=$("$TOOL" cat --root "$WORK/app" 'data\missing.txt' 2>"$WORK/err")
check "cat missing: exit" "1" "$?"
check "cat missing: no output" "" "$out"
check "cat missing: message" "yes" "$(grep -q 'missing.txt' "$WORK/err" && echo yes)"
out=$("$TOOL" cat --root "$WORK/app" '..\..\etc\passwd' 2>/dev/null)
check "cat outside the folder: exit" "1" "$?"
check "cat outside the folder: no output" "" "$out"

# A damaged entry: flip one byte of the stored text of readme.txt.
offset=$(grep -abo 'hello' "$WORK/app/data.rpk" | head -1 | cut -d: -f1)
printf 'j' | dd of="$WORK/app/data.rpk" bs=1 seek="$offset" conv=notrunc status=none
out=$("$TOOL" cat --root "$WORK/app" 'data\readme.txt' 2>/dev/null)
check "cat damaged: exit" "1" "$?"
check "cat damaged: no output" "" "$out"

finish_checks
