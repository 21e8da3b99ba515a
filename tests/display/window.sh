#!/usr/bin/env bash
# One window titled "C++ & OpenGL Demo", 640 x 480, the program's only one
# (top-level, or in a window manager's frame), whose visual
# is true-colour RGBA, double-buffered and has a depth buffer; the program
# keeps running and drawing and prints nothing, with or without arguments
# that are not GLUT's own.
. "$(dirname "$0")/lib.sh"

# check_visual WINDOW: the buffers of the window's visual as GLX reports them.
check_visual() {
    local id config
    id=$(xwininfo -id "$1" | sed -n 's/^ *Visual: 0x0*\([0-9a-f]*\)$/\1/p')
    [ -n "$id" ] || fail "xwininfo shows no visual for window $1"
    # The visual's entry in glxinfo's list of GLX visuals, up to the next one.
    # The X server's visuals are the same whoever draws; glxinfo itself
    # cannot run on virgl (its X_GetImage gets BadMatch), so there llvmpipe
    # reads them.
    local reader=()
    [ "$DRIVER" != virgl ] || reader=(env GALLIUM_DRIVER=llvmpipe)
    "${reader[@]}" glxinfo -v >"$work/glxinfo.txt" || fail "glxinfo failed"
    config=$(awk -v id="$id" '
        /^[0-9]+ GLXFBConfigs/ { exit }
        /^Visual ID:/ { on = ($3 == id) }
        on' "$work/glxinfo.txt")
    [ -n "$config" ] || fail "glxinfo lists no GLX visual 0x$id"
    grep -q 'class=TrueColor' <<<"$config" || fail "visual 0x$id is not TrueColor: $config"
    grep -q 'renderType=rgba' <<<"$config" || fail "visual 0x$id is not RGBA: $config"
    grep -q 'doubleBuffer=1' <<<"$config" || fail "visual 0x$id is single-buffered: $config"
    grep -q 'depthSize=[1-9]' <<<"$config" || fail "visual 0x$id has no depth buffer: $config"
    echo "visual 0x$id: $(grep -o 'class=[A-Za-z]*\|renderType=[a-z]*\|doubleBuffer=[0-9]*\|depthSize=[0-9]*' <<<"$config" | tr '\n' ' ')"
}

start_server
check_window() {
    local window titled
    start_demo "$@"
    window=$(wait_window "$title") || fail "no window titled \"$title\" with arguments: $*"
    # The program's own windows, wherever a window manager puts them: those
    # whose ids the server gave its connection, which share the id's bits
    # above the 21 that a client chooses (X.Org's resource id mask).
    xwininfo -root -tree >"$work/tree.txt"
    titled=$(grep -c '"C++ & OpenGL Demo"' "$work/tree.txt" || true)
    [ "$titled" -eq 1 ] || fail "$titled windows titled \"$title\""
    local id rest owned=()
    while read -r id rest; do
        [[ $id =~ ^0x[0-9a-f]+$ ]] && ((id >> 21 == window >> 21)) && owned+=("$id $rest")
    done <"$work/tree.txt"
    [ ${#owned[@]} -eq 1 ] || fail "${#owned[@]} windows of the program: ${owned[*]}"
    xprop -id "$window" WM_NAME | grep -qx "WM_NAME(STRING) = \"$title\"" ||
        fail "title: $(xprop -id "$window" WM_NAME)"
    local size
    size=$(window_size "$window")
    [ "$size" = 640x480 ] || fail "window is $size, not 640x480"
    check_visual "$window"

    # Still there after several seconds, and still drawing.
    sleep 2
    live_frames "$window"
    [ ! -s "$work/demo.out" ] || fail "stdout: $(cat "$work/demo.out")"
    [ ! -s "$work/demo.err" ] || fail "stderr: $(cat "$work/demo.err")"
    kill "$demo"
    wait "$demo" 2>/dev/null || true
    # The server closes the window once it sees the connection gone; the
    # next run counts the windows.
    window_gone || true
    echo "one 640x480 window titled \"$title\", running, silent, with arguments: $*"
}

check_window
check_window --verbose -x "two words" ""
check_window -geometry 640x480+10+10 extra
