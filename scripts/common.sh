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

# run_quietly LOG COMMAND...: the command's output goes to LOG, which is shown on failure.
run_quietly() {
    local log="$1"
    shift
    mkdir -p "$(dirname "$log")"
    if ! "$@" >"$log" 2>&1; then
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
    log="$LOG_DIR/ctest-$(echo "$dir" | tr '/' '-').log"
    mkdir -p "$LOG_DIR"
    if ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@" >"$log" 2>&1; then
        grep -E "tests passed|Total Test time" "$log" || true
        # Tests that skipped themselves, with the reason ctest gives.
        sed -n '/The following tests did not run:/,/^$/p' "$log"
        return 0
    fi
    # Everything except the start lines and those of passed tests: the failures in full and
    # the summary.
    grep -v -E '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +' "$log" >&2 || true
    echo "(full log: $log)" >&2
    return 1
}
