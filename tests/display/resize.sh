#!/usr/bin/env bash
# The viewport is fixed: after the window is made 800 x 600 from outside,
# every lit pixel lies in its lower-left 640 x 480 and the cloud keeps its
# size and place there, turning.
. "$(dirname "$0")/lib.sh"

start_server
start_demo -geometry 640x480+0+0
window=$(demo_window)
xdotool windowsize "$window" 800 600

# Wait for a frame drawn at the new size: until then the window's top rows
# show what the old 640 x 480 frame left there, and its bottom rows nothing.
for ((tries = 0; ; tries++)); do
    ((tries < 600)) || fail "no frame drawn at 800 x 600"
    capture "$window" "$work/resized.ppm"
    # Rows 480 to 599 from the top hold part of the cloud only once the
    # 640 x 480 viewport sits in the lower-left corner.
    lit=$(convert "$work/resized.ppm" -crop 800x120+0+480 -format '%[fx:maxima.r]' info:)
    [ "$lit" = 1 ] && break
    sleep 0.1
done
live_frames "$window"
