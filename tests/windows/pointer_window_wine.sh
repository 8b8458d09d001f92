#!/usr/bin/env bash
# pointer_window_wine.sh PROBE SCREENSHOT MOUSEDIAG_EXE LINUX_MOUSEDIAG WMI_ANSWER: the Win32
# pointer window under Wine on private Xvfb screens of 800, 1280 and 640 pixels, pressed with
# xdotool: pane geometry on each screen, a pass, presses of the wrong buttons, one press per
# pane until the time-out, and keys sent to the window (only Escape ends the try). Leaves a
# screenshot of the 800-pixel window in SCREENSHOT. Then the whole run through mousediag.exe
# and the DLL on the devices of WMI_ANSWER, which must give the replies of the Linux build
# (LINUX_MOUSEDIAG) on the same answer; and the fault checks' click and wheel stages, driven at
# chosen times through XTEST (durizer_xtest_play of the Linux build), whose figures must be
# those of the Linux build too; and the corner and still stages the same way. WINEPREFIX and the
# other Wine variables
# come from the caller; no other wineserver of the prefix may run meanwhile (each screen
# needs a server started on its display).
set -euo pipefail
probe="$1"
screenshot="$2"
windows_host="$3"
linux_host="$4"
wmi_answer="$5"
source "$(dirname "$0")/../../scripts/wine_server.sh"
work="$(mktemp -d)"
xvfb_pid=""
probe_pid=""
failures=0

stop_session() {
    if [ -n "$probe_pid" ]; then
        kill "$probe_pid" 2>/dev/null || true
        wait "$probe_pid" 2>/dev/null || true
        probe_pid=""
    fi
    stop_wine
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}
trap 'stop_session; rm -rf "$work"' EXIT

# A display of the given size, and a warmed-up server that knows it.
start_session() {
    local fifo="$work/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    local number
    if ! read -r number <"$fifo"; then
        echo "FAIL: Xvfb did not start for a $1x$2 screen"
        exit 1
    fi
    export DISPLAY=":$number"
    start_wine || {
        echo "FAIL: Wine did not start on $DISPLAY"
        exit 1
    }
}

# Waits up to $2 tenths of a second for a line matching $1 in the probe's output.
wait_for() {
    local tries=0
    until grep -q "$1" "$work/probe.out"; do
        tries=$((tries + 1))
        if [ "$tries" -gt "$2" ]; then
            return 1
        fi
        sleep 0.1
    done
}

# Starts the probe with a timer period (0: the product's), and "keys" to send it keys, and
# waits for its window.
open_window() {
    : >"$work/probe.out"
    "$WINE" "$probe" "$@" >"$work/probe.out" 2>/dev/null </dev/null &
    probe_pid=$!
    if ! wait_for '^ready' 300; then
        echo "FAIL: no pointer window on ${DISPLAY}:"
        cat "$work/probe.out"
        exit 1
    fi
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

expect_panes() {
    local panes
    panes="$(grep '^pane' "$work/probe.out" | tr '\n' ' ')"
    [ "$panes" = "$1" ] || fail "$2: panes '$panes', expected '$1'"
}

# press PANE BUTTON...: xdotool presses in the middle of the left or right pane.
press() {
    local line x y w h
    line="$(grep '^pane' "$work/probe.out" | sed -n "$1p")"
    read -r _ x y w h <<<"$line"
    shift
    for button in "$@"; do
        xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$button"
        sleep 0.1
    done
}

expect_result() {
    if ! wait_for '^result' "$2"; then
        fail "$3: no result in time"
        return
    fi
    local result
    result="$(grep '^result' "$work/probe.out")"
    [ "$result" = "$1" ] || fail "$3: '$result', expected '$1'"
    wait "$probe_pid" 2>/dev/null || true
    probe_pid=""
}

# 800 pixels: panes a third of the screen; two presses in each pane pass at the next tick.
start_session 800 600
open_window 0
expect_panes "pane 30 0 266 200 pane 534 400 266 200 " "800x600"
sleep 1
import -window root "$screenshot"
press 1 1 1
press 2 3 3
expect_result "result 1 left 2 right 2" 30 "two presses in each pane"
# Return and "a" do nothing; Escape ends the try at once, as the time-out would.
open_window 0 keys
expect_result "result 2 left 0 right 0" 50 "keys"
keys="$(grep '^key' "$work/probe.out" | tr '\n' ' ')"
[ "$keys" = "key return open key a open key escape closed " ] || fail "keys: '$keys'"
stop_session

# 1280 pixels: panes a fifth; presses of the wrong buttons count nothing (short timer).
start_session 1280 1024
open_window 50
expect_panes "pane 30 0 256 204 pane 1024 820 256 204 " "1280x1024"
press 1 3 3 2
press 2 1 1 2
expect_result "result 2 left 0 right 0" 200 "wrong buttons"
stop_session

# 640 pixels: one press in each pane, then the product's time-out of about 30 seconds.
start_session 640 480
open_window 0
expect_panes "pane 30 0 213 160 pane 427 320 213 160 " "640x480"
press 1 1
press 2 3
expect_result "result 2 left 1 right 1" 400 "one press in each pane"
stop_session

# The Mouse Pointer Test end to end, once with each build on the same saved devices: the
# replies are the same bytes (the test time aside, which is however long the presses took).
# Waits up to 30 s for the window, then a second for its panes.
wait_for_test_window() {
    local tries=0
    until xdotool search --name MousePointerTestData >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -gt 300 ] && return 1
        sleep 0.1
    done
    sleep 1
}

press_when_the_window_is_up() {
    wait_for_test_window || return 1
    # Panes are a fifth of a 1024x768 screen: upper left at x=30, lower right in the corner.
    xdotool mousemove 130 75 click 1 sleep 0.2 click 1 sleep 0.2 \
        mousemove 920 690 click 3 sleep 0.2 click 3
}

run_pointer_test() {
    press_when_the_window_is_up &
    local presser=$!
    DURIZER_WMI_ANSWER="$wmi_answer" "$@" --environment diagscd id run mouse0 --retries 0 \
        2>/dev/null </dev/null | sed -e 's/testTime="[^"]*"/testTime="T"/'
    wait "$presser" || true
}

start_session 1024 768
windows_replies="$(run_pointer_test "$WINE" "$windows_host")"
linux_replies="$(run_pointer_test "$linux_host")"
stop_session
if ! grep -q 'currentState="passed"' <<<"$windows_replies"; then
    fail "mousediag.exe run: not passed: $windows_replies"
fi
[ "$windows_replies" = "$linux_replies" ] ||
    fail "mousediag.exe and the Linux mousediag differ:
$(diff <(echo "$linux_replies") <(echo "$windows_replies"))"

# The click and wheel stages after the panes: Wine hands the X server's events on as raw input,
# with the server's times. Panes are a fifth of a 1024x768 screen: the left one's middle at
# (132, 76), the right one's at (922, 691).
play="$(dirname "$linux_host")/durizer_xtest_play"
left_click="press,1,140_release,1,60"
right_click="press,3,140_release,3,60"
down_step="press,5,140_release,5,10"
up_step="press,4,140_release,4,10"

# play_stages STAGE...: once the window is up, the panes pressed, then each stage's steps
# (joined with "_") after a pause that lets the stage before end and the next one begin.
play_stages() {
    wait_for_test_window || return 1
    "$play" "$DISPLAY" move,132,76 press,1,0 release,1,10 press,1,100 release,1,10 \
        move,922,691 press,3,100 release,3,10 press,3,100 release,3,10
    local stage
    for stage in "$@"; do
        sleep 2
        # shellcheck disable=SC2086 # the stage's steps, one argument each
        "$play" "$DISPLAY" ${stage//_/ }
    done
}

# run_fault_checks "STAGE..." HOST...: the replies of one run with the click and wheel stages;
# times, processors and measured milliseconds masked (the server's clock may add a
# millisecond between two runs).
run_fault_checks() {
    local stages="$1"
    shift
    # shellcheck disable=SC2086 # one argument per stage
    play_stages $stages &
    local presser=$!
    DURIZER_WMI_ANSWER="$wmi_answer" "$@" --environment diagscd id run mouse0 --retries 0 \
        --clicks 3 --wheel 2 2>/dev/null </dev/null |
        sed -e 's/testTime="[^"]*"/testTime="T"/' -e 's/ time="[^"]*"/ time="T"/' \
            -e 's/[0-9][0-9]* ms/N ms/g' -e 's/Ms="[0-9]*"/Ms="N"/g' -e 's/CPU [0-9]*/CPU N/'
    wait "$presser" || true
}

clean="move,132,76_${left_click}_${left_click}_${left_click}"
clean+=" move,922,691_${right_click}_${right_click}_${right_click}"
clean+=" move,512,300_${down_step}_${down_step}_${up_step}_${up_step}"
# The second left click bounces 4 ms after its release; a step up 40 ms after the first down.
faulty="move,132,76_${left_click}_${left_click}_press,1,4_release,1,10_${left_click}"
faulty+=" move,922,691_${right_click}_${right_click}_${right_click}"
faulty+=" move,512,300_${down_step}_press,4,30_release,4,10_${down_step}_press,4,400"
faulty+="_release,4,10_${up_step}"

start_session 1024 768
for case in clean faulty; do
    windows_replies="$(run_fault_checks "${!case}" "$WINE" "$windows_host")"
    linux_replies="$(run_fault_checks "${!case}" "$linux_host")"
    expected_state=passed
    [ "$case" = faulty ] && expected_state=failed
    grep -q "currentState=\"$expected_state\"" <<<"$windows_replies" ||
        fail "fault checks ($case) under Wine: not $expected_state: $windows_replies"
    grep -q '<faultChecks>' <<<"$windows_replies" ||
        fail "fault checks ($case) under Wine: no faultChecks: $windows_replies"
    [ "$windows_replies" = "$linux_replies" ] ||
        fail "fault checks ($case): mousediag.exe and the Linux mousediag differ:
$(diff <(echo "$linux_replies") <(echo "$windows_replies"))"
done
grep -q 'caption="left button bounced"' <<<"$windows_replies" ||
    fail "fault checks under Wine: the bounce was not found: $windows_replies"
grep -q 'check name="wheel" result="failed" asked="2" downSteps="2" upSteps="2" reversed="1"' \
    <<<"$windows_replies" || fail "fault checks under Wine: the reversal was not found"
stop_session

# The corner and still stages: relative moves from the right pane's middle, where the panes'
# presses left the pointer, through the four corner targets of the 1024x768 screen (squares of
# 102 px) and the diagonal, then the mouse left alone. Wine passes the moves on as raw input
# with the cursor's position as it was before each move (so the route ends well inside the last
# target); the targets, the figures and the verdicts must be the Linux build's (the pixel
# figures and report counts masked). Absolute XTEST moves are left out: Wine turns one into two
# reports, the first with the move's coordinates as its counts.
# walk X0 Y0 X1 Y1 STEP: relative moves of at most STEP along each axis, 8 ms apart.
walk() {
    local x="$1" y="$2" steps="" dx dy
    while [ "$x" -ne "$3" ] || [ "$y" -ne "$4" ]; do
        dx=$(($3 - x))
        dy=$(($4 - y))
        [ "$dx" -gt "$5" ] && dx="$5"
        [ "$dx" -lt "-$5" ] && dx="-$5"
        [ "$dy" -gt "$5" ] && dy="$5"
        [ "$dy" -lt "-$5" ] && dy="-$5"
        steps+="_moveby,$dx,$dy,8"
        x=$((x + dx))
        y=$((y + dy))
    done
    echo "${steps#_}"
}

run_tracking() {
    # shellcheck disable=SC2046 # one argument per stage
    play_stages "$(walk 922 691 40 40 50)_$(walk 40 40 984 40 50)_$(walk 984 40 984 728 50)_$(walk 984 728 40 728 50)_$(walk 40 728 984 40 24)" &
    local presser=$!
    DURIZER_WMI_ANSWER="$wmi_answer" "$@" --environment diagscd id run mouse0 --retries 0 \
        --corners --still 1 2>/dev/null </dev/null |
        sed -e 's/testTime="[^"]*"/testTime="T"/' -e 's/ time="[^"]*"/ time="T"/' \
            -e 's/[0-9][0-9]* px/N px/g' -e 's/largestJump="[0-9]*"/largestJump="N"/' \
            -e 's/diagonalReports="[0-9]*"/diagonalReports="N"/' -e 's/CPU [0-9]*/CPU N/'
    wait "$presser" || true
}

start_session 1024 768
windows_replies="$(run_tracking "$WINE" "$windows_host")"
linux_replies="$(run_tracking "$linux_host")"
stop_session
grep -q 'currentState="passed"' <<<"$windows_replies" ||
    fail "corner and still stages under Wine: not passed: $windows_replies"
grep -q 'check name="corners" result="passed" reached="5"' <<<"$windows_replies" ||
    fail "corner stage under Wine: not every target reached: $windows_replies"
grep -q 'check name="still" result="passed" seconds="1" reports="0" counts="0"' \
    <<<"$windows_replies" || fail "still stage under Wine: $windows_replies"
[ "$windows_replies" = "$linux_replies" ] ||
    fail "corner and still stages: mousediag.exe and the Linux mousediag differ:
$(diff <(echo "$linux_replies") <(echo "$windows_replies"))"

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "pointer window under Wine: all cases passed"
