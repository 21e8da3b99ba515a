#!/usr/bin/env bash
# The program handles no input, yet it keeps up with a fast mouse on a 60 Hz
# desktop and keeps drawing: while motions come at some 1,500 a second (two a
# millisecond), with the program's swaps held to 60 a second as a desktop's
# refresh holds them, well under a frame's worth of events (10 of 25) waits
# for it at the start of some frame in every second; a drain that takes a few
# events a frame leaves a backlog that grows from frame to frame
# (docs/testing.md, "Input"). Two rounds of 5,000 motions and 250 key presses
# grow what its thread holds through malloc by no more than 128 KiB over what
# as long a time without input grows it, in one of the two: a leak grows in
# each. And the motions reach it: it reads them on its X connection.
#
# heap_probe.so (preloaded) holds the swaps to 60 a second, counts the
# events waiting at the start of each frame and reads malloc between frames;
# tests/observers/heap_probe.cpp says how, and docs/testing.md ("Events
# waiting at a frame's start", "Memory between frames") why the rate and
# the limits.
. "$(dirname "$0")/lib.sh"

# Motions a millisecond, with xdotool's pauses the rate of a fast mouse
# (docs/testing.md, "Events waiting at a frame's start").
each_ms=2
# Events that may wait at the start of a frame: the program's drain leaves
# none, and next to none arrive before the next frame starts; 10 is well
# under a frame's worth at this rate.
most_waiting=10

# probe: one reading from heap_probe.so, after the program's next frame:
# sets frames, bytes (in use in its thread's arena) and waiting (the fewest
# events waiting at the start of a frame since the reading before).
probe() {
    local line
    demo_running "while heap_probe.so was read"
    line=$(timeout 10 sh -c 'echo >"$1" && cat "$1.out"' sh "$work/heap") &&
        read -r frames bytes waiting <<<"$line" && [[ "$frames $bytes $waiting" =~ ^[0-9]+\ [0-9]+\ -?[0-9]+$ ]] ||
        fail "no reading from heap_probe.so: \"${line:-}\""
}

# heap_kib: the least that the program's thread held in use through malloc
# over a second (25 readings), in KiB.
heap_kib() {
    local i least=
    for ((i = 0; i < 25; i++)); do
        probe
        [ -n "$least" ] && ((least <= bytes)) || least=$bytes
        sleep 0.02
    done
    echo $((least / 1024))
}

# timed COMMAND...: runs COMMAND; sets seconds to how long it took.
timed() {
    local start=$EPOCHREALTIME
    "$@"
    seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}')
}

# traced PID TRACER: whether every thread of process PID is traced by TRACER.
traced() {
    local status
    for status in /proc/"$1"/task/*/status; do
        [ "$(awk '/^TracerPid:/ {print $2}' "$status" 2>/dev/null)" = "$2" ] || return 1
    done
}

# x_reads COMMAND...: runs COMMAND while strace counts the bytes that every
# thread of the program reads on its connection to the X server; sets
# reads to the count.
x_reads() {
    local tracer
    strace -qq -f -yy -p "$demo" -o "$work/reads.txt" \
        -e trace=read,readv,recvmsg,recvfrom 2>"$work/strace.err" &
    tracer=$!
    # Ready once strace traces every thread of the program.
    local deadline=$((SECONDS + 30))
    until traced "$demo" "$tracer"; do
        alive "$tracer" && ((SECONDS < deadline)) ||
            fail "strace did not trace every thread of the program in 30 s: $(cat "$work/strace.err")"
        sleep 0.1
    done
    "$@" >/dev/null
    kill -INT "$tracer"
    wait "$tracer" 2>/dev/null || true
    # The X server's end of each of its connections is listed with the
    # server's socket name; strace shows each of the program's sockets as
    # [its inode->its peer's inode].
    reads=$(awk -v name="/tmp/.X11-unix/X${DISPLAY#:}" '
        FNR == NR { if ($8 == name || $8 == "@" name) server[$7] = 1; next }
        match($0, /<UNIX-STREAM:\[[0-9]+->[0-9]+\]>/) {
            peer = substr($0, RSTART, RLENGTH); sub(/.*->/, "", peer); sub(/\].*/, "", peer)
            if ((peer in server) && match($0, /= [0-9]+$/)) sum += substr($0, RSTART + 2)
        }
        END { print sum + 0 }' /proc/net/unix "$work/reads.txt")
}

# input COUNT: COUNT motions and 250 key presses; each second while the
# motions come, the fewest events waiting at the start of a frame must be
# well under a frame's worth. New frames after: the program goes on drawing.
input() {
    local mover i most=0
    echo "$1 motions, $each_ms a millisecond, and 250 key presses" >&2
    pointer_motions "$window" "$1" "$each_ms" &
    mover=$!
    started+=("$mover")
    while alive "$mover"; do
        sleep 1
        probe
        ((waiting <= most_waiting)) ||
            fail "the program fell behind its events"$'\n'"  Expected: at most $most_waiting events waiting at the start of some frame in each second of motions"$'\n'"  Observed: $waiting at the fewest, in the second before frame $frames"
        ((waiting <= most)) || most=$waiting
    done
    echo "events waiting at the start of a frame: $most at most, of the fewest in each second" >&2
    wait "$mover" || fail "the motions were not all sent (status $?)"
    "${seat[@]}" xdotool key --delay 0 $(for ((i = 0; i < 50; i++)); do echo a Escape q space Return; done)
    live_frames "$window"
}

idle() {
    echo "$seconds s without input" >&2
    sleep "$seconds"
    live_frames "$window"
}

start_server
mkfifo "$work/heap" "$work/heap.out"
HEAP_PROBE=$work/heap LD_PRELOAD=$TOOLS/heap_probe.so start_demo -geometry 640x480+0+0
window=$(demo_window)
live_frames "$window"

# Each motion the server delivers is at least one 32-byte event. These
# first events also make what serves every later one.
x_reads timed input 5000
with=$reads
x_reads idle
without=$reads
echo "read on the X connection: $with bytes in $seconds s with 5,000 motions, $without in as long without"
((with - without >= 32 * 5000)) ||
    fail "the motions did not reach the program"$'\n'"  Expected: at least $((32 * 5000)) bytes more read than in as long without input ($without)"$'\n'"  Observed: $with"

# The GL drivers grow buffers of their own over their first frames, with
# input or without (docs/testing.md, "Memory").
probe
((frames >= 1000)) || echo "waiting for the program's frame 1,000 (at $frames)" >&2
while ((frames < 1000)); do
    sleep 1
    probe
done
before=$(heap_kib)
timed input 5000
first=$(heap_kib)
input 5000
second=$(heap_kib)
idle
third=$(heap_kib)
growth=$((first - before < second - first ? first - before : second - first))
echo "memory in use grew by $((first - before)) and $((second - first)) KiB in two rounds of $seconds s with input, $((third - second)) KiB in as long without"
# Memory given back while idle is what the input round held for a while (the
# buffers of events that queued behind a slow frame), already counted in its
# growth: it is no drift to add to it a second time.
drift=$((third > second ? third - second : 0))
((growth - drift <= 128)) ||
    fail "memory in use grew with input"$'\n'"  Expected: at most 128 KiB more than in as long without input ($((third - second)) KiB), in one of two rounds"$'\n'"  Observed: $((first - before)) and $((second - first)) KiB"
