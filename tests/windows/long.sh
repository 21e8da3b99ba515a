#!/usr/bin/env bash
# orvandel.exe under Wine keeps going: more than 10 s after its first frame it
# is still running and drawing new exact frames of the cloud, its resident
# memory within 1 MiB of where it was a second after that frame.
. "$(dirname "$0")/lib.sh"

start_wine
start_demo
window=$(demo_window)
live_frames "$window" --rand msvcrt
demo_running "a second after its first frame"
before=$(rss_kib "$demo")
sleep 9
live_frames "$window" --rand msvcrt
demo_running "10 s after its first frame"
after=$(rss_kib "$demo")
echo "resident memory: $before KiB a second after the first frame, $after KiB 10 s later"
((after - before <= 1024)) || fail "resident memory grew by $((after - before)) KiB"
