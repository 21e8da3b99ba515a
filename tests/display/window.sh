#!/usr/bin/env bash
# One top-level window titled "C++ & OpenGL Demo", 640 x 480; the program
# keeps running and drawing and prints nothing, with or without arguments
# that are not GLUT's own.
. "$(dirname "$0")/lib.sh"

start_xserver
check_window() {
    local window named
    start_demo "$@"
    window=$(wait_window "$title") || fail "no window titled \"$title\" with arguments: $*"
    named=$(xwininfo -root -children | grep -c '"C++ & OpenGL Demo"' || true)
    [ "$named" -eq 1 ] || fail "$named top-level windows titled \"$title\""
    [ "$(xwininfo -root -children | grep -c '^ *0x[0-9a-f]* ')" -eq 1 ] ||
        fail "more than one top-level window: $(xwininfo -root -children)"
    xprop -id "$window" WM_NAME | grep -qx "WM_NAME(STRING) = \"$title\"" ||
        fail "title: $(xprop -id "$window" WM_NAME)"
    local size
    size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    [ "$size" = 640x480 ] || fail "window is $size, not 640x480"

    # Still there after several seconds, and still drawing.
    sleep 3
    wait_drawing "$demo" || fail "the program ended or stopped drawing"
    [ ! -s "$work/demo.out" ] || fail "stdout: $(cat "$work/demo.out")"
    [ ! -s "$work/demo.err" ] || fail "stderr: $(cat "$work/demo.err")"
    kill "$demo"
    wait "$demo" 2>/dev/null || true
    # The server closes the window once it sees the connection gone.
    for ((tries = 0; tries < 600; tries++)); do
        xwininfo -name "$title" >/dev/null 2>&1 || break
        sleep 0.1
    done
    echo "one 640x480 window titled \"$title\", running, silent, with arguments: $*"
}

check_window
check_window --verbose -x "two words" ""
check_window -geometry 640x480+10+10 extra
