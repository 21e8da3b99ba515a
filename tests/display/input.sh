#!/usr/bin/env bash
# The program handles no input, yet 20,000 pointer motions over its window
# and a run of key presses, after as many before, leave it running and
# drawing, its resident memory grown by no more than 1 MiB over what it
# grows in as long a time without input (zink's own memory grows meanwhile,
# and swings by a MiB or more from moment to moment: each figure is the
# highest of two seconds' samples). Motions reach it: it reads them on its
# X connection.
. "$(dirname "$0")/lib.sh"

# peak_rss: the highest of the program's resident memory over two seconds, in KiB.
peak_rss() {
    local i
    for ((i = 0; i < 20; i++)); do
        rss_kib "$demo"
        sleep 0.1
    done | sort -n | tail -n 1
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
    pointer_motions "$window" "$1"
    "${seat[@]}" xdotool key --delay 0 $(for ((i = 0; i < 50; i++)); do echo a Escape q space Return; done)
    live_frames "$window"
}

idle() {
    sleep "$seconds"
    live_frames "$window"
}

start_server
start_demo -geometry 640x480+0+0
window=$(demo_window)
live_frames "$window"

# Once before measuring: Xlib keeps the event queue's high-water mark, which
# is the higher the slower the frames that drain it; a leak grows again.
input 20000 >/dev/null
first=$(peak_rss)
timed input 20000
second=$(peak_rss)
idle
third=$(peak_rss)
echo "resident memory grew by $((second - first)) KiB in $seconds s with input, $((third - second)) KiB in as long without"
# Memory given back while idle is what the input round held for a while (the
# buffers of events that queued behind a slow frame), already counted in its
# growth: it is no drift to add to it a second time.
drift=$((third > second ? third - second : 0))
((second - first - drift <= 1024)) ||
    fail "resident memory grew by $((second - first)) KiB with input, $((third - second)) KiB without"

# Each motion the server delivers is at least one 32-byte event.
x_reads timed input 5000
with=$reads
x_reads idle
without=$reads
echo "read on the X connection: $with bytes in $seconds s with 5,000 motions, $without in as long without"
((with - without >= 32 * 5000)) ||
    fail "the motions did not reach the program"$'\n'"  Expected: at least $((32 * 5000)) bytes more read than in as long without input ($without)"$'\n'"  Observed: $with"
