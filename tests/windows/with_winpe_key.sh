#!/usr/bin/env bash
# with_winpe_key.sh WINE-RUN PROGRAM ARGS...: runs PROGRAM under Wine while the WinPE key
# exists in the prefix, and removes the key again whatever the program answers.
set -u
run="$1"
shift
key='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\WinPe'
"$run" reg add "$key" /f >/dev/null || exit 1
trap '"$run" reg delete "$key" /f >/dev/null' EXIT
DURIZER_WINPE_KEY=present "$run" "$@"
