#!/usr/bin/env bash
# Runs scripts/demo on an already built tree, without a desktop, in a session of its own:
#   demo_test.sh complete|term|int SOURCE_DIR BUILD_DIR
# complete: the demo ends by itself within the time limit, with status 0 and a passed run.
# term, int: a SIGTERM to the script, or a SIGINT to its whole process group (as Ctrl-C
# sends it), while the pointer test runs; the demo ends promptly.
# Each way, no process of the demo's session and not the X server it started may be left.
set -euo pipefail
mode="$1"
source_dir="$2"
build_dir="$3"
limit=120

out="$(mktemp)"
session=""
server=""
cleanup() {
    # Whatever the demo left is a failure already reported; do not leave it running.
    [ -z "$session" ] || kill -KILL -- "-$session" 2>/dev/null || true
    [ -z "$server" ] || kill -KILL "$server" 2>/dev/null || true
    rm -f "$out"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- demo output:"
    cat "$out"
    exit 1
}

# Processes still in the demo's session, after a grace period for those that are exiting.
left_in_session() {
    local i left
    for i in $(seq 30); do
        left="$(ps -o pid=,args= -s "$session" 2>/dev/null || true)"
        [ -z "$left" ] && return 0
        sleep 0.1
    done
    echo "$left"
}

# The X server of the demo: a child of the script, in a session of its own.
server_of_demo() {
    ps -o pid=,comm= --ppid "$demo" | awk '$2 == "Xvfb" { print $1 }' | grep .
}

wait_for_exit() {
    local pid="$1" seconds="$2" i
    for i in $(seq $((seconds * 10))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

cd "$source_dir"
delay=0.5
# Interrupted runs must still be in progress when the signal comes.
[ "$mode" = complete ] || delay=60
# setsid runs the demo as the leader of a new session: its pid is the session's id. A job
# started with & ignores SIGINT, and a shell cannot trap a signal ignored on entry, so perl
# gives the demo the default action back, as a terminal's foreground job has it.
perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die "exec: $!"' env -u DISPLAY \
    DURIZER_DEMO_BUILD="$build_dir" DURIZER_DEMO_PRESS_DELAY="$delay" \
    setsid ./scripts/demo >"$out" 2>&1 </dev/null &
demo=$!
session=$demo

for i in $(seq $((limit * 10))); do
    grep -q "pointerTest 0% running" "$out" && break
    kill -0 "$demo" 2>/dev/null || fail "the demo ended before the pointer test ran"
    sleep 0.1
done
grep -q "pointerTest 0% running" "$out" || fail "the pointer test did not start"
server="$(server_of_demo)" || fail "no private X server was started"
case "$mode" in
    complete) ;;
    term) kill -TERM "$demo" ;;
    int) kill -INT -- "-$demo" ;;
    *) fail "unknown mode $mode" ;;
esac
[ "$mode" = complete ] || limit=10

wait_for_exit "$demo" "$limit" || fail "the demo did not end within $limit seconds"
status=0
wait "$demo" || status=$?

left="$(left_in_session)"
[ -z "$left" ] || fail "processes left behind:
$left"
wait_for_exit "$server" 3 || fail "the X server $server of the demo still runs"

case "$mode" in
    complete)
        [ "$status" -eq 0 ] || fail "exit status $status"
        grep -q 'currentState="passed"' "$out" || fail "the pointer test did not pass"
        ;;
    term) [ "$status" -eq 143 ] || fail "exit status $status after SIGTERM" ;;
    int) [ "$status" -eq 130 ] || fail "exit status $status after SIGINT" ;;
esac
echo "demo ($mode): ended with status $status, nothing left running"
