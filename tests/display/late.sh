#!/usr/bin/env bash
# Frames from far into a run are exact too. gdb stops the running program
# (its copy with debugging information, DEBUGINFO) where it is about to turn
# the cloud and sets its angle as a run of that length would have it; the
# frames it then draws, live, must be exact from that angle on. The GL rounds
# the turn's radians to float, in steps of 2^-8 radian from 2^21 degrees on,
# so only a model of its own arithmetic matches them.
. "$(dirname "$0")/lib.sh"
: "${DEBUGINFO:?the program built with debugging information}"
require gdb gdb

# The angle set, and what a run of that length is.
cases=(
    "100000 400,000 frames in"
    "2097152 2^21 degrees, 8,388,608 frames in"
    "4169304 100,000 frames before the fold at 2^22 degrees"
    "4194303.75 the frame before the fold; those after it are drawn 4,194,000 degrees back"
)
line=$(grep -n 'glRotatef(angle' "$root/src/Orvandel.cpp" | cut -d: -f1)
[ -n "$line" ] || fail "no glRotatef(angle, ...) in src/Orvandel.cpp to stop at"

start_server
ORVANDEL=$DEBUGINFO
for entry in "${cases[@]}"; do
    read -r angle what <<<"$entry"
    echo "== angle $angle: $what"
    start_demo -geometry 640x480+0+0
    window=$(demo_window)
    gdb -q -batch -iex "set debuginfod enabled off" -p "$demo" \
        -ex "tbreak Orvandel.cpp:$line" -ex continue -ex "set var angle = $angle" \
        -ex 'print angle' -ex detach >"$work/gdb.out" 2>&1 </dev/null ||
        fail "gdb could not set the angle: $(cat "$work/gdb.out")"
    set_to=$(sed -n 's/^\$1 = //p' "$work/gdb.out")
    [ "$set_to" = "$angle" ] ||
        fail "the program's angle after gdb set it
  Expected: $angle
  Observed: ${set_to:-nothing}; gdb said: $(cat "$work/gdb.out")"
    # A frame drawn at that angle has reached the window once it shows
    # another than it did just after the detach.
    capture "$window" "$work/detached.ppm"
    deadline=$((SECONDS + 30))
    while capture "$window" "$work/next.ppm" && cmp -s "$work/detached.ppm" "$work/next.ppm"; do
        ((SECONDS < deadline)) || fail "no new frame in the window 30 s after gdb set the angle"
        sleep 0.1
    done
    live_frames "$window" --angle "$angle"
    kill -TERM "$demo"
    wait_exit "$demo" 10 || fail "the program did not end on SIGTERM"
    # Or the next program's window could be taken for this one's.
    window_gone || fail "the window of the ended program stays"
done
