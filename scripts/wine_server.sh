# Wine's persistent server for the Windows tests: shared by scripts/test-windows and
# tests/windows/pointer_window_wine.sh. Sourced, not run. WINEPREFIX and the other Wine
# variables come from the caller; WINE_LOG, when set, takes the set-up steps' output.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

stop_wine() {
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
}

# wine_step WHAT COMMAND...: one step of setting Wine up; a failure says which step it was.
wine_step() {
    local what="$1" log="${WINE_LOG:-/dev/null}" status=0
    shift
    "$@" </dev/null >>"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || echo "Wine: $what failed (exit status $status)" | tee -a "$log" >&2
    return "$status"
}

# A persistent, warmed-up server: without it every program start costs seconds, and Wine's
# helper processes can keep an output pipe open. Wine now and then fails one start: the server
# is then started once more from scratch.
start_wine() {
    local try
    for try in 1 2; do
        if wine_step "starting a persistent wineserver" "$WINESERVER" -p &&
            wine_step "the warm-up program (cmd /c exit)" "$WINE" cmd /c exit; then
            return 0
        fi
        stop_wine
        [ "$try" -eq 2 ] || echo "Wine: its server stopped; starting it once more" >&2
    done
    return 1
}
