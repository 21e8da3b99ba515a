# Traces the program with apitrace and replays frames of the trace.
# Sourced; it defines functions and sets nothing.
. "$(dirname "${BASH_SOURCE[0]}")/xserver.sh" # wait_window, alive

# trace_program TRACE FRAMES TITLE COMMAND...: runs COMMAND, a program that
# draws in a window titled TITLE on $DISPLAY, under apitrace until the trace
# TRACE holds at least FRAMES whole frames; its output goes to TRACE.log. The
# tracer writes out the trace when the program exits, which it does when its
# connection to the X server is cut (a signal could land while the tracer
# holds its lock).
trace_program() {
    local trace=$1 frames=$2 title=$3 tracer bytes count attempt window pid
    shift 3
    for tracer in /usr/lib/*/apitrace/wrappers/glxtrace.so /usr/lib/apitrace/wrappers/glxtrace.so ""; do
        [ -e "$tracer" ] && break
    done
    [ -n "$tracer" ] || { echo "apitrace's glxtrace.so not found" >&2; return 1; }
    bytes=$(((frames + 2) * 160000)) # about what one frame takes
    for attempt in 1 2 3; do
        rm -f "$trace"
        TRACE_FILE=$trace LD_PRELOAD=$tracer "$@" >"$trace.log" 2>&1 &
        pid=$!
        if ! window=$(wait_window "$title"); then
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            echo "no window titled \"$title\" on $DISPLAY; the program's output: $(cat "$trace.log")" >&2
            return 1
        fi
        while alive "$pid" && [ "$(stat -c %s "$trace" 2>/dev/null || echo 0)" -lt "$bytes" ]; do
            sleep 0.1
        done
        xdotool windowkill "$window"
        wait "$pid" 2>/dev/null || true
        count=$(apitrace info "$trace" | sed -n 's/.*"FramesCount": *\([0-9]*\).*/\1/p')
        ((count > frames)) && return 0 # the last frame may be cut short
        bytes=$((bytes * 2))
    done
    echo "could not trace $frames frames in $trace" >&2
    return 1
}

# replay_frames TRACE FRAME...: those frames of the trace as llvmpipe draws
# them in a replay, a stream of binary PPMs in order on stdout.
replay_frames() {
    local trace=$1 trimmed=${1%.trace}-trimmed.trace swaps calls=() frame
    shift
    mapfile -t swaps < <(apitrace dump --grep=glXSwapBuffers "$trace" |
        sed -n 's/^\([0-9][0-9]*\) .*/\1/p')
    for frame in "$@"; do
        [ -n "${swaps[frame - 1]:-}" ] ||
            { echo "the trace holds ${#swaps[@]} frames, not $frame" >&2; return 1; }
        calls+=("${swaps[frame - 1]}")
    done
    # Replay no further than the last frame wanted: the trace ends mid-frame.
    apitrace trim --calls="0-${calls[-1]}" -o "$trimmed" "$trace" >/dev/null 2>&1
    glretrace -S "$(IFS=,; echo "${calls[*]}")" -s - "$trimmed" 2>"$trimmed.err" ||
        { echo "glretrace: $(cat "$trimmed.err")" >&2; return 1; }
}
