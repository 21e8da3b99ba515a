#!/usr/bin/env bash
# Frames as llvmpipe draws them light exactly the pixels the projection of
# the cloud predicts, white on black. The frames come from replaying the
# program's own trace (a replay's first frame comes out black, so frame 1 is
# left to the call-stream test) and, once, from the live window.
. "$(dirname "$0")/lib.sh"

frames=(2 41 121 241 361 362) # 0.25, 10, 30, 60, 90 and 90.25 degrees

start_xserver
trace_demo "${frames[-1]}" -geometry 640x480+0+0
mapfile -t swaps < <(apitrace dump --grep=glXSwapBuffers "$work/demo.trace" | sed -n 's/^\([0-9][0-9]*\) .*/\1/p')
calls=()
for frame in "${frames[@]}"; do
    calls+=("${swaps[frame - 1]}")
done
# Replay no further than the last frame wanted: the trace ends mid-frame.
apitrace trim --calls="0-${calls[-1]}" -o "$work/trimmed.trace" "$work/demo.trace" >/dev/null 2>&1
snapshots=$(IFS=,; echo "${calls[*]}")
glretrace -S "$snapshots" -s - "$work/trimmed.trace" 2>"$work/retrace.err" >"$work/frames.ppm" ||
    fail "glretrace: $(cat "$work/retrace.err")"
"$TOOLS/check_image" "${frames[@]}" <"$work/frames.ppm"

# The live window, at whatever frame it is when stopped.
start_demo -geometry 640x480+0+0
window=$(demo_window)
wait_drawing "$demo" || fail "the program stopped drawing"
capture "$window" "$work/live.ppm"
"$TOOLS/check_image" --find 1000000 <"$work/live.ppm"
