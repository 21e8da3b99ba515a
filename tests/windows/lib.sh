# Shared by the Wine tests: each runs orvandel.exe under Wine on its own Xvfb,
# in a Wine prefix of its own in its work folder, and ends every Wine process
# of that prefix at the end. Sourced, with ORVANDEL (the path of
# orvandel.exe) and TOOLS (the folder of the host's check_image) set.
. "$(dirname "${BASH_SOURCE[0]}")/../display/lib.sh"

export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko to offer while the prefix is made, and no menu entries or
# file associations written into $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

wine_cleanup() {
    # Runs before the display helpers' cleanup, which ends the X server.
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    cleanup
}
trap wine_cleanup EXIT

# prefix_processes: the running processes of this test's Wine prefix
# (wineserver, Wine's own services and the program), one line each; not the
# X server, which has the prefix in its environment too.
prefix_processes() {
    local dir pid
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" != "${XSERVER_PID:-}" ] && alive "$pid" || continue
        tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        echo "$pid $(tr '\0' ' ' 2>/dev/null <"$dir/cmdline")"
    done
}

# start_wine: an X server and a new Wine prefix on it. freeglut's Windows
# code reads DISPLAY as the name of a Windows display device and complains on
# stderr when it is not one; Wine hands the X display's name (":1") through
# from Linux. So the prefix's user environment names the Windows display
# instead, as a Windows desktop would if it had one: the program then sees
# "\\.\DISPLAY1", while Wine's X11 driver still connects to $DISPLAY.
start_wine() {
    start_xserver
    wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot: $(cat "$work/wineboot.log")"
    wine reg add 'HKCU\Environment' /v DISPLAY /t REG_SZ /d '\\.\DISPLAY1' /f \
        >"$work/reg.log" 2>&1 || fail "wine reg: $(cat "$work/reg.log")"
}

# start_demo and demo_window (from the display helpers) run orvandel.exe
# under Wine and find its window among Wine's own hidden 1 x 1 ones.
launcher=(wine)

# end_exe: ends the program (SIGKILL) and waits until its window is gone.
end_exe() {
    kill -KILL "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
    window_gone || fail "the window outlived the program"
}
