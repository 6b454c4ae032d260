#!/usr/bin/env bash
# End-to-end test of the test window on Wayland: weston 10's headless
# backend, checked on the pixels of the compositor's screenshots. weston
# headless takes no input from outside, so the program is the demo's form
# with a test hook (demo_driver) that takes its clicks, keys and colour
# choices on standard input.
#
#   demo_wayland_e2e.sh DEMO_DRIVER SCREEN_PROBE [SCALE]
#
# At a SCALE other than 1 (QT_SCALE_FACTOR) the check is that the banner
# runs and the grid fills the panel's 291 x 36 logical pixels on the
# screen: every grid line of one width, neighbouring spots one device pixel
# apart at most.
# Exits 77 (skipped) when weston is missing, 0 when every check passed, 1
# otherwise. Screenshots stay in $E2E_KEEP when that is set.
set -uo pipefail

driver=$1
probe=$2
scale=${3:-1}
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/screen_motion.sh"
source "$(dirname "$0")/wayland_session.sh"
require_tools "the end-to-end test on Wayland" weston weston-screenshooter
on_cleanup() {
    if [ -n "${E2E_KEEP:-}" ]; then
        mkdir -p "$E2E_KEEP" && cp "$work"/*.png "$E2E_KEEP"/ 2>/dev/null
    fi
}
on_fail() {
    echo "--- program's output:"
    cat "$work/demo.log" 2>/dev/null
}
begin_run 110
start_wayland_session 800x600

step "starting the test window at scale $scale"
mkfifo "$work/commands"
mkdir -p "$work/home" "$work/config"
QT_SCALE_FACTOR=$scale HOME=$work/home XDG_CONFIG_HOME=$work/config \
    "$driver" <"$work/commands" >"$work/demo.log" 2>&1 &
demo_pid=$!
pids+=($demo_pid)
exec 3>"$work/commands"

# Sends a command to the program and waits until it has handled it.
send() {
    echo "$*" >&3
    wait_for 10 grep -qx "done $*" "$work/demo.log" || fail "the program did not handle '$*'"
}

shot() { wayland_shot; }

# The picture changes between screenshots: the banner runs. (The shell's
# clock changes too, but only once a minute.)
expect_change() {
    local before after
    before=$(shot) || return 1
    for _ in $(seq 20); do
        sleep 0.2
        after=$(shot) || continue
        cmp -s "$before" "$after" || return 0
    done
    return 1
}

if [ "$scale" != 1 ]; then
    step "the banner runs"
    grid=""
    # The panel's device pixels, as the window rounds its logical edges.
    read -r width height < <(awk -v s="$scale" 'BEGIN { printf "%d %d\n", 291 * s + 0.5, 36 * s + 0.5 }')
    wait_for 20 eval 'file=$(shot) && grid=$("$probe" --grid $width $height "$file") && [ -n "$grid" ]' || fail "no panel on the screen"
    expect_change || fail "the picture does not change"
    step "the grid fills the panel's $width x $height device pixels: $grid"
    for _ in 1 2 3; do
        grid=$("$probe" --grid $width $height "$(shot)")
        case $grid in
        grid*) ;;
        *) fail "at scale $scale the grid is $grid" ;;
        esac
    done
else
    step "checking the window's start"
    frame=""
    wait_for 20 eval 'frame=$(panel_frame); [ "${frame#* * }" = "291 36" ]' || fail "the panel is not 291x36: '$frame'"
    step "panel at $frame on the screen"
    lit=$("$probe" "$(shot)" | tail -n +2 | tr -cd '#' | wc -c)
    [ "$lit" -gt 20 ] || fail "the panel shows no banner ($lit lit spots)"

    step "the banner runs left at the start speed"
    expect_motion "left *" 3 15 || fail "the banner does not run left"

    step "speed bar to its end (End key): one spot left per tick, a tick a second"
    send key SPEED End
    sleep 1.2
    expect_motion "left 1" 2 15 || fail "the banner does not move one spot left per tick"

    step "clicking R"
    send click R
    sleep 1.2
    expect_motion "right 1" 2 15 || fail "after R the banner does not move right"

    step "clicking U"
    send click U
    sleep 1.2
    expect_motion "up 1" 2 15 || fail "after U the banner does not move up"

    step "spot width to its minimum (Home on the W bar): the panel narrows"
    send key W Home
    wait_for 10 eval 'frame=$(panel_frame); [ "${frame#* * }" = "175 36" ]' || fail "the panel did not narrow to 175 pixels: '$frame'"
    expect_motion "up 1" 1 15 || fail "the narrowed banner does not run"

    step "the Spot colour set to red through the colour dialog"
    send colour Spot ff0000
    read -r x y w h <<<"$frame"
    red=0
    wait_for 10 eval 'red=$("$probe" --count ff0000 $x $y $w $h "$(shot)"); [ "$red" -gt 20 ]' \
        || fail "the panel shows no red spots ($red red pixels)"
    lime=$("$probe" --count 00ff00 "$x" "$y" "$w" "$h" "$(shot)")
    [ "$lime" -eq 0 ] || fail "$lime lime pixels left on the panel after the spot colour changed"
fi

step "closing the window"
send close
exited() { ! kill -0 "$demo_pid" 2>/dev/null; }
wait_for 15 exited || fail "the program did not end after its window was closed"
wait "$demo_pid"
code=$?
[ "$code" -eq 0 ] || fail "the program ended with exit code $code"
grep -v '^done ' "$work/demo.log" | grep -q . && fail "the program wrote warnings: $(grep -v '^done ' "$work/demo.log")"
written=$(find "$work/home" "$work/config" -mindepth 1)
[ -z "$written" ] || fail "the program wrote $written"
step "passed: $(ls "$work"/shot.*.png 2>/dev/null | wc -l) screenshots checked"
