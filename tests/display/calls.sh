#!/usr/bin/env bash
# The call stream of the running program, traced with apitrace: start-up's
# view state, then frame after frame the scene's calls, angles and points;
# and the system calls of its threads, traced with strace.
. "$(dirname "$0")/lib.sh"

start_server
trace_demo 12
apitrace dump --multiline=no "$work/demo.trace" >"$work/dump.txt"
"$TOOLS/check_calls" 12 <"$work/dump.txt"

# Between frames the drawing thread never waits for a time: over seconds of
# frames it makes no sleep, nor a poll, select or futex wait with a timeout
# (a wait for the X server's reply or for the driver's threads has none).
# Writes to the X server show that the program was drawing meanwhile: from
# the drawing thread, or from the driver's own threads (zink presents from
# one of its own), so every thread is traced.
start_demo
live_frames "$(demo_window)" >/dev/null
timeout -s INT 3 strace -qq -f -p "$demo" -o "$work/syscalls.txt" \
    -e trace=writev,nanosleep,clock_nanosleep,poll,ppoll,select,pselect6,epoll_wait,futex \
    2>"$work/strace.err" || true
[ -s "$work/syscalls.txt" ] || fail "strace traced nothing: $(cat "$work/strace.err")"
awk -v main="$demo" '
    { thread = $1; sub(/^[0-9]+ +/, ""); call = $0; sub(/\) += .*| *<unfinished .*/, ")", call) }
    /^writev\(/ { writes++; if (thread != main) others++; next }
    thread != main { next }
    { drawing++ }
    /^(clock_)?nanosleep\(/ || call ~ /tv_(sec|nsec|usec)=[1-9]/ ||
    (/^(poll|epoll_wait)\(/ && match(call, /, [0-9]+\)$/) && substr(call, RSTART + 2) + 0 > 0) {
        printf "FAIL: the drawing thread waits between frames\n  Expected: no call that waits for a time\n  Observed: %s\n", $0
        bad = 1
        exit 1
    }
    END {
        if (bad) exit 1
        if (writes == 0) { print "FAIL: no writes to the X server in 3 s of tracing"; exit 1 }
        printf "every thread, traced for 3 s: %d writes to the X server (%d from threads other than the drawing one); the drawing thread made %d other calls, none waiting for a time\n", writes, others, drawing
    }' "$work/syscalls.txt"
