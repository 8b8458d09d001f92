# Shared by scripts/test and scripts/demo. Sourced, not run.
set -euo pipefail

DURIZER_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# DURIZER_JOBS caps the parallel build and test jobs (default: every processor).
JOBS="${DURIZER_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Logs of the quiet steps; each is printed in full when its step fails.
LOG_DIR="$DURIZER_ROOT/build/logs"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# A long step prints a line at least this often, so that a user sees the run move.
PROGRESS_SECONDS=25

# What a step's log says it has done: the last "[n/m]" of a build, or the count of tests done.
progress_of() {
    [ -f "$1" ] || return 0
    grep -aoE '^\[[0-9]+/[0-9]+\]|^ *[0-9]+/[0-9]+ Test ' "$1" | tail -n 1 |
        sed -E 's|^\[([0-9]+)/([0-9]+)\]$|built \1 of \2|; s|^ *([0-9]+)/([0-9]+) Test $|\1 of \2 tests done|' ||
        true
}

# progress_lines LABEL LOG: every PROGRESS_SECONDS until it is stopped (or its script has
# gone), one line: how long the step has run, what its LOG says it has done, and LABEL.
progress_lines() {
    local label="$1" log="$2" script=$$ seconds=0 sleeper="" done
    trap '[ -z "$sleeper" ] || kill "$sleeper" 2>/dev/null; exit 0' TERM
    while kill -0 "$script" 2>/dev/null; do
        sleep 1 &
        sleeper=$!
        wait "$sleeper" || true
        seconds=$((seconds + 1))
        if [ $((seconds % PROGRESS_SECONDS)) -eq 0 ]; then
            done="$(progress_of "$log")"
            echo "  ... ${seconds} s: ${done:+$done, }$label"
        fi
    done
}

# with_progress LABEL LOG COMMAND...: runs the command, its output going to LOG (or, when LOG
# is empty, where the caller's goes), while progress_lines reports on it.
with_progress() {
    local label="$1" log="$2"
    shift 2
    progress_lines "$label" "$log" &
    local reporter=$!
    local status=0
    if [ -n "$log" ]; then
        "$@" >"$log" 2>&1 || status=$?
    else
        "$@" || status=$?
    fi
    kill "$reporter" 2>/dev/null || true
    wait "$reporter" 2>/dev/null || true
    return "$status"
}

# run_quietly LOG COMMAND...: the command's output goes to LOG, which is shown on failure.
run_quietly() {
    local log="$1"
    shift
    mkdir -p "$(dirname "$log")"
    if ! with_progress "${log#"$DURIZER_ROOT"/}" "$log" "$@"; then
        echo "FAILED: $*" >&2
        cat "$log" >&2
        echo "(full log: $log)" >&2
        return 1
    fi
}

ensure_packages() {
    local missing=()
    local package
    while read -r package; do
        case "$package" in '' | '#'*) continue ;; esac
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done <"$DURIZER_ROOT/scripts/packages.txt"
    [ "${#missing[@]}" -eq 0 ] && return 0
    local log="$LOG_DIR/packages.log"
    echo "Installing packages: ${missing[*]}"
    mkdir -p "$LOG_DIR"
    if ! { as_root apt-get update &&
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"; } \
        >"$log" 2>&1; then
        echo "Package installation failed; the full log is $log" >&2
        return 1
    fi
}

# build_tree DIR [cmake options...] [-- TARGET...]: configures and builds DIR quietly (all
# targets unless some are named after --).
build_tree() {
    local dir="$1"
    shift
    local options=() targets=()
    while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    [ "$#" -gt 0 ] && shift
    targets=("$@")
    local name
    name="$(echo "$dir" | tr '/' '-')"
    run_quietly "$LOG_DIR/configure-$name.log" \
        cmake -S "$DURIZER_ROOT" -B "$dir" -G Ninja "${options[@]}"
    if [ "${#targets[@]}" -gt 0 ]; then
        run_quietly "$LOG_DIR/build-$name.log" \
            cmake --build "$dir" -j "$JOBS" --target "${targets[@]}"
    else
        run_quietly "$LOG_DIR/build-$name.log" cmake --build "$dir" -j "$JOBS"
    fi
}

# run_tests DIR [ctest options...]: runs the tests of DIR; prints the summary lines and, for
# each failed test, its whole output.
run_tests() {
    local dir="$1"
    shift
    local log
    log="$(test_log "$dir")"
    if ctest_logged "$dir" "$log" "$@"; then
        test_summary "$log"
        return 0
    fi
    test_failures "$log"
    return 1
}

# run_tests_retrying_unstarted DIR [ctest options...]: run_tests for the build under Wine, which
# now and then fails to start one of several hundred programs; that program writes nothing at
# all. Such a test, and only such a test, runs once more, and the output says so.
run_tests_retrying_unstarted() {
    local dir="$1"
    shift
    local log junit unstarted
    log="$(test_log "$dir")"
    junit="${log%.log}.xml"
    if ctest_logged "$dir" "$log" --output-junit "$junit" "$@"; then
        test_summary "$log"
        return 0
    fi
    if unstarted="$(python3 "$DURIZER_ROOT/scripts/unstarted_tests.py" "$junit")"; then
        local names="${unstarted%%$'\n'*}" pattern="${unstarted#*$'\n'}"
        echo "Wine did not start the program of these tests (no output at all); running them" \
            "once more: $names" | tee -a "$log"
        if ctest_logged "$dir" "${log%.log}-again.log" -R "^($pattern)\$" "$@"; then
            test_summary "${log%.log}-again.log"
            return 0
        fi
        log="${log%.log}-again.log"
    fi
    test_failures "$log"
    return 1
}

test_log() {
    mkdir -p "$LOG_DIR"
    echo "$LOG_DIR/ctest-$(echo "$1" | tr '/' '-').log"
}

# ctest_logged DIR LOG [ctest options...]: the tests of DIR, their output in LOG.
ctest_logged() {
    local dir="$1" log="$2"
    shift 2
    with_progress "${log#"$DURIZER_ROOT"/}" "$log" \
        ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@"
}

# The summary lines, and the tests that skipped themselves with the reason ctest gives.
test_summary() {
    grep -E "tests passed|Total Test time" "$1" || true
    sed -n '/The following tests did not run:/,/^$/p' "$1"
}

# Everything except the start lines and those of passed tests: the failures in full and the
# summary.
test_failures() {
    grep -v -E '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +' "$1" >&2 || true
    echo "(full log: $1)" >&2
}
