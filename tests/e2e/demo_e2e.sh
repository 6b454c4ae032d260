#!/usr/bin/env bash
# End-to-end test of panneau-demo in a real X session: a virtual display
# (Xvfb), a window manager (openbox), real input (xdotool) and checks on
# the pixels of screenshots (ImageMagick's import, read by screen_probe).
# The program runs with a home and a configuration directory of its own,
# both empty, and must leave them so.
#
#   demo_e2e.sh PANNEAU_DEMO SCREEN_PROBE
#
# Exits 77 (skipped) when the X tools are missing, 0 when every check
# passed, 1 otherwise. Screenshots stay in $E2E_KEEP when that is set.
set -uo pipefail

demo=$1
probe=$2
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/screen_motion.sh"
require_tools "the end-to-end test" Xvfb openbox xdotool xprop import convert
on_cleanup() {
    if [ -n "${E2E_KEEP:-}" ]; then
        mkdir -p "$E2E_KEEP" && cp "$work"/*.png "$E2E_KEEP"/ 2>/dev/null
    fi
}
begin_run 110
start_x_session 1024x768

step "starting $demo"
mkdir -p "$work/home" "$work/config"
HOME=$work/home XDG_CONFIG_HOME=$work/config "$demo" >"$work/demo.log" 2>&1 &
demo_pid=$!
pids+=($demo_pid)

find_window() {
    window=$(xdotool search --name '^Test of TPanneau$' 2>/dev/null | head -n1)
    [ -n "$window" ]
}
wait_for 20 find_window || fail "no window named 'Test of TPanneau' appeared"
step "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

# Takes a screenshot of the window's client area; prints its file name.
shot() {
    local file="$work/shot-$(date +%s%N).png"
    import -window "$window" "$file" 2>/dev/null && echo "$file"
}

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
wait_for 10 sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $window ]" || fail "the window did not become active"

step "checking the window's start"
wait_for 10 sh -c "[ \"\$(xdotool getwindowgeometry $window | sed -n 's/.*Geometry: //p')\" = 313x137 ]" \
    || fail "the client area is not 313x137: $(xdotool getwindowgeometry "$window")"
frame=""
wait_for 10 eval 'frame=$(panel_frame); [ "$frame" = "11 9 291 36" ]' || fail "the panel is not 291x36 at (11, 9): '$frame'"
lit=$("$probe" "$(shot)" | tail -n +2 | tr -cd '#' | wc -c)
[ "$lit" -gt 20 ] || fail "the panel shows no banner ($lit lit spots)"

step "the banner runs left at the start speed"
expect_motion "left *" 3 15 || fail "the banner does not run left"

step "speed bar to its end (End key): one spot left per tick, a tick a second"
xdotool key End
sleep 1.2
expect_motion "left 1" 2 15 || fail "the banner does not move one spot left per tick"

step "clicking R"
xdotool mousemove --window "$window" 52 72 click 1
sleep 1.2
expect_motion "right 1" 2 15 || fail "after R the banner does not move right"

step "clicking U"
xdotool mousemove --window "$window" 34 62 click 1
sleep 1.2
expect_motion "up 1" 2 15 || fail "after U the banner does not move up"

step "width bar to its minimum with the keyboard (Tab, Home)"
xdotool key Tab Home
wait_for 10 eval 'frame=$(panel_frame); [ "$frame" = "11 9 175 36" ]' || fail "the panel did not narrow to 175 pixels: '$frame'"

step "minimising through the window manager: the window comes straight back"
geometry=$(xdotool getwindowgeometry "$window")
xdotool windowminimize "$window"
normal() { xprop -id "$window" WM_STATE | grep -q 'window state: Normal'; }
sleep 0.5
wait_for 5 normal || fail "the window stays minimised: $(xprop -id "$window" WM_STATE _NET_WM_STATE)"
[ "$(xdotool getwindowgeometry "$window")" = "$geometry" ] \
    || fail "the window came back elsewhere: $(xdotool getwindowgeometry "$window"), was $geometry"
expect_motion "up 1" 2 15 || fail "the banner does not run after the window came back"

# The pixel at (x, y) of a new screenshot, as RRGGBB.
pixel() {
    local file
    file=$(shot) || return 1
    convert "$file" -format "%[hex:p{$1,$2}]" info: | cut -c1-6
}
dialog=""
find_dialog() {
    dialog=$(xdotool search --onlyvisible --name '^Select Color$' 2>/dev/null | head -n1)
    [ -n "$dialog" ]
}
dialog_gone() { ! find_dialog; }
# Double-clicks the swatch at (x, y) and waits for the colour dialog.
open_dialog() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool mousemove --window "$window" "$1" "$2" click --repeat 2 --delay 80 1
    wait_for 10 find_dialog || fail "double-clicking the swatch at $1, $2 opened no colour dialog"
    xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
    sleep 0.3
}

step "colour dialog from the Back swatch, cancelled with Escape"
open_dialog 128 64
xdotool key Escape
wait_for 10 dialog_gone || fail "Escape did not close the colour dialog"
[ "$(pixel 128 64)" = 008000 ] || fail "the Back swatch changed after Cancel: $(pixel 128 64)"

step "colour dialog from the Spot swatch: red added to the custom colours and confirmed"
open_dialog 128 112
xdotool key alt+h ctrl+a
xdotool type '#ff0000'
xdotool key alt+a Return
wait_for 10 dialog_gone || fail "OK did not close the colour dialog"
wait_for 5 eval '[ "$(pixel 128 112)" = FF0000 ]' || fail "the Spot swatch is not red: $(pixel 128 112)"

step "closing the window through the window manager (Alt+F4)"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key alt+F4
exited() { ! kill -0 "$demo_pid" 2>/dev/null; }
wait_for 15 exited || fail "the program did not end after its window was closed"
wait "$demo_pid"
code=$?
[ "$code" -eq 0 ] || fail "the program ended with exit code $code: $(cat "$work/demo.log")"

step "the program wrote nothing in its home or configuration directory"
written=$(find "$work/home" "$work/config" -mindepth 1)
[ -z "$written" ] || fail "the program wrote $written"

step "passed: $(ls "$work"/shot-*.png | wc -l) screenshots checked"
