#!/usr/bin/env bash
# The program handles no input, yet 20,000 pointer motions over its window
# and a run of key presses, after as many before, leave it running and
# drawing, and what its thread holds through malloc grown by no more than
# 1 MiB over what it grows in as long a time without input, in one of two
# such rounds: a leak grows in each, while llvmpipe keeps the memory of as
# many frames as it ever had in flight at once (some 1 MiB each; zink some
# 2 MiB), and a slow moment, with input or without, now and then adds one.
# Motions reach it: it reads them on its X connection.
#
# The motions come one a millisecond, as a fast mouse reports them. Xlib
# keeps the memory of as many events as ever waited at once in its queue
# (some 200 bytes an event), so a flood that a slow frame holds up raises
# that mark by a MiB or more, by chance, and with no leak; at a mouse's pace
# a frame meets a few hundred at most, even at softpipe's speed under load.
# Memory is read from malloc itself, between frames, by heap_probe.so
# (preloaded; heap_probe.cpp says why not the resident size), the least
# over a second.
. "$(dirname "$0")/lib.sh"

# heap_kib: the least that the program's thread held in use through malloc
# over a second (50 readings), in KiB.
heap_kib() {
    local i bytes least=
    for ((i = 0; i < 50; i++)); do
        demo_running "while its memory was read"
        bytes=$(timeout 10 sh -c 'echo >"$1" && cat "$1.out"' sh "$work/heap") &&
            [[ $bytes =~ ^[0-9]+$ ]] ||
            fail "no reading of the program's memory from heap_probe.so"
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

# x_reads COMMAND...: runs COMMAND while strace counts the bytes that every
# thread of the program reads on its connection to the X server; sets
# reads to the count.
x_reads() {
    local tracer
    strace -qq -f -yy -p "$demo" -o "$work/reads.txt" \
        -e trace=read,readv,recvmsg,recvfrom 2>"$work/strace.err" &
    tracer=$!
    sleep 1 # attached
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

# New frames after the input: the program has read it and goes on drawing.
input() {
    pointer_motions "$window" "$1" 0.001
    "${seat[@]}" xdotool key --delay 0 $(for ((i = 0; i < 50; i++)); do echo a Escape q space Return; done)
    live_frames "$window"
}

idle() {
    sleep "$seconds"
    live_frames "$window"
}

start_server
mkfifo "$work/heap" "$work/heap.out"
HEAP_PROBE=$work/heap LD_PRELOAD=$TOOLS/heap_probe.so start_demo -geometry 640x480+0+0
window=$(demo_window)
live_frames "$window"

# Once before measuring: the first events make what serves every later one;
# a leak grows again.
input 20000 >/dev/null
before=$(heap_kib)
timed input 20000
first=$(heap_kib)
input 20000
second=$(heap_kib)
idle
third=$(heap_kib)
growth=$((first - before < second - first ? first - before : second - first))
echo "memory in use grew by $((first - before)) and $((second - first)) KiB in two rounds of $seconds s with input, $((third - second)) KiB in as long without"
# Memory given back while idle is what the input round held for a while (the
# buffers of events that queued behind a slow frame), already counted in its
# growth: it is no drift to add to it a second time.
drift=$((third > second ? third - second : 0))
((growth - drift <= 1024)) ||
    fail "memory in use grew by $((first - before)) and $((second - first)) KiB in two rounds with input, $((third - second)) KiB without"

# Each motion the server delivers is at least one 32-byte event.
x_reads timed input 5000
with=$reads
x_reads idle
without=$reads
echo "read on the X connection: $with bytes in $seconds s with 5,000 motions, $without in as long without"
((with - without >= 32 * 5000)) ||
    fail "the motions did not reach the program"$'\n'"  Expected: at least $((32 * 5000)) bytes more read than in as long without input ($without)"$'\n'"  Observed: $with"
