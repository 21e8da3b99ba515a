#!/usr/bin/env bash
# orvandel.exe under Wine goes on drawing once another window has covered
# its window and gone, and once its window has moved: a user's terminal
# over it for half a second, then away, makes Wine ask the program to paint
# the window again (WM_PAINT), which a message drain must leave alone; then
# its window is moved, as a user drags it. Each time, the window shows new,
# exact frames of the cloud.
. "$(dirname "$0")/lib.sh"
require xterm xterm

# origin WINDOW: where its upper-left corner is on the screen, as "X Y".
origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        END {print x, y}'
}

# cover WINDOW: an xterm over the whole window, mapped above it for half a
# second at least, then ended, its window gone.
cover() {
    local x y terminal cover_window size deadline
    read -r x y < <(origin "$1")
    # 120 x 45 characters of xterm's 6 x 13 font: 720 x 585 pixels, more than
    # the program's 640 x 480.
    setsid xterm -T orvandel-cover -geometry "120x45+$x+$y" -e sleep 600 \
        >"$work/xterm.log" 2>&1 &
    terminal=$!
    started+=("$terminal")
    cover_window=$(wait_window orvandel-cover 60 "$terminal") ||
        fail "the xterm that is to cover the window did not open: $(cat "$work/xterm.log")"
    # Over it: a window mapped later lies above, with no window manager to
    # restack them; at the program's window's corner and larger, the xterm
    # hides all of it.
    xwininfo -id "$1" | grep -q 'Map State: IsViewable' ||
        fail "Expected the program's window mapped under the xterm, Observed it unmapped"
    size=$(window_size "$cover_window")
    ((${size%x*} >= 640 && ${size#*x} >= 480)) ||
        fail "Expected an xterm of 640 x 480 pixels or more over the window, Observed $size"
    sleep 0.5
    kill -TERM "$terminal"
    wait "$terminal" 2>/dev/null || true
    deadline=$((SECONDS + 60))
    while xwininfo -id "$cover_window" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "the xterm's window stays 60 s after the xterm ended"
        sleep 0.1
    done
    echo "covered by a $size xterm for half a second, then uncovered"
}

# move WINDOW X Y: moves the window's upper-left corner to (X, Y) and waits
# until the X server has it there.
move() {
    local deadline=$((SECONDS + 60))
    xdotool windowmove "$1" "$2" "$3"
    until [ "$(origin "$1")" = "$2 $3" ]; do
        ((SECONDS < deadline)) || fail "Expected the window at $2 $3 after a move, Observed it at $(origin "$1")"
        sleep 0.1
    done
    echo "moved to $2 $3"
}

start_wine
start_demo
window=$(demo_window)
live_frames "$window" --rand msvcrt
cover "$window"
live_frames "$window" --rand msvcrt
move "$window" 120 90
live_frames "$window" --rand msvcrt
cover "$window"
move "$window" 0 0
live_frames "$window" --rand msvcrt
