#!/usr/bin/env bash
# What Windows says of orvandel.exe's window under Wine, as the tests' own
# window_probe.exe reads it ($PROBE): its pixel format is double-buffered
# RGBA with a depth buffer, and the window is not "not responding" (a thread
# that takes no message for 5 s makes it so) after more than 5 s of drawing,
# nor after 60,000 pointer motions over it and, under Wine 8, 120,000 key
# presses into it (any PeekMessage counts for that). What they leave must not
# pile up: the X server's memory within 1 MiB, and the program's message
# queue, which Wine keeps in the wineserver's heap, back within 1 MiB of
# where it was before the keys once the program has had a moment to take
# them; and the program still draws exact new frames of the cloud at the end.
. "$(dirname "$0")/lib.sh"
: "${PROBE:?path of window_probe.exe}"
require gdb gdb

# probe [OPTION] [ARGUMENT]: runs the probe on the program's window, its
# report in $work/probe.out (with Unix line ends); with an option, at a
# moment when the thread it starts in the program cannot deadlock.
probe() {
    local run=()
    [ $# -eq 0 ] || run=(in_quiet_moment "$demo")
    "${run[@]}" wine "$PROBE" ${1:+"$1"} "$title" "${@:2}" >"$work/probe.raw" \
        2>"$work/probe.err" || fail "window_probe $*: $(cat "$work/probe.err")"
    tr -d '\r' <"$work/probe.raw" >"$work/probe.out"
}
# reported NAME: a value from the last probe's report.
reported() { awk -v name="$1" '$1 == name {print $2}' "$work/probe.out"; }

# responds WHEN: Windows' verdict is that the window responds.
responds() {
    probe
    [ "$(reported hung)" = 0 ] ||
        fail "$1: Expected IsHungAppWindow false, Observed true (the window is not responding)"
    [ "$(reported answered)" = 1 ] ||
        fail "$1: Expected WM_NULL answered within 30 s (SMTO_ABORTIFHUNG), Observed no answer"
    echo "$1: the window responds"
}

start_wine
start_demo
window=$(demo_window)

probe --dc
probe --pixel-format "$(reported dc)"
pixel_format=$(reported pixel_format)
[ "${pixel_format:-0}" -gt 0 ] || fail "the window has no pixel format: $(cat "$work/probe.out")"
[ "$(reported double_buffer)" = 1 ] && [ "$(reported rgba)" = 1 ] &&
    [ "$(reported depth_bits)" -gt 0 ] ||
    fail "pixel format $pixel_format: Expected double-buffered RGBA with depth bits," \
        "Observed $(tr '\n' ' ' <"$work/probe.out")"
echo "pixel format $pixel_format: double-buffered RGBA, $(reported depth_bits) depth bits"

live_frames "$window" --rand msvcrt
sleep 6
responds "after 7 s of drawing"

# server_heap_kib: the bytes that the prefix's wineserver holds allocated
# on its heap, in KiB: what its queues hold now, where its resident memory
# would tell the most they ever held, which depends on how far the program
# fell behind. gdb has glibc's malloc_info write the heap's figures to a
# file of ours, only while the wineserver waits in epoll_wait, outside malloc.
cat >"$work/heap.py" <<EOF
if "epoll" in (gdb.selected_frame().name() or ""):
    out = gdb.parse_and_eval('(void *) fopen("$work/malloc.xml", "w")')
    gdb.parse_and_eval("(int) malloc_info(0, (void *) %d)" % int(out))
    print("closed", gdb.parse_and_eval("(int) fclose((void *) %d)" % int(out)))
EOF
server_heap_kib() {
    local server deadline
    server=$(prefix_processes | awk '$2 ~ /wineserver/ {print $1}')
    [ -n "$server" ] || fail "no wineserver for $WINEPREFIX"
    rm -f "$work/malloc.xml"
    deadline=$((SECONDS + 60))
    until gdb -q -batch -iex "set debuginfod enabled off" -p "$server" -x "$work/heap.py" \
        -ex detach </dev/null >"$work/gdb.out" 2>&1 && grep -qx 'closed 0' "$work/gdb.out"; do
        ((SECONDS < deadline)) ||
            fail "could not read the wineserver's heap with gdb within 60 s: $(cat "$work/gdb.out")"
        sleep 0.1
    done
    # The totals after the last heap: the size the heaps take from the
    # system, less their free chunks.
    awk -F'"' '/<\/heap>/ {held = free = 0}
        /<system type="current"/ {held += $4}
        /<total type="(fast|rest)"/ {free += $6}
        END {print int((held - free) / 1024)}' "$work/malloc.xml"
}

# key_presses WINDOW COUNT: gives the window the keyboard's focus, then
# presses and releases a key COUNT times (a multiple of 5,000).
key_presses() {
    local batch
    xdotool windowfocus --sync "$1"
    for ((batch = 0; batch < $2 / 5000; batch++)); do
        xdotool key --delay 0 $(printf 'a %.0s' {1..5000})
    done
}

# Under Wine 8 the key presses that a drain leaves queued are freed once
# taken, and the wineserver's heap comes back to where it was. Under Wine 10
# they are a backlog that drains away too, but the program then draws no
# frame for too long for a test, and a plain GLUT program longer still:
# Wine's (docs/windows.md, "Tested under Wine", has the figures).
wine_version=$(wine --version)
x_before=$(rss_kib "$XSERVER_PID")
pointer_motions "$window" 60000
responds "after 60,000 pointer motions"
if [[ $wine_version == wine-8.* ]]; then
    heap_before=$(server_heap_kib)
    program_before=$(rss_kib "$demo")
    key_presses "$window" 60000
    responds "after 60,000 key presses"
    key_presses "$window" 60000
    responds "after 120,000 key presses"
    # A moment to take what is left of them and for the heap to settle
    # (within 0.1 MiB), up to a minute on a busy machine.
    deadline=$((SECONDS + 60))
    heap_after=$(server_heap_kib)
    while ((heap_after - heap_before >= 100 && SECONDS < deadline)); do
        sleep 1
        heap_after=$(server_heap_kib)
    done
    demo_running "after the key presses"
    # The program's resident memory holds no queue, and Wine's own use of it
    # varies: told, not bounded (docs/windows.md, "Tested under Wine").
    echo "the wineserver's heap in use: $heap_before KiB before the keys, $heap_after KiB after 120,000;" \
        "the program's resident memory: $program_before KiB before, $(rss_kib "$demo") KiB after"
    ((heap_after - heap_before < 1024)) ||
        fail "Expected the wineserver's heap, which holds the program's message queue, to be back within" \
            "1024 KiB of where it was before the keys, Observed $((heap_after - heap_before)) KiB more" \
            "a minute after them: messages left in the program's queue?"
else
    echo "no key presses under $wine_version, where they stop the program's frames for minutes"
fi
x_after=$(rss_kib "$XSERVER_PID")
echo "X server resident memory: $x_before KiB before the motions and keys, $x_after KiB after"
((x_after - x_before < 1024)) ||
    fail "Expected the X server to grow by less than 1024 KiB, Observed $((x_after - x_before)) KiB"
live_frames "$window" --rand msvcrt
