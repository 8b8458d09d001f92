#!/usr/bin/env bash
# with_wine_version.sh WINE-RUN PROGRAM ARGS...: runs PROGRAM under Wine while the prefix
# reports Windows 5.2 (winxp64), and removes the setting again whatever the program answers.
set -u
run="$1"
shift
key='HKCU\Software\Wine'
"$run" reg add "$key" /v Version /d winxp64 /f >/dev/null || exit 1
trap '"$run" reg delete "$key" /v Version /f >/dev/null' EXIT
DURIZER_WINE_VERSION=5.2 "$run" "$@"
