#!/usr/bin/env bash
# The program handles no input, yet 20,000 pointer motions over its window
# and a run of key presses leave it running and drawing, its resident memory
# within 1 MiB of where it started.
. "$(dirname "$0")/lib.sh"

start_server
start_demo -geometry 640x480+0+0
window=$(demo_window)
live_frames "$window"
before=$(rss_kib "$demo")

pointer_motions "$window" 20000
xdotool key --delay 0 $(for ((i = 0; i < 50; i++)); do echo a Escape q space Return; done)

# New frames after all of that: the program has read it and goes on drawing.
live_frames "$window"
after=$(rss_kib "$demo")
echo "resident memory: $before KiB before, $after KiB after"
((after - before <= 1024)) || fail "resident memory grew by $((after - before)) KiB"
