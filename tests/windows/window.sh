#!/usr/bin/env bash
# orvandel.exe under Wine: one window titled "C++ & OpenGL Demo" whose client
# area is 640 x 480 (Wine's X window for a top-level window is its client
# area, the frame being left to a window manager), and no other window on the
# screen. It keeps drawing exact frames of the cloud that the
# Microsoft C runtime's rand makes, and prints nothing, with or without
# arguments that are not GLUT's own.
. "$(dirname "$0")/lib.sh"

# visible_windows: the top-level windows a user could see, those mapped and
# larger than a pixel, one id a line. Wine keeps windows of its own beside the
# program's, unmapped or 1 x 1 (docs/windows.md, "Tested under Wine", says
# which in each Wine).
visible_windows() {
    local id
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '
            /Width:/ { w = $NF }
            /Height:/ { h = $NF }
            /Map State: IsViewable/ { mapped = 1 }
            END { if (mapped && w * h > 1) print id }'
    done
}

check_window() {
    local window titled others size
    start_demo "$@"
    window=$(demo_window)
    titled=$(xwininfo -root -children | grep -c "^ *0x[0-9a-f]* \"$title\":" || true)
    [ "$titled" -eq 1 ] || fail "$titled top-level windows titled \"$title\""
    others=$(visible_windows | grep -vx "$window" || true)
    [ -z "$others" ] || fail "windows on the screen besides the program's: $others"
    xprop -id "$window" WM_NAME | grep -qxF "WM_NAME(STRING) = \"$title\"" ||
        fail "title: $(xprop -id "$window" WM_NAME)"
    size=$(window_size "$window")
    [ "$size" = 640x480 ] || fail "client area is $size, not 640x480"

    live_frames "$window" --rand msvcrt
    [ ! -s "$work/demo.out" ] || fail "stdout: $(cat "$work/demo.out")"
    [ ! -s "$work/demo.err" ] || fail "stderr: $(cat "$work/demo.err")"
    end_exe
    echo "one 640x480 window titled \"$title\", drawing, silent, with arguments: $*"
}

start_wine
check_window
check_window --verbose -x "two words" ""
check_window -geometry 640x480+10+10 extra

# With the X display's name in DISPLAY, as Wine hands it through, all that is
# printed is freeglut's complaint about it.
wine reg delete 'HKCU\Environment' /v DISPLAY /f >/dev/null 2>&1 || fail "wine reg delete"
start_demo
demo_window >/dev/null
deadline=$((SECONDS + 60))
until grep -q "parameter" "$work/demo.err" || ((SECONDS >= deadline)); do
    sleep 0.1
done
[ ! -s "$work/demo.out" ] || fail "stdout: $(cat "$work/demo.out")"
tr -d '\r' <"$work/demo.err" >"$work/stderr.txt" # its lines end in CR LF
warning=(-e '^freeglut (.*orvandel\.exe): fgPlatformInitialize: CreateDC failed, Screen size info may be incorrect$'
         -e "^This is quite likely caused by a bad '-display' parameter$")
[ "$(grep -c "${warning[@]}" "$work/stderr.txt")" -eq 2 ] ||
    fail "no freeglut warning on stderr with DISPLAY=$DISPLAY: $(cat "$work/stderr.txt")"
! grep -qv "${warning[@]}" "$work/stderr.txt" ||
    fail "stderr with DISPLAY=$DISPLAY, besides freeglut's warning: $(grep -v "${warning[@]}" "$work/stderr.txt")"
echo "with DISPLAY=$DISPLAY, only freeglut's warning: $(head -1 "$work/demo.err")"
