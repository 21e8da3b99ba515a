# Shared by the Wine tests: each runs orvandel.exe under Wine on its own Xvfb,
# in a Wine prefix of its own in its work folder, and ends every Wine process
# of that prefix at the end. Sourced, with ORVANDEL (the path of
# orvandel.exe) and TOOLS (the folder of the host's check_image) set.
. "$(dirname "${BASH_SOURCE[0]}")/../display/lib.sh"

# A 32-bit prefix (32-bit Windows) of the test's own, or the 64-bit one
# (64-bit Windows, where the program runs through WoW64) that ctest made once
# in WINE_PREFIX for the tests that run in it, one at a time.
export WINEARCH=${WINEARCH:-win32} WINEPREFIX=${WINE_PREFIX:-$work/prefix} WINEDEBUG=-all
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

# make_prefix: a new Wine prefix in WINEPREFIX, of WINEARCH.
make_prefix() {
    wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot: $(cat "$work/wineboot.log")"
}

# start_wine: an X server and a new Wine prefix on it (or ctest's, in
# WINE_PREFIX). freeglut's Windows
# code reads DISPLAY as the name of a Windows display device and complains on
# stderr when it is not one; Wine hands the X display's name (":1") through
# from Linux. So the prefix's user environment names the Windows display
# instead, as a Windows desktop would if it had one: the program then sees
# "\\.\DISPLAY1", while Wine's X11 driver still connects to $DISPLAY.
start_wine() {
    start_xserver
    [ -n "${WINE_PREFIX:-}" ] || make_prefix
    wine reg add 'HKCU\Environment' /v DISPLAY /t REG_SZ /d '\\.\DISPLAY1' /f \
        >"$work/reg.log" 2>&1 || fail "wine reg: $(cat "$work/reg.log")"
}

# start_demo and demo_window (from the display helpers) run orvandel.exe
# under Wine and find its window among Wine's own hidden 1 x 1 ones.
launcher=(wine)

# end_exe: ends the program (SIGKILL) and waits until its window is gone.
end_exe() {
    demo_running "before the test ended it"
    kill -KILL "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
    window_gone || fail "the window outlived the program"
}

# ctrl_c PID: Ctrl+C for the Wine process PID, as SIGINT, which is how Wine
# delivers every Ctrl+C to a console program (a terminal's, kill -INT, and
# GenerateConsoleCtrlEvent's, which the wineserver sends as a tgkill). Wine
# runs its handler on the thread the signal lands on, and the handler starts
# a thread for the console control routine: if that thread was inside
# malloc, the new thread's calloc waits for the lock it holds, forever. So
# the signal is sent only while the process is stopped with its main thread
# blocked in poll (i386 system calls 168, 309 and 414: poll, ppoll,
# ppoll_time64), where it holds no malloc lock, and every other thread
# blocking SIGINT, so that the main thread is the one it lands on; then the
# process goes on. Gives up after a minute; fails the test if the program
# has ended.
ctrl_c() {
    local pid=$1 deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        kill -STOP "$pid" 2>/dev/null || demo_ended "before Ctrl+C was sent" "$pid"
        if all_stopped "$pid" && main_in_poll "$pid" && others_block_sigint "$pid"; then
            kill -INT "$pid"
            kill -CONT "$pid"
            return 0
        fi
        kill -CONT "$pid"
        sleep 0.02
    done
    return 1
}

# in_quiet_moment PID COMMAND...: runs COMMAND, which makes Wine start a
# thread in the process PID (CreateRemoteThread), at a moment when that
# cannot deadlock. Wine starts it from a signal handler, on whichever thread
# the signal lands, and the new thread's calloc waits forever for a malloc
# lock that the interrupted code holds, as with Ctrl+C (ctrl_c). So the
# process is stopped with its main thread blocked in poll, COMMAND is started,
# and the process goes on once Wine's signal is pending (or after 10 s).
# Gives up after a minute; fails the test if the program has ended.
in_quiet_moment() {
    local pid=$1 deadline=$((SECONDS + 60)) runner pending status
    shift
    while ((SECONDS < deadline)); do
        kill -STOP "$pid" 2>/dev/null || demo_ended "before a thread was started in it ($*)" "$pid"
        if all_stopped "$pid" && main_in_poll "$pid"; then
            "$@" &
            runner=$!
            pending=$((SECONDS + 10))
            while ((SECONDS < pending)) && alive "$runner" && ! signal_pending "$pid"; do
                sleep 0.01
            done
            kill -CONT "$pid"
            status=0
            wait "$runner" || status=$?
            return "$status"
        fi
        kill -CONT "$pid"
        sleep 0.02
    done
    return 1
}

# signal_pending PID: whether a signal waits for the process or any thread.
signal_pending() {
    local task
    for task in /proc/"$1"/task/*; do
        grep -Eq '^(SigPnd|ShdPnd):[[:space:]]*0*[1-9a-f]' "$task/status" 2>/dev/null && return 0
    done
    return 1
}

# all_stopped PID: whether every thread of PID has stopped, looked at for up
# to 2 s (a stop reaches the threads one by one, later on a busy machine).
all_stopped() {
    local task deadline=$((SECONDS + 2))
    while :; do
        for task in /proc/"$1"/task/*; do
            if [[ "$(cat "$task/stat" 2>/dev/null)" != *") "[Tt]" "* ]]; then
                ((SECONDS < deadline)) || return 1
                continue 2
            fi
        done
        return 0
    done
}

main_in_poll() {
    local call
    read -r call _ <"/proc/$1/task/$1/syscall" 2>/dev/null || return 1
    [[ "$call" =~ ^(168|309|414)$ ]]
}

others_block_sigint() {
    local task mask
    for task in /proc/"$1"/task/*; do
        [ "${task##*/}" = "$1" ] && continue
        mask=$(sed -n 's/^SigBlk:[[:space:]]*//p' "$task/status" 2>/dev/null)
        [ -n "$mask" ] && (((0x$mask >> 1) & 1)) || return 1 # SIGINT is signal 2
    done
}
