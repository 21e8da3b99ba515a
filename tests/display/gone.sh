#!/usr/bin/env bash
# When its window is destroyed or its X server ends, the program ends
# within seconds through Xlib's own report instead of hanging or spinning;
# with no display at all, GLUT reports it and the exit status is not 0.
. "$(dirname "$0")/lib.sh"

# expect_end WHAT PATTERN [sigpipe]: the program ends, not with 0, saying
# PATTERN, or, where sigpipe is given, killed by SIGPIPE.
expect_end() {
    local status=0
    wait_exit "$demo" 20 || fail "$1: still running 20 s later"
    wait "$demo" || status=$?
    ((status != 0)) || fail "$1: exit status 0"
    [ "${3:-}" = sigpipe ] && ((status == 128 + 13)) && {
        echo "$1: killed by SIGPIPE"
        return 0
    }
    grep -q "$2" "$work/demo.err" ||
        fail "$1: ended with status $status, with no report matching '$2' in: $(cat "$work/demo.err")"
    echo "$1: ended with status $status: $(head -n 1 "$work/demo.err")"
}

start_server
start_demo
window=$(demo_window)
live_frames "$window"
xdotool windowclose "$window" # XDestroyWindow, from another client
expect_end "window destroyed" "X Error"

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
