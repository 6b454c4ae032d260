#!/usr/bin/env bash
# End-to-end test of dragging controls onto each other in a real X session
# (Xvfb, openbox, xdotool): the mouse and the keyboard go through the X
# server's grabs, as they do for a user.
#
#   drag_e2e.sh DRAG_WINDOW
#
# Exits 77 (skipped) when the X tools are missing, 0 when every check
# passed, 1 otherwise.
set -uo pipefail

program=$1
source "$(dirname "$0")/x_session.sh"
require_tools "the drag test" Xvfb openbox xdotool xprop
on_fail() {
    if [ -f "$work/events" ]; then
        echo "events:"
        sed 's/^/  /' "$work/events"
    fi
}
begin_run 60
start_x_session 800x600

step "starting $program"
"$program" >"$work/events" 2>"$work/program.log" &
pids+=($!)
find_window() {
    window=$(xdotool search --onlyvisible --name '^Drag test$' 2>/dev/null | head -n1)
    [ -n "$window" ]
}
wait_for 20 find_window || fail "no window named 'Drag test' appeared"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 0.5

# The events printed since the last call, on one line each.
seen=0
new_events() {
    tail -n +$((seen + 1)) "$work/events"
}
next_step() {
    seen=$(wc -l <"$work/events")
}
# Presses the left button at (x, y) of the window, moves in steps to each
# further point, and leaves the button down.
press_and_move() {
    local x=$1 y=$2
    shift 2
    xdotool mousemove --window "$window" "$x" "$y" mousedown 1
    sleep 0.1
    for point in "$@"; do
        xdotool mousemove --window "$window" ${point/,/ }
        sleep 0.1
    done
}
expect() {
    wait_for 5 sh -c "tail -n +$((seen + 1)) '$work/events' | grep -qx '$1'" || fail "no event '$1'"
}
expect_none() {
    sleep 0.3
    ! new_events | grep -q "$1" || fail "an unexpected event: $(new_events | grep "$1")"
}

step "dragging the source onto the control that takes it"
next_step
press_and_move 50 60 56,60 100,60 160,60 170,65
expect 'Taker enter 10,40'
expect 'Taker move 20,45'
xdotool mouseup 1
expect 'Taker leave 20,45'
expect 'Taker drop 20,45'
expect 'Source end on Taker 20,45'
expect_none click

step "dragging it onto the control that refuses it"
next_step
press_and_move 50 60 56,60 200,60 300,60 310,70
expect 'Refuser move 20,50'
xdotool mouseup 1
expect 'Source end on none 300,50'
expect_none drop

step "Escape while dragging over the control that takes it"
next_step
press_and_move 50 60 56,60 160,60 170,60
expect 'Taker move 20,40'
xdotool key Escape
expect 'Taker leave 20,40'
expect 'Source end on none 160,40'
xdotool mouseup 1
expect_none drop

step "a click without a move drags nothing"
next_step
xdotool mousemove --window "$window" 50 60 click 1
expect 'Source click'
expect_none 'end on'

step "passed"
