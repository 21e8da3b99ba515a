# Shared by the display tests: each runs the real program on its own X
# server (Xvfb, or where SERVER says xwayland, XWayland under a weston of its
# own) with the GL driver that DRIVER names and ends only the processes it
# started. Sourced, with ORVANDEL, DRIVER and TOOLS (the folder of
# check_calls, check_image and gl_renderer) set.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$root/scripts/lib/command.sh"
. "$root/scripts/lib/apt.sh"
. "$root/scripts/lib/process.sh"
. "$root/scripts/lib/xserver.sh"
. "$root/scripts/lib/drivers.sh"
. "$root/scripts/lib/trace.sh"
command_setup

: "${ORVANDEL:?path of the orvandel program}"
TOOLS=${TOOLS:-} # the folder of the observing tools, for the tests that use them
# Named, never taken by default: with a default, a test whose line in
# tests/CMakeLists.txt named none would pass its renderer check on it
# (docs/testing.md, "The GL drivers").
[ -n "${DRIVER:-}" ] || {
    echo "FAIL: no GL driver named: DRIVER must be one of ${gl_drivers[*]}" >&2
    exit 1
}
# labeled_driver: a GL driver that the test's labels name (LABELS, comma
# separated: ctest -L softpipe runs it) is the one asked for, which
# start_server then sees drawing.
labeled_driver() {
    local labels label driver
    IFS=, read -ra labels <<<"${LABELS:-}"
    for label in "${labels[@]}"; do
        for driver in "${gl_drivers[@]}"; do
            [ "$label" != "$driver" ] || [ "$label" = "$DRIVER" ] || {
                echo "FAIL: a test under the label $label asks for another GL driver" >&2
                echo "  Expected: DRIVER=$label" >&2
                echo "  Observed: DRIVER=$DRIVER" >&2
                exit 1
            }
        done
    done
}
labeled_driver
SERVER=${SERVER:-xvfb}
# Each test on a /tmp of its own (in_private_tmp), which its X servers'
# lock files and sockets go with, and a Wine test's wineserver's folder,
# wine-XXXXXX, which Debian's wineserver makes there and never removes. (Not
# through TMPDIR: Debian 13's Wine aborts at its start with TMPDIR set.)
in_private_tmp "$0" "$@"
title="C++ & OpenGL Demo"
work=$(mktemp -d)
started=()
seat=() # the command prefix that sends input where the program's server takes it
# How the driver turns a point into a pixel, for check_image.
raster=(--raster "$DRIVER")

cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill -CONT "$pid" 2>/dev/null || true
        kill -KILL "$pid" 2>/dev/null || true
    done
    [ -z "${WESTON_PID:-}" ] || { kill -KILL "$WESTON_PID" 2>/dev/null || true; }
    [ -z "${XWAYLAND_PID:-}" ] || { kill -KILL "$XWAYLAND_PID" 2>/dev/null || true; }
    stop_xserver
    stop_virgl
    if [ -n "${KEEP_WORK:-}" ]; then # for a look at the captures after a failure
        # $work is on the test's private /tmp, which goes with the test.
        local kept
        kept=$(mktemp -d "$PWD/kept-work.XXXXXX") && cp -a "$work/." "$kept/" &&
            echo "kept the work folder in $kept" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT
use_driver "$DRIVER" "$work" || exit 1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# start_server: starts the test's own X server and checks that the driver
# asked for is the one that draws there.
start_server() {
    case $SERVER in
    xvfb | xwayland) ;;
    *) fail "no X server \"$SERVER\": xvfb or xwayland" ;;
    esac
    start_xserver
    [ "$SERVER" = xvfb ] || on_weston
    local renderer
    renderer=$(timeout 60 "$TOOLS/gl_renderer" 2>&1) ||
        fail "no GL context for $DRIVER: $renderer"
    [[ $renderer == "$DRIVER"* ]] ||
        fail "another driver draws"$'\n'"  Expected: the renderer string of $DRIVER"$'\n'"  Observed: $renderer"
    echo "GL renderer: $renderer on $SERVER"
}

# on_weston: weston on the Xvfb that start_xserver started, as a Wayland
# desktop's compositor: its x11 backend shows its output in a window there
# and takes its seat's pointer and keyboard from there (seat, the command
# prefix that sends input to that display), its window manager frames the X
# windows, and its XWayland becomes DISPLAY.
on_weston() {
    require weston weston
    require Xwayland xwayland
    seat=(env DISPLAY="$DISPLAY")
    start_weston x11-backend.so wayland-orvandel --debug || fail "weston did not start"
    export DISPLAY=$XWAYLAND_DISPLAY WAYLAND_DISPLAY=wayland-orvandel
    XWAYLAND_PID=$(pgrep -x -P "$WESTON_PID" Xwayland) ||
        fail "no XWayland under weston: $(cat "$work/weston.log")"
}

# end_xserver: ends the X server that the program draws on; under weston,
# as a desktop session ends: weston, and its XWayland with it (XWayland alone
# may not end on a SIGTERM: docs/testing.md, "XWayland").
end_xserver() {
    if [ "$SERVER" = xvfb ]; then
        stop_xserver
    else
        kill "$WESTON_PID"
    fi
}

# What the program runs under: nothing, wine for the Windows build, or the
# emulator that LAUNCHER names (QEMU's, for another architecture's program).
read -ra launcher <<<"${LAUNCHER:-}"

# start_demo ARGS...: runs the program in the background, its stdout and
# stderr in $work/demo.out and $work/demo.err; sets demo to its process (the
# wine command execs into the Windows process). It runs in a session of its
# own: the kernel hangs up a process group that is left with no parent in
# its session (as when the shell that started the tests goes, under nohup)
# at a moment when one of its processes is stopped, as a capture stops the
# program. (setsid forks only in a process group's leader, which a
# background job of a script is not.)
start_demo() {
    setsid "${launcher[@]}" "$ORVANDEL" "$@" >"$work/demo.out" 2>"$work/demo.err" &
    demo=$!
    started+=("$demo")
}

# rss_kib PID: the process's resident memory, in KiB.
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# wait_exit PID SECONDS: waits for the process to end; fails if it does not.
wait_exit() {
    local deadline
    deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
        alive "$1" || return 0
        sleep 0.1
    done
    return 1
}

# demo_window: waits for the program's window and prints its id.
demo_window() {
    wait_window "$title" ||
        fail "no window titled \"$title\" on $DISPLAY; the program's stderr: $(cat "$work/demo.err")"
}

# window_gone: waits up to a minute for the program's window to go; returns
# 1 if it stays.
window_gone() {
    local deadline
    deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        xwininfo -name "$title" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# window_size WINDOW: its width and height, as 640x480.
window_size() {
    xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

# capture WINDOW FILE: the window's image as a binary PPM, taken while the
# program is stopped so that no swap lands during the read. Fails the test
# where the program has ended, before the capture or during it.
capture() {
    demo_running "before a capture of its window"
    kill -STOP "$demo" 2>/dev/null || demo_ended "before a capture of its window"
    local status=0
    # import waits for a click to choose a window where the one named has
    # gone, so it is given a time.
    timeout 60 import -window "$1" -depth 8 "ppm:$2" 2>"$work/import.err" || status=$?
    kill -CONT "$demo" 2>/dev/null || true
    demo_running "during a capture of its window"
    [ "$status" -ne 124 ] || fail "could not capture window $1: import did not finish in 60 s"
    [ "$status" -eq 0 ] || fail "could not capture window $1 (import: status $status): $(cat "$work/import.err")"
}

# demo_ended WHEN [PID]: fails the test for the program (process PID, $demo
# by default) that has ended WHEN it should still run, with its exit status
# where it is this shell's child (as the shell gives it: 128 + N for signal
# N) and the end of its stderr.
demo_ended() {
    local status=0
    wait "${2:-$demo}" 2>"$work/wait.err" || status=$?
    grep -q 'not a child' "$work/wait.err" && fail "the program ended (status unknown) $1"
    fail "$(ended_message "$status" "$work/demo.err" "$1")"
}

# demo_running WHEN: fails the test unless the program is still running.
demo_running() { alive "$demo" || demo_ended "$1"; }

# live_frames WINDOW [CHECK_IMAGE_ARGUMENTS...]: the program is drawing: of
# two captures of its window, a second or more apart, each is an exact frame
# of the cloud and the second a later one. Fails the test otherwise.
live_frames() {
    local window=$1 deadline tries
    shift
    # With no position asked for, freeglut puts the window at (-1, -1), and
    # with no window manager to place it there it stays, its first row and
    # column off the screen and out of any capture: move it on.
    if xwininfo -id "$window" | grep -q 'Absolute upper-left [XY]: *-'; then
        xdotool windowmove "$window" 0 0
        deadline=$((SECONDS + 30))
        while ((SECONDS < deadline)); do
            xwininfo -id "$window" | grep -q 'Absolute upper-left [XY]: *-' || break
            sleep 0.1
        done
    fi
    # The first capture once the window shows anything at all.
    local deadline=$((SECONDS + 30))
    for ((tries = 1; ; tries++)); do
        demo_running "before a capture of its window"
        capture "$window" "$work/live-1.ppm"
        [ "$(convert "$work/live-1.ppm" -format '%[fx:maxima.r]' info:)" = 0 ] || break
        ((SECONDS < deadline)) || fail "nothing drawn in the window within 30 s ($tries captures)"
        sleep 0.1
    done
    # At least a second between them; more only while no new frame arrives.
    deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        sleep 1
        capture "$window" "$work/live-2.ppm"
        cmp -s "$work/live-1.ppm" "$work/live-2.ppm" || break
    done
    cat "$work/live-1.ppm" "$work/live-2.ppm" |
        "$TOOLS/check_image" "${raster[@]}" "$@" --live 1000000 >"$work/live.out" 2>&1 ||
        fail "the program is not drawing frames of the cloud: $(cat "$work/live.out")"
    cat "$work/live.out"
}

# trace_demo FRAMES ARGS...: traces the program until the trace holds at
# least FRAMES whole frames; leaves it in $work/demo.trace.
trace_demo() {
    local frames=$1
    shift
    trace_program "$work/demo.trace" "$frames" "$title" "${launcher[@]}" "$ORVANDEL" "$@" ||
        fail "could not trace $frames frames of the program"
}

# pointer_motions WINDOW COUNT [EACH_MS]: moves the pointer over the window
# COUNT times (a multiple of 5,000), to and fro, EACH_MS motions and then a
# millisecond's pause (as fast as xdotool can where none is given); under
# weston through its seat, on the Xvfb that shows its output (at the Xvfb's
# origin, one pixel a pixel), its pointer first in step with the seat's
# (seat_in_step), and at most one motion a millisecond where none is given:
# weston cuts off a client that falls a socket's buffer behind what it sends
# (docs/testing.md, "weston under load").
pointer_motions() {
    local batch i moves x=0 y=0 window=(--window "$1") each=${3:-}
    if [ "$SERVER" != xvfb ]; then
        read -r x y < <(xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4}
            /Absolute upper-left Y:/ {y = $4} END {print x, y}')
        window=()
        each=${each:-1}
        seat_in_step $((x + 100)) $((y + 100))
    fi
    for ((batch = 0; batch < $2 / 5000; batch++)); do
        moves=()
        for ((i = 0; i < 5000; i++)); do
            moves+=(mousemove "${window[@]}" $((x + 100 + i % 400)) $((y + 100 + i % 2 * 50)))
            [ -z "$each" ] || (((i + 1) % each)) || moves+=(sleep 0.001)
        done
        "${seat[@]}" xdotool "${moves[@]}"
    done
}

# seat_in_step X Y: under weston, its pointer where its seat's is, at (X, Y)
# on the Xvfb, over the program's window, as XWayland reports it. weston's
# x11 backend moves its pointer by the difference between successive
# motions on its window, from where the pointer entered it, and may miss
# that entry (docs/testing.md, "weston under load"). Pushed into opposite
# corners, where weston holds its pointer at the output's edge, the two meet.
seat_in_step() {
    local deadline
    "${seat[@]}" xdotool mousemove 0 0 sleep 0.1 mousemove 1279 1023 sleep 0.1 mousemove "$1" "$2"
    deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        [ "$(xdotool getmouselocation | cut -d ' ' -f 1,2)" = "x:$1 y:$2" ] && return 0
        sleep 0.1
    done
    fail "weston's pointer is not where its seat's is"$'\n'"  Expected: x:$1 y:$2 on XWayland"$'\n'"  Observed: $(xdotool getmouselocation)"
}
