#!/usr/bin/env bash
# orvandel.exe under Wine ends when its process is ended, however that is
# done, and not otherwise: a request to close its window (WM_CLOSE) goes
# unanswered, since the program never handles its window's messages, and it
# goes on drawing. At the end no process of the test's Wine prefix is left.
. "$(dirname "$0")/lib.sh"

# end_by HOW: starts the program, ends it that way, and waits for it to go.
end_by() {
    start_demo
    demo_window >/dev/null
    case $1 in
    ctrl-c) ctrl_c "$demo" || fail "found no moment to send Ctrl+C" ;;
    sigterm) kill -TERM "$demo" ;;
    taskkill) wine taskkill /f /im orvandel.exe >"$work/taskkill.log" 2>&1 ||
        fail "taskkill /f: $(cat "$work/taskkill.log")" ;;
    esac
    wait_exit "$demo" 60 || fail "still running 60 s after $1"
    wait "$demo" 2>/dev/null || true
    window_gone || fail "the window outlived the program ended by $1"
    echo "ended by $1"
}

start_wine

start_demo
window=$(demo_window)
LC_ALL=C wine taskkill /im orvandel.exe >"$work/taskkill.log" 2>&1 ||
    fail "taskkill: $(cat "$work/taskkill.log")"
grep -q 'Close message sent' "$work/taskkill.log" || fail "taskkill: $(cat "$work/taskkill.log")"
# The request is taken at the next frame's end; a program that ended on it
# would be gone within about 2 s.
deadline=$((SECONDS + 4))
while ((SECONDS < deadline)); do
    demo_running "on a close request"
    sleep 0.1
done
live_frames "$window" --rand msvcrt
xwininfo -id "$window" | grep -q 'IsViewable' || fail "the window went on a close request"
end_exe
echo "a close request changes nothing"

for ending in ctrl-c sigterm taskkill; do
    end_by "$ending"
done

wineserver -k
wineserver -w
left=$(prefix_processes)
[ -z "$left" ] || fail "Wine processes left after wineserver -k: $left"
echo "no process of the prefix left"
