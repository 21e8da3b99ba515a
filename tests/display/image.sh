#!/usr/bin/env bash
# Frames as llvmpipe draws them light exactly the pixels the projection of
# the cloud predicts, white on black. The frames come from replaying the
# program's own trace (a replay's first frame comes out black, so frame 1 is
# left to the call-stream test) and from the live window, twice.
. "$(dirname "$0")/lib.sh"

frames=(2 41 121 241 361 362) # 0.25, 10, 30, 60, 90 and 90.25 degrees

start_server
trace_demo "${frames[-1]}" -geometry 640x480+0+0
replay_frames "$work/demo.trace" "${frames[@]}" >"$work/frames.ppm" || fail "could not replay the trace"
"$TOOLS/check_image" "${raster[@]}" "${frames[@]}" <"$work/frames.ppm"

# The live window, at whatever frames it shows when stopped twice.
start_demo -geometry 640x480+0+0
live_frames "$(demo_window)"
