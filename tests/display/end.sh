#!/usr/bin/env bash
# SIGINT (Ctrl+C in its terminal) and SIGTERM (kill, pkill) each end the
# drawing program by the signal's default action, and its window goes with
# it. A shell without job control starts background programs with SIGINT
# ignored, which a terminal's foreground program does not inherit: env
# restores the default first.
. "$(dirname "$0")/lib.sh"

launcher=(env --default-signal=INT "${launcher[@]}")
start_server
for signal in INT TERM; do
    start_demo
    window=$(demo_window)
    live_frames "$window" >/dev/null
    kill -"$signal" "$demo"
    wait_exit "$demo" 20 || fail "still running 20 s after SIG$signal"
    status=0
    wait "$demo" || status=$?
    ((status == 128 + $(kill -l "$signal"))) ||
        fail "after SIG$signal, exit status $status; its stderr: $(cat "$work/demo.err")"
    window_gone || fail "the window outlived the program ended by SIG$signal"
    echo "SIG$signal: ended with status $status, its window gone"
done
