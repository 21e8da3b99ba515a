#!/usr/bin/env bash
# Display names, given with -display or in DISPLAY, on a real X server: one
# whose screen is negative (no display has one; Xlib lets it through and
# freeglut crashed on it) ends the program with freeglut's line for a
# display it cannot open and status 1, as a screen the server lacks does;
# the names that open the server's screen still do, and the program draws.
. "$(dirname "$0")/lib.sh"

start_server
server=${DISPLAY%%.*} # ":N"

# refused HOW NAME: with the name given HOW (option or variable), the
# program ends at once, status 1, its only output freeglut's line.
refused() {
    local how=$1 name=$2 status=0 expected
    if [ "$how" = option ]; then
        timeout 60 "$ORVANDEL" -display "$name" >"$work/out" 2>"$work/err" || status=$?
    else
        DISPLAY=$name timeout 60 "$ORVANDEL" >"$work/out" 2>"$work/err" || status=$?
    fi
    expected="freeglut ($ORVANDEL): failed to open display '$name'"
    [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "$expected" ] && [ ! -s "$work/out" ] ||
        fail "$name in the $how"$'\n'"  Expected: status 1, stderr \"$expected\", no stdout"$'\n'"  Observed: status $status, stderr \"$(cat "$work/err")\", stdout \"$(cat "$work/out")\""
    echo "$name ($how): status 1, \"$expected\""
}

# opens NAME: with -display NAME, the window comes and the program goes on
# drawing, silently.
opens() {
    local window
    start_demo -display "$1"
    window=$(wait_window "$title" 60 "$demo") || {
        alive "$demo" || demo_ended "with -display $1, before its window came"
        fail "-display $1"$'\n'"  Expected: its window"$'\n'"  Observed: none in 60 s"
    }
    live_frames "$window" >/dev/null
    [ ! -s "$work/demo.err" ] || fail "-display $1: stderr: $(cat "$work/demo.err")"
    kill -KILL "$demo"
    wait "$demo" 2>/dev/null || true
    window_gone || fail "the window outlived the program"
    echo "$1: draws"
}

for screen in -100000 -1 -1000 -2147483648; do
    refused option "$server.$screen"
done
refused variable "$server.-100000"
refused variable "$server.-1"
# The server has one screen: Xlib refuses the second itself.
refused option "$server.1"

# xcb reads 4294967296 as screen 0, as it did before the check.
for name in "$server" "$server.0" "$server.4294967296"; do
    opens "$name"
done
