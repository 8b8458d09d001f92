#!/usr/bin/env bash
# demo_lines_test.sh SOURCE_DIR BUILD_DIR: every command that scripts/demo prints before the
# pointer test ("$ ..."), pasted into a shell in the repository's root as shown, ends with the
# exit status the demo reported and prints what the demo printed under it (times and processor
# numbers aside).
set -uo pipefail
source_dir="$1"
build_dir="$2"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
cd "$source_dir"
env -u DISPLAY DURIZER_DEMO_BUILD="$build_dir" ./scripts/demo >"$out" 2>&1 </dev/null

normalized() {
    sed -E 's/([tT]ime)="[^"]*"/\1=""/g; s/CPU [0-9]+/CPU N/g' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

failed=0 checked=0
# check COMMAND SHOWN-OUTPUT
check() {
    local command="$1" shown="$2" expected=0 got
    while [[ "$shown" == *$'\n' ]]; do
        shown="${shown%$'\n'}"
    done
    if [[ "$shown" =~ (^|$'\n')\(exit\ status\ ([0-9]+)\)$ ]]; then
        expected="${BASH_REMATCH[2]}"
        shown="${shown%(exit status *}"
    fi
    got="$(env -u DISPLAY bash -c "$command" 2>&1 </dev/null)"
    local status=$?
    checked=$((checked + 1))
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL: \$ $command"
        echo "  exit status $status, the demo reported $expected"
        failed=1
    elif [ "$(printf '%s\n' "$got" | normalized)" != "$(printf '%s' "$shown" | normalized)" ]; then
        echo "FAIL: \$ $command"
        diff <(printf '%s' "$shown" | normalized) <(printf '%s\n' "$got" | normalized) | head -20
        failed=1
    fi
}

command="" shown=""
while IFS= read -r line; do
    case "$line" in
        '$ '*)
            [ -z "$command" ] || check "$command" "$shown"
            command="${line#\$ }"
            shown=""
            ;;
        '(no desktop here'* | '(no display'*)
            break
            ;;
        *)
            [ -z "$command" ] || shown+="$line"$'\n'
            ;;
    esac
done <"$out"
[ -z "$command" ] || check "$command" "$shown"

if [ "$checked" -eq 0 ]; then
    echo "FAIL: the demo printed no commands"
    cat "$out"
    exit 1
fi
[ "$failed" -eq 0 ] && echo "demo: each of its $checked printed commands runs as shown"
exit "$failed"
