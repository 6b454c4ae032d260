# Shared by the end-to-end tests, sourced: a run bounded in time with a
# work directory of its own, and an X session for it (Xvfb and openbox).
#
#   source x_session.sh
#   require_tools "the drag test" Xvfb openbox xdotool xprop   # exits 77 when one is missing
#   begin_run 60                       # work directory $work, ends itself after 60 s
#   start_x_session 800x600            # exports DISPLAY
#
# A test may define on_fail (run by fail before it exits) and on_cleanup
# (run before the work directory goes). Processes a test starts go into
# `pids`, so that they end with the run, the last started first.

require_tools() {
    local what=$1 tool
    shift
    local missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "SKIPPED: $what needs ${missing[*]} (scripts/install-deps installs them)"
        exit 77
    fi
}

fail() {
    echo "FAILED: $*"
    if declare -F on_fail >/dev/null; then
        on_fail
    fi
    exit 1
}

step() {
    echo "[$((SECONDS - started))s] $*"
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

end_run() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
    done
    wait 2>/dev/null
    if declare -F on_cleanup >/dev/null; then
        on_cleanup
    fi
    rm -rf "$work"
}

begin_run() {
    local limit=$1
    work=$(mktemp -d)
    started=$SECONDS
    pids=()
    trap end_run EXIT
    # The whole run stays within the bound, whatever hangs.
    trap "fail 'the test took longer than $limit s'" TERM
    (
        trap 'kill $nap 2>/dev/null; exit 0' TERM
        sleep "$limit" &
        nap=$!
        wait $nap && kill -TERM $$
    ) >/dev/null 2>&1 &
    pids+=($!)
}

start_x_session() {
    local screen=$1
    step "starting Xvfb"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for 15 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$(head -n1 "$work/display")
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM

    step "starting openbox on $DISPLAY"
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for 15 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
}
