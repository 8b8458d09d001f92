#!/usr/bin/env bash
# mousediag_id.sh WINE-RUN MOUSEDIAG: `mousediag.exe id` under Wine, whose management service
# has no pointing devices, answers an empty idResult after the discovery's start event.
set -u
run="$1"
host="$2"
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
reply="$("$run" "$host" id 2>"$errors")"
status=$?
if [ "$status" -ne 0 ] || [ "$reply" != "<idResult/>" ]; then
    echo "mousediag id answered status $status and: $reply"
    cat "$errors"
    exit 1
fi
if ! grep -qx '\[event\] Device Discovery Started' "$errors"; then
    echo "no discovery event:"
    cat "$errors"
    exit 1
fi
