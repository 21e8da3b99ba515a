# Starts and ends the X servers of the commands and tests: a private Xvfb,
# and weston with its XWayland; finds a window on them. Sourced; it defines
# functions and sets nothing.
. "$(dirname "${BASH_SOURCE[0]}")/process.sh" # alive

# Starts an X server of our own on a free display; sets DISPLAY to it and
# XSERVER_PID to its process. stop_xserver ends it. Of servers starting at
# the same moment on one machine, whoever they belong to, each display goes
# to one: among those that share /tmp by the X server's lock file
# (/tmp/.XN-lock, made atomically), and among all, in any root, by its
# abstract socket (@/tmp/.X11-unix/XN), without which it does not start. One
# that loses exits, and the next number is tried. The display is taken as
# ours once our server holds that socket, which clients try first. Each
# wait is bounded.
start_xserver() {
    local number attempt deadline
    for ((attempt = 0; attempt < 20; attempt++)); do
        number=$((100 + RANDOM % 800))
        [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] ||
            grep -q " @/tmp/.X11-unix/X$number\$" /proc/net/unix 2>/dev/null && continue
        # -noreset: a server that resets when its last client leaves refuses
        # connections for a moment.
        Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        XSERVER_PID=$!
        deadline=$((SECONDS + 30))
        while ((SECONDS < deadline)); do
            kill -0 "$XSERVER_PID" 2>/dev/null || break
            if [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$number-lock")" = "$XSERVER_PID" ] &&
                holds_socket "$XSERVER_PID" "@/tmp/.X11-unix/X$number" &&
                xdpyinfo -display ":$number" >/dev/null 2>&1; then
                export DISPLAY=":$number"
                return 0
            fi
            sleep 0.1
        done
        stop_xserver
    done
    echo "Xvfb did not start" >&2
    return 1
}

# holds_socket PID NAME: whether process PID holds the listening unix socket
# NAME (abstract where NAME starts with @).
holds_socket() {
    local inode fd
    inode=$(awk -v name="$2" '$8 == name && $6 == "01" {print $7}' /proc/net/unix 2>/dev/null)
    [ -n "$inode" ] || return 1
    for fd in /proc/"$1"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "socket:[$inode]" ] && return 0
    done
    return 1
}

stop_xserver() {
    [ -n "${XSERVER_PID:-}" ] || return 0
    kill "$XSERVER_PID" 2>/dev/null || true
    wait "$XSERVER_PID" 2>/dev/null || true
    XSERVER_PID=
}

# wait_window TITLE [SECONDS [PID]]: waits until a window of that title is
# mapped on $DISPLAY and prints its id; gives up at once where process PID
# (the program that is to open it) has ended.
wait_window() {
    local title=$1 seconds=${2:-60} id deadline
    deadline=$((SECONDS + seconds))
    while ((SECONDS < deadline)); do
        [ -z "${3:-}" ] || alive "$3" || return 1
        id=$(xwininfo -name "$title" 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
        if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# start_weston BACKEND SOCKET [OPTION...]: weston as a Wayland desktop's
# compositor, drawing with pixman (no GPU), its Wayland socket SOCKET, with
# its XWayland on a display of its own, which starts with its first client;
# its log in $work/weston.log. Sets WESTON_PID, and XWAYLAND_DISPLAY once that
# display answers. --idle-time=0: weston would stop repainting after 5
# minutes idle. No panel and no on-screen keyboard: with them, now and then a
# client of weston's own was cut off for a protocol error under input, and
# XWayland with it.
start_weston() {
    local backend=$1 socket=$2 deadline
    shift 2
    printf '[shell]\npanel-position=none\n[input-method]\npath=\n' >"$work/weston.ini"
    weston --config="$work/weston.ini" --backend="$backend" --use-pixman --width=1280 --height=1024 \
        --xwayland --socket="$socket" --idle-time=0 "$@" --log="$work/weston.log" \
        >"$work/weston.out" 2>&1 &
    WESTON_PID=$!
    XWAYLAND_DISPLAY=
    deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        XWAYLAND_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
            "$work/weston.log" 2>/dev/null) || true
        [ -z "$XWAYLAND_DISPLAY" ] && kill -0 "$WESTON_PID" 2>/dev/null || break
        sleep 0.1
    done
    # Clients try the abstract socket first: the display is ours only if
    # weston holds it (a server in another root may have the same number).
    [ -n "$XWAYLAND_DISPLAY" ] && holds_socket "$WESTON_PID" "@/tmp/.X11-unix/X${XWAYLAND_DISPLAY#:}" ||
        { echo "weston did not start XWayland's display of its own: $(cat "$work/weston.log" "$work/weston.out")" >&2
          return 1; }
    deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        DISPLAY=$XWAYLAND_DISPLAY xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
}
