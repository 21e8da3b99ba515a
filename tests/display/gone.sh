#!/usr/bin/env bash
# When its window is destroyed or its X server ends, the program ends
# within seconds through Xlib's own report instead of hanging or spinning;
# with no display at all, GLUT reports it and the exit status is not 0.
. "$(dirname "$0")/lib.sh"

# expect_end WHAT PATTERN [STATUS | sigpipe]: the program ends, not with 0,
# saying PATTERN, with STATUS where it is given, or, where sigpipe is given,
# killed by SIGPIPE.
expect_end() {
    local status=0
    wait_exit "$demo" 20 || fail "$1: still running 20 s later"
    wait "$demo" || status=$?
    ((status != 0)) || fail "$1: exit status 0"
    [ "${3:-}" = sigpipe ] && ((status == 128 + 13)) && {
        echo "$1: killed by SIGPIPE"
        return 0
    }
    [[ ${3:-sigpipe} == sigpipe ]] || ((status == $3)) ||
        fail "$1: the exit status"$'\n'"  Expected: $3"$'\n'"  Observed: $status; its stderr: $(cat "$work/demo.err")"
    grep -q "$2" "$work/demo.err" ||
        fail "$1: ended with status $status, with no report matching '$2' in: $(cat "$work/demo.err")"
    echo "$1: ended with status $status: $(grep -m 1 "$2" "$work/demo.err")"
}

start_server
start_demo
window=$(demo_window)
live_frames "$window"
xdotool windowclose "$window" # XDestroyWindow, from another client
# Xlib's default handler's report and status, which the program hands the
# error to after its frame's drain (ended by Xlib's handler with the display
# locked, it can hang on zink: docs/testing.md, "A window's end on zink and
# virgl").
expect_end "window destroyed" "X Error of failed request" 1

start_demo
live_frames "$(demo_window)"
end_xserver
# Xlib's report of the lost connection, or of the server's last replies to
# it: XWayland, going, answers a request on the window with BadDrawable. Or
# SIGPIPE: libxcb polls before it writes and reads first, so it sees a
# closed connection as an end of input, unless the server closes it between
# that poll and the write.
expect_end "X server ended" "X connection to .* broken\|X IO error\|fatal IO error\|BadDrawable" sigpipe

DISPLAY= start_demo
expect_end "no display" "freeglut.*display"

start_demo -display :999999
expect_end "a display that does not exist" "freeglut.*display"
