#!/usr/bin/env bash
# Frames as the driver draws them light exactly the pixels the projection of
# the cloud predicts, white on black. The frames come from replaying the
# program's own trace (a replay's first frame comes out black, so frame 1 is
# left to the call-stream test) and from the live window, twice.
. "$(dirname "$0")/lib.sh"

frames=(2 41 121 241 361 362) # 0.25, 10, 30, 60, 90 and 90.25 degrees

start_server
trace_demo "${frames[-1]}" -geometry 640x480+0+0
replay_frames "$work/demo.trace" "${frames[@]}" >"$work/frames.ppm" || fail "could not replay the trace"
"$TOOLS/check_image" "${raster[@]}" "${frames[@]}" <"$work/frames.ppm"

# They are this driver's own: by each other driver's rule (virgl's is
# zink's) the same frames fail.
for other in llvmpipe softpipe zink; do
    [ "$other" != "${DRIVER/virgl/zink}" ] || continue
    status=0
    "$TOOLS/check_image" --raster "$other" "${frames[@]}" <"$work/frames.ppm" >"$work/other.out" 2>&1 ||
        status=$?
    ((status == 1)) ||
        fail "the frames checked by $other's rule"$'\n'"  Expected: status 1, a frame off"$'\n'"  Observed: status $status, $(cat "$work/other.out")"
    echo "by $other's rule: $(grep -m 1 '^FAIL' "$work/other.out")"
done

# The live window, at whatever frames it shows when stopped twice.
start_demo -geometry 640x480+0+0
live_frames "$(demo_window)"

# Under a compositor, what it shows is the window's own frame: its
# screenshot (weston-screenshooter, which weston's --debug allows), cut at
# the window's place on its output, equals the window's capture.
if [ "$SERVER" = xwayland ]; then
    window=$(demo_window)
    read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x = $4}
        /Absolute upper-left Y:/ {y = $4} END {print x, y}')
    "${seat[@]}" xdotool mousemove 1279 1023 # the pointer off the window
    kill -STOP "$demo"
    import -window "$window" -depth 8 "ppm:$work/window.ppm"
    # The compositor repaints the last frame in its own time, later on a
    # busy machine: screenshots until one shows it, by a deadline.
    deadline=$((SECONDS + 30))
    while :; do
        rm -f "$work"/wayland-screenshot-*.png
        (cd "$work" && timeout 60 weston-screenshooter) || fail "weston-screenshooter failed"
        shot=$(ls "$work"/wayland-screenshot-*.png)
        convert "$shot" -crop "640x480+$x+$y" +repage -depth 8 "ppm:$work/shown.ppm"
        differ=$(compare -metric AE "$work/window.ppm" "$work/shown.ppm" null: 2>&1 || true)
        [ "$differ" != 0 ] && ((SECONDS < deadline)) || break
        sleep 0.2
    done
    kill -CONT "$demo"
    [ "$differ" = 0 ] ||
        fail "the compositor shows another picture, 30 s on"$'\n'"  Expected: the window's capture at +$x+$y"$'\n'"  Observed: $differ pixels differ"
    echo "the compositor shows the window's frame at +$x+$y, pixel for pixel"
fi
