#!/usr/bin/env bash
# Runs a test command with a HOME and XDG folders of its own, made fresh for
# the run and removed after it, so that no test reads or writes the real
# home folder (the game's default preferences folder lives there).
#   with_temp_home.sh COMMAND [ARGS...]
set -u
home="$(mktemp -d "${TMPDIR:-/tmp}/kalio-home.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache"
export XDG_STATE_HOME="$home/.local/state"
"$@"
