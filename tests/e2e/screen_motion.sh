# The panel read off screenshots, for the end-to-end tests under X and on
# Wayland alike. The test defines `shot` (a new screenshot's file) and
# `probe` (the screen_probe program) before it calls these.

# Reads the panel's frame "X Y W H" off a new screenshot.
panel_frame() {
    local file
    file=$(shot) || return 1
    "$probe" "$file" | head -n1 | cut -d' ' -f2-
}

# Collects `count` successive changes of the picture and checks that each
# one matches the motion pattern given (such as "left 1" or "left *"). A few changes read wrongly
# while the window was being redrawn are tolerated and retried.
expect_motion() {
    local motion=$1 count=$2 limit=$3
    local deadline=$((SECONDS + limit)) seen=0 wrong=0 before after result
    before=$(shot) || return 1
    while [ $seen -lt "$count" ]; do
        [ $SECONDS -lt $deadline ] || { echo "  only $seen changes as '$motion' before the time ran out"; return 1; }
        sleep 0.15
        after=$(shot) || continue
        result=$("$probe" "$before" "$after") || continue
        case $result in
        same) continue ;;
        $motion) seen=$((seen + 1)) ;;
        *)
            echo "  a change read as '$result', expected '$motion'"
            wrong=$((wrong + 1))
            [ $wrong -le 2 ] || return 1
            ;;
        esac
        before=$after
    done
}
