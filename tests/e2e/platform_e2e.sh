#!/usr/bin/env bash
# A program with a window on one of Qt's platform plugins: it starts, runs
# (the banner ticking) for a few seconds with no crash and no warning, and
# ends cleanly on SIGTERM: with status 0 where it ends its event loop on the
# signal (programs built on TApplication), else by the signal itself.
#
#   platform_e2e.sh PLATFORM PROGRAM [ARGUMENTS...]
#
# PLATFORM: xcb (Xvfb and openbox), wayland (weston's headless backend),
# offscreen, minimal or vnc (on a free port of its own).
# Exits 77 (skipped) when the display server is missing.
set -uo pipefail

platform=$1
shift
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/wayland_session.sh"
on_fail() {
    echo "--- program's output:"
    cat "$work/program.log" 2>/dev/null
}
case $platform in
xcb) require_tools "the test on xcb" Xvfb openbox xprop ;;
wayland) require_tools "the test on Wayland" weston ;;
esac
begin_run 60
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
case $platform in
xcb) start_x_session 1024x768 ;;
wayland) start_wayland_session 1024x768 ;;
vnc)
    # The plugin takes a port only and listens on every interface.
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("", 0)); print(s.getsockname()[1])')
    export QT_QPA_PLATFORM=vnc:port=$port
    ;;
offscreen | minimal) export QT_QPA_PLATFORM=$platform ;;
*) fail "unknown platform $platform" ;;
esac

step "starting $(basename "$1") on $platform"
mkdir -p "$work/home"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config "$@" >"$work/program.log" 2>&1 &
program=$!
pids+=($program)
sleep 4
kill -0 "$program" 2>/dev/null || { wait "$program"; fail "the program ended by itself with status $? after starting"; }
if [ "$platform" = vnc ]; then
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || fail "nothing listens on the VNC port $port"
fi

step "ending it with SIGTERM"
kill -TERM "$program"
exited() { ! kill -0 "$program" 2>/dev/null; }
wait_for 15 exited || fail "the program did not end on SIGTERM"
wait "$program"
code=$?
case $code in
0 | 143) ;;
*) fail "the program ended with status $code" ;;
esac
# The vnc plugin announces its port itself, and the offscreen and minimal
# plugins, which have no window manager, say so for every window with a
# fixed size; anything else is a warning.
grep -v -e '^QVncServer created on port [0-9]*$' -e '^This plugin does not support propagateSizeHints()$' \
    "$work/program.log" >"$work/warnings"
[ ! -s "$work/warnings" ] || fail "the program wrote: $(head -c 2000 "$work/warnings")"
step "passed (status $code)"
