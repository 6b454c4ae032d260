#!/usr/bin/env bash
# Runs a test program on Qt's xcb platform under an X server of its own
# (Xvfb on a free display, chosen by Xvfb itself).
#
#   with_xvfb.sh PROGRAM [ARGUMENTS...]
#
# Exits 77 (skipped) when Xvfb is missing, else with the program's status.
set -uo pipefail
if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: needs Xvfb (scripts/install-deps installs it)"
    exit 77
fi
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 150); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start: $(cat "$work/xvfb.log")"
    exit 1
fi
DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb "$@"
