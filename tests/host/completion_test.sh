#!/usr/bin/env bash
# completion_test.sh SOURCE_DIR BUILD_DIR: the bash completion of scripts/completion/mousediag,
# called as readline calls it, on the command lines of a table: file names with blanks stay
# whole, devices are the ones that id discovers, and `cancel DEVICE` offers test names.
set -uo pipefail
source_dir="$1"
build_dir="$2"
source "$source_dir/scripts/completion/mousediag"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir "data dir" other
touch "my file.xml" "my other.xml" "data file"

failed=0
# check 'EXPECTED REPLIES (one per line)' WORD... : completes the last word of the command line.
check() {
    local expected="$1"
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _mousediag
    local got
    got="$(printf '%s\n' "${COMPREPLY[@]}" | sort)"
    [ "${#COMPREPLY[@]}" -gt 0 ] || got=""
    if [ "$got" != "$expected" ]; then
        echo "FAIL: ${COMP_WORDS[*]}"
        echo "  expected: $(echo "$expected" | tr '\n' '|')"
        echo "  got:      $(echo "$got" | tr '\n' '|')"
        failed=1
    fi
}

host="$build_dir/mousediag"
export DURIZER_SYSFS_ROOT="$source_dir/tests/fixtures/sysfs-laptop"
unset DURIZER_WMI_ANSWER KESTRIX_CD VORPEL

check $'my file.xml\nmy other.xml' "$host" xml my
check $'my file.xml\nmy other.xml' "$host" --state "my"
check 'my file.xml' "$host" --lib 'my\ f'
check 'data dir' "$host" --data-dir da
check $'mouse0\nmouse1' "$host" run ''
check 'mouse1' "$host" --environment diagscd diagnose mouse1
check $'mouse0\nmouse1' "$host" cancel ''
check 'pointerTest' "$host" cancel mouse0 ''
check 'pointerTest' "$host" run mouse0 --test p
check $'cancel\ncatalog' "$host" cancel mouse0 pointerTest ca
# The tracking checks and the source check among run's options; the event log is a file.
check $'--check-source\n--check-usb' "$host" run mouse0 --check-
check $'--state\n--still' "$host" run mouse0 --st
check '--report-rate' "$host" run mouse0 --rep
check 'my file.xml' "$host" run mouse0 --event-log 'my\ f'
check $'1\n10\n2\n3\n5' "$host" run mouse0 --still ''

# An option's value after "=" (readline splits the word there); nothing but commands after --.
check 'json' "$host" --format = j
check 'diagscd' "$host" --environment = d
check $'--data-dir\n--debug' "$host" --d
check '' "$host" -- --d
# Devices of another machine: the names that id gives there; none when it finds none.
DURIZER_SYSFS_ROOT="$source_dir/tests/fixtures/sysfs-ps2" check 'mouse0' "$host" run ''
DURIZER_SYSFS_ROOT="$work/other" check '' "$host" run ''
# No devices and no tests from a library that cannot be loaded, or without the program.
check '' "$host" --lib "$work/other" run ''
check '' "$host" --lib "$work/other" cancel mouse0 ''
check '' "$work/no-such-mousediag" run ''

[ "$failed" -eq 0 ] && echo "completion: every command line completed as expected"
exit "$failed"
