#!/usr/bin/env bash
# The viewport is fixed: after the window is made 800 x 600 from outside,
# every lit pixel lies in its lower-left 640 x 480 and the cloud keeps its
# size and place there, turning. On Xvfb another client resizes it; under
# weston its user does, through the compositor, with weston's bindings:
# Super and the left button drag it to the output's upper left (weston
# places it where, grown, it would reach past the output's edge, which cuts
# its capture), Super and the right button dragged from its lower-right
# quarter grow it by 160 x 120 (from there, not from its upper-left
# quarter: docs/testing.md, "weston under load").
. "$(dirname "$0")/lib.sh"

# place: the window's upper-left corner on the screen, as X Y.
place() {
    xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x = $4}
        /Absolute upper-left Y:/ {y = $4} END {print x, y}'
}

# super_drag BUTTON X Y DX DY: on weston's seat, with Super held, drags with
# the button from (X, Y) by (DX, DY) in 40 steps, at the pace of a hand.
super_drag() {
    local i steps=()
    seat_in_step "$2" "$3"
    for ((i = 1; i <= 40; i++)); do
        steps+=(mousemove $(($2 + $4 * i / 40)) $(($3 + $5 * i / 40)) sleep 0.01)
    done
    "${seat[@]}" xdotool keydown Super_L sleep 0.1 mousedown "$1" sleep 0.1 "${steps[@]}" \
        sleep 0.1 mouseup "$1" sleep 0.1 keyup Super_L
}

# settles WHAT EXPECTED COMMAND: waits up to 30 s for COMMAND to print
# EXPECTED; fails with WHAT otherwise.
settles() {
    local deadline
    deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        [ "$("$3")" = "$2" ] && return 0
        sleep 0.1
    done
    fail "$1"$'\n'"  Expected: $2"$'\n'"  Observed: $("$3")"
}

start_server
start_demo -geometry 640x480+0+0
window=$(demo_window)
if [ "$SERVER" = xvfb ]; then
    xdotool windowsize "$window" 800 600
else
    live_frames "$window" >/dev/null # placed and drawing
    read -r x y < <(place)
    super_drag 1 $((x + 100)) $((y + 100)) $((100 - x)) $((100 - y))
    settles "the window was not moved" "100 100" place
    super_drag 3 $((100 + 600)) $((100 + 440)) 160 120
fi

# shown: the window's size, and whether it lies wholly on the screen (a
# capture holds only what does).
shown() {
    { xwininfo -root; xwininfo -id "$window"; } | awk '
        /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /Width:/ {if (!sw) sw = $2; w = $2} /Height:/ {if (!sh) sh = $2; h = $2}
        END {print w "x" h, (x >= 0 && y >= 0 && x + w <= sw && y + h <= sh) ? "on the screen" : "off the screen at +" x "+" y}'
}
settles "the window was not resized" "800x600 on the screen" shown

# Wait for a frame drawn at the new size: until then the window's top rows
# show what the old 640 x 480 frame left there, and its bottom rows nothing.
deadline=$((SECONDS + 60))
while :; do
    ((SECONDS < deadline)) || fail "no frame drawn at 800 x 600 in 60 s"
    capture "$window" "$work/resized.ppm"
    # Rows 480 to 599 from the top hold part of the cloud only once the
    # 640 x 480 viewport sits in the lower-left corner.
    lit=$(convert "$work/resized.ppm" -crop 800x120+0+480 -format '%[fx:maxima.r]' info:)
    [ "$lit" = 1 ] && break
    sleep 0.1
done
live_frames "$window"
