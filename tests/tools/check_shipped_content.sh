#!/bin/bash
# Runs "kalio-data check" on the built application folder; exits 77 (skip)
# while the folder holds no game definition, loose or packed.
TOOL="$1"
GAME="$2"
if [ ! -f "$GAME/data/ini/Kalio.ini" ] && [ ! -f "$GAME/data.rpk" ] && [ ! -f "$GAME/data/ini.rpk" ]; then
  echo "no game definition in $GAME: skipped"
  exit 77
fi
exec "$TOOL" check --root "$GAME"
