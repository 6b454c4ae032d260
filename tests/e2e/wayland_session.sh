# Shared by the tests on Wayland, sourced after x_session.sh (whose run,
# step and wait helpers it uses): a compositor of the test's own, weston's
# headless backend drawing with pixman so that weston-screenshooter can
# take pictures of what it shows.
#
#   start_wayland_session 800x600      # exports WAYLAND_DISPLAY, QT_QPA_PLATFORM=wayland
#   file=$(wayland_shot)               # a screenshot of the whole output

start_wayland_session() {
    local size=$1
    # Wayland clients find the compositor's socket in XDG_RUNTIME_DIR,
    # which must belong to the user alone.
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
    local socket=panneau-test-$$
    step "starting weston (headless, pixman) on $socket"
    # --idle-time=0: an idle desktop shell would blank the output, and a
    # blank output is never repainted, so screenshots would never come.
    weston --backend=headless-backend.so --use-pixman --debug --idle-time=0 \
        --socket="$socket" --width="${size%x*}" --height="${size#*x}" >"$work/weston.log" 2>&1 &
    pids+=($!)
    wait_for 15 test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston did not start: $(cat "$work/weston.log")"
    export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
    # Qt's Wayland client initialises EGL for its first window, and Mesa's
    # software driver that EGL loads fills a table once and keeps it in a
    # static of its own; eglTerminate unloads the driver at exit, so
    # LeakSanitizer finds the table unreachable in a module it can no
    # longer name. Mesa is built without frame pointers: only the slow
    # unwinder reaches the frames beneath, in libEGL_mesa, which
    # scripts/lsan.supp names. Programs built without AddressSanitizer
    # ignore this.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
    unset DISPLAY
}

# Takes a screenshot of the compositor's output; prints its file name.
# weston-screenshooter names its file by the time and writes it into the
# directory it runs in, so each shot gets a directory of its own.
wayland_shot() {
    local dir file
    dir=$(mktemp -d "$work/shot.XXXXXX")
    (cd "$dir" && timeout 10 weston-screenshooter >/dev/null 2>&1) || return 1
    file=$(ls "$dir"/*.png 2>/dev/null | head -n1)
    [ -n "$file" ] || return 1
    mv "$file" "$dir.png" && rmdir "$dir" && echo "$dir.png"
}
