#!/usr/bin/env bash
# The installed menu entry, started as a desktop starts it (gio launch) on
# Xvfb with xterm the one terminal there, runs the installed program in an
# xterm, and its window comes up; each way of ending that terminal ends the
# program too, and leaves no process of theirs behind.
. "$(dirname "$0")/../display/lib.sh"
: "${BUILD:?the build folder}" "${CMAKE:?cmake}"

prefix=$work/prefix
"$CMAKE" --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
entry=$prefix/share/applications/orvandel.desktop
for tool in gio xterm; do
    command -v "$tool" >/dev/null || fail "no $tool: scripts/test installs it"
done
gio=$(command -v gio)
xterm=$(realpath "$(command -v xterm)")
# gio looks for a terminal, and the entry's program, on PATH: there it finds
# the installed program and xterm alone.
mkdir "$work/terminal"
ln -s "$xterm" "$work/terminal/xterm"
launch_path=$prefix/bin:$work/terminal
# Every process the launch starts inherits this variable.
mark=ORVANDEL_LAUNCH=$work

# marked: the processes that carry the mark, as "PID EXE" lines.
marked() {
    local environ process
    for environ in $(grep -lszxF -- "$mark" /proc/[0-9]*/environ); do
        process=${environ#/proc/}
        process=${process%/environ}
        echo "$process $(readlink "/proc/$process/exe")"
    done
    return 0
}

# The ways to end the terminal, its process $xterm_process and its window
# $terminal. The close button: the window manager's WM_DELETE_WINDOW message
# to the window's client. On a loaded machine xterm now and then did not act
# on a message sent just after its window appeared (and was then idle, its
# program running): as a user clicks again, the message goes again, up to
# three times 5 s apart, while the xterm runs.
close_button() {
    local sent deadline
    for ((sent = 1; sent <= 3; sent++)); do
        ((sent == 1)) || echo "the xterm still runs 5 s after its close button: again" >&2
        delete_window || return 1
        deadline=$((SECONDS + 5))
        while ((SECONDS < deadline)); do
            alive "$xterm_process" || return 0
            sleep 0.1
        done
    done
}
delete_window() {
    /usr/bin/python3 - "$terminal" <<'EOF'
import sys
from Xlib import X, display, protocol
server = display.Display()
window = server.create_resource_object("window", int(sys.argv[1], 0))
protocols = server.intern_atom("WM_PROTOCOLS")
message = protocol.event.ClientMessage(
    window=window, client_type=protocols,
    data=(32, [server.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
window.send_event(message)
server.flush()
EOF
}
force_quit() { xdotool windowkill "$terminal"; }
session_end() { kill -TERM "$xterm_process"; }
ctrl_c() { xdotool windowraise "$terminal" windowfocus --sync "$terminal" key ctrl+c; }

start_xserver
# the function that ends the terminal|how it is said
cases=(
    "close_button|its close button"
    "force_quit|a force-quit (its X connection cut)"
    "session_end|SIGTERM, as at the end of a session"
    "ctrl_c|Ctrl+C typed in it"
)
for case in "${cases[@]}"; do
    end_terminal=${case%%|*}
    ending=${case#*|}
    env PATH="$launch_path" "$mark" "$gio" launch "$entry" >"$work/gio.log" 2>&1 ||
        fail "gio launch $entry: $(cat "$work/gio.log")"
    xterm_process= program=
    deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        [ -n "$program" ] && break # its terminal starts before it
        sleep 0.1
        marked >"$work/marked"
        xterm_process=$(awk -v exe="$xterm" '$2 == exe {print $1}' "$work/marked")
        program=$(awk -v exe="$prefix/bin/orvandel" '$2 == exe {print $1}' "$work/marked")
    done
    started+=($(marked | awk '{print $1}'))
    [ -n "$program" ] || fail "gio launch started no $prefix/bin/orvandel: $(marked); $(cat "$work/gio.log")"
    [ -n "$xterm_process" ] || fail "the program runs in no xterm: $(marked)"
    parent=$(awk '{print $4}' "/proc/$program/stat")
    [ "$parent" = "$xterm_process" ] || fail "the program's parent is $parent, not the xterm $xterm_process"
    [[ $(readlink "/proc/$program/fd/0") == /dev/pts/* ]] ||
        fail "the program's input is $(readlink "/proc/$program/fd/0"), not a terminal"
    window=$(wait_window "$title") || fail "no window from the program; gio: $(cat "$work/gio.log")"
    size=$(window_size "$window")
    [ "$size" = 640x480 ] || fail "window is $size, not 640x480"
    deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        terminal=$(xdotool search --onlyvisible --pid "$xterm_process" 2>/dev/null | head -n 1)
        [ -n "$terminal" ] && break
        sleep 0.1
    done
    [ -n "$terminal" ] || fail "no window of the xterm $xterm_process"

    "$end_terminal" || fail "$ending could not be given to the xterm"
    deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        [ -z "$(marked)" ] && break
        sleep 0.1
    done
    left=$(marked)
    [ -z "$left" ] || fail "ended by $ending, the xterm leaves behind, 30 s later:"$'\n'"$(
        ps -o pid,stat,wchan:24,args -p "$(echo "$left" | awk '{print $1}' | paste -sd ,)"
        xprop -id "$terminal" WM_PROTOCOLS WM_NAME 2>&1)"
    window_gone || fail "ended by $ending, the xterm leaves the program's window"
    echo "ended by $ending: the xterm $xterm_process and the program $program have gone"
done
