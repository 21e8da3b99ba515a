# Shared by the commands in scripts/, and used by the tests' own helpers:
# installs what is missing, starts private X servers, traces and
# replays the program. Sourced, not run; it sources the table of targets.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/lib/targets.sh"

# Whatever the user's locale, sorts and comparisons go by C's collation and
# numbers are read and written in C's form; messages and the charset stay the
# user's. LC_ALL, which would override both, is moved to LANG. Tools whose
# messages are parsed run with LC_ALL=C where they are called.
if [ -n "${LC_ALL:-}" ]; then
    export LANG=$LC_ALL
    unset $(compgen -v LC_)
fi
export LC_COLLATE=C LC_NUMERIC=C

# Ctrl+C ends the command with 130, once the step it interrupted has ended,
# even one that takes the signal and exits on its own (apt-get); the
# command's EXIT trap cleans up.
trap 'exit 130' INT

# help_or_usage ARGUMENT...: with --help or -h among them, prints $usage (set
# by the command) and ends with 0, before anything is installed or built.
help_or_usage() {
    local argument
    for argument; do
        case $argument in --help | -h) echo "$usage"; exit 0 ;; esac
    done
}

# usage_error MESSAGE: the message and $usage on stderr, and status 2.
usage_error() {
    echo "$1" >&2
    echo "$usage" >&2
    exit 2
}

# The ctest options that the commands passing their arguments to ctest take
# (scripts/test, arm, windows and web), each with the kind of its value, the
# next argument (-j also takes its count joined: -j4). ctest itself ignores
# a word it does not know, an option without its value or with its value
# joined (-Lunit), and runs every test: so each is refused here.
declare -A ctest_options=(
    [-R]=pattern [--tests-regex]=pattern [-E]=pattern [--exclude-regex]=pattern
    [-L]=pattern [--label-regex]=pattern [-LE]=pattern [--label-exclude]=pattern
    [-FA]=pattern [--fixture-exclude-any]=pattern [-FS]=pattern [--fixture-exclude-setup]=pattern
    [-FC]=pattern [--fixture-exclude-cleanup]=pattern [-I]=word [--tests-information]=word
    [-j]=count [--parallel]=count [--repeat-until-fail]=count [--repeat]=repeat
    [--timeout]=seconds [-O]=word [--output-log]=word [--output-junit]=word
    [-V]="" [--verbose]="" [-VV]="" [--extra-verbose]="" [-Q]="" [--quiet]="" [-N]="" [--show-only]="" [--show-only=json-v1]=""
    [-U]="" [--union]="" [--output-on-failure]="" [--stop-on-failure]="" [--progress]=""
    [--rerun-failed]="" [--schedule-random]="" [--print-labels]="" [--no-tests=error]=""
    [--no-tests=ignore]=""
)
# What each kind of value is, as the usage error says it; is_KIND VALUE
# tells whether the value is one. A command adds kinds of its own beside.
declare -A value_kinds=([pattern]="a regular expression" [word]="a word" [count]="a count from 1"
                  [seconds]="a number of seconds" [repeat]="until-fail:N, until-pass:N or after-timeout:N")
is_pattern() { [[ -n $1 && $1 != -* ]]; }
is_word() { is_pattern "$1"; }
is_count() { [[ $1 =~ ^[1-9][0-9]*$ ]]; }
is_seconds() { [[ $1 =~ ^[0-9]+(\.[0-9]+)?$ ]]; }
is_repeat() { [[ $1 =~ ^(until-fail|until-pass|after-timeout):[1-9][0-9]*$ ]]; }

# check_options TOOL ARGUMENT...: help_or_usage, then usage_error at the
# first argument that is not one of the options in TOOL_options (ctest's, or
# the command's own table) or not followed by the value its kind wants, or
# that is a word of its own; before anything is installed or built.
check_options() {
    local -n options=${1}_options
    local tool=$1 argument kind
    shift
    help_or_usage "$@"
    while (($#)); do
        argument=$1
        shift
        if [[ $tool == ctest && $argument =~ ^-j([0-9]+)$ ]]; then
            is_count "${BASH_REMATCH[1]}" || usage_error "-j takes ${value_kinds[count]}, not ${argument#-j}"
            continue
        fi
        [[ $argument == -* ]] || usage_error "\"$argument\" is neither an option nor an option's value"
        [ -n "${options[$argument]+set}" ] ||
            usage_error "unknown option $argument; the $tool options taken here: $(printf '%s\n' "${!options[@]}" | sort | xargs)"
        kind=${options[$argument]}
        [ -n "$kind" ] || continue
        (($#)) && "is_$kind" "$1" || usage_error "$argument takes ${value_kinds[$kind]}${1+, not \"$1\"}"
        shift
    done
}

# The program's libraries (targets.sh); libosmesa6-dev: the web page's GL is
# tested against Mesa's own matrices.
build_packages=(g++ cmake make pkg-config "${program_libraries[@]}" libgtest-dev libosmesa6-dev)
# Xvfb, Mesa's software renderer and the tools the display tests observe with.
display_packages=(xvfb xauth libgl1-mesa-dri x11-utils mesa-utils xdotool apitrace imagemagick)
# python3 runs the program on a pseudo-terminal; strace watches its system calls.
display_packages+=(python3 strace)
# gdb sets the running program's angle for the test of frames late in a run.
display_packages+=(gdb)
# CPack's Debian package: dpkg-shlibdeps (dpkg-dev) works out its Depends
# and file tells it which files are programs; man-db, groff and mandoc check
# the manual page; mount hides tools from cpack (Debian 13 no longer has
# it in every system).
package_packages=(dpkg-dev file man-db groff-base mandoc mount)
# The desktop files' checks: their validators, pyxdg's icon lookup in the
# hicolor theme, gdk-pixbuf with librsvg's loader to draw the SVG, gio launch
# with a terminal to start the menu entry in, python-xlib to close that
# terminal as a window manager does; PIL for scripts/icons.
desktop_packages=(desktop-file-utils appstream hicolor-icon-theme python3-xdg python3-gi
                  gir1.2-gdkpixbuf-2.0 librsvg2-common libglib2.0-bin xterm python3-xlib
                  python3-pil)

# Installs those of the given Debian packages that are not installed yet.
need() {
    local missing=() package
    if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
        echo "This is not a Debian or Ubuntu system: install by hand a C++ compiler," \
             "CMake, freeglut (or another GLUT), GLU, the X11 headers, GoogleTest and OSMesa;" \
             "for the tests also Xvfb, Mesa, x11-utils, xdotool, apitrace and ImageMagick." >&2
        local tool
        for tool in cmake c++; do
            command -v "$tool" >/dev/null || exit 1
        done
        return 0
    fi
    # A package is there when dpkg has it installed for the architecture
    # named (PACKAGE:ARCH), or else for the machine's own or for all; dpkg
    # lists one line for each architecture it has the package for. One whose
    # triggers are still to run (another apt may be running them now) is
    # installed.
    local native arch
    native=$(dpkg --print-architecture)
    for package in "$@"; do
        arch=$native
        [[ $package != *:* ]] || arch=${package##*:}
        dpkg-query -W -f='${Architecture} ${db:Status-Status}\n' "$package" 2>/dev/null |
            awk -v arch="$arch" '($1 == arch || $1 == "all") &&
                $2 ~ /^(installed|triggers-pending|triggers-awaited)$/ {found = 1}
                END {exit !found}' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo
    as_root "the Debian packages ${missing[*]}" \
        "apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    echo "Installing ${missing[*]}" >&2
    apt_locked "${sudo[@]}" env LC_ALL=C apt-get update -qq
    apt_locked "${sudo[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# as_root WHAT COMMAND: sets sudo to what runs a command as root: nothing for
# root, sudo for a user who has it. A user without it is told once what
# needs root and the COMMAND to run as root, and the command ends with 1.
as_root() {
    sudo=()
    [ "$(id -u)" -ne 0 ] || return 0
    command -v sudo >/dev/null && sudo=(sudo) && return 0
    echo "This needs root for $1, and there is no sudo here. As root, run: $2" >&2
    echo "then run this again (or install sudo, as root: apt-get install sudo, and allow this user to use it)." >&2
    exit 1
}

# apt_locked COMMAND...: runs an apt-get command line, waiting while another
# apt or dpkg holds a lock: up to 10 minutes for dpkg's (apt's own wait), and
# as long again for the package lists' and the download cache's, which apt
# does not wait for (told by apt's message in the C locale). Its output is
# shown only when it fails; while it runs, apt_watched says what it is at.
apt_locked() {
    local log tries
    log=$(mktemp)
    for ((tries = 0; ; tries++)); do
        apt_watched "$log" "$@" -o DPkg::Lock::Timeout=600 && { rm -f "$log"; return 0; }
        grep -q '^E: Could not get lock' "$log" && ((tries < 120)) || break
        sleep 5
    done
    cat "$log" >&2
    rm -f "$log"
    return 1
}

# apt_watched LOG COMMAND...: runs the apt-get command line with its output in
# LOG and says, every 15 s, what it is at (its last line: dpkg's "Unpacking
# ..." or "Setting up ..."), as a long install would otherwise be silent.
# It runs in the background with SIGINT and SIGQUIT put back (bash would
# have them ignored), so that Ctrl+C reaches it as in the foreground and is
# seen here at once. apt-get then finishes the packages dpkg is at (dpkg
# stopped midway would leave them half installed), which can take minutes:
# that wait is said, and the command ends with 130 when apt-get has.
apt_watched() {
    local log=$1 pid start=$SECONDS said=$SECONDS line status=0 interrupted= trap_int
    shift
    trap_int=$(trap -p INT)
    env --default-signal=INT,QUIT "$@" >"$log" 2>&1 &
    pid=$!
    trap 'interrupted=${interrupted:-$SECONDS}' INT
    while alive "$pid"; do
        if [ -n "$interrupted" ] && [ "$interrupted" != said ] && ((SECONDS > interrupted)); then
            echo "Ctrl+C: waiting for apt-get to end: it first finishes the packages dpkg is at" >&2
            interrupted=said
        fi
        if ((SECONDS - said >= 15)); then
            line=$(grep -v '^[[:space:]]*$' "$log" | tail -n 1 | cut -c 1-100) || true
            echo "  apt-get, $((SECONDS - start)) s: ${line:-(no output yet)}" >&2
            said=$SECONDS
        fi
        sleep 0.5 || true # Ctrl+C ends the sleep at once
    done
    wait "$pid" || status=$?
    eval "${trap_int:-trap - INT}"
    [ -z "$interrupted" ] || exit 130
    return "$status"
}

# make_locale NAME: generates the locale NAME (e.g. de_DE.UTF-8) with
# Debian's locales where the C library does not have it yet.
make_locale() {
    locale -a 2>/dev/null | grep -qixF "$(sed 's/UTF-8$/utf8/' <<<"$1")" && return 0
    need locales
    local sudo
    as_root "the locale $1" "localedef -i ${1%%.*} -c -f ${1#*.} $1"
    echo "Generating the locale $1" >&2
    "${sudo[@]}" localedef -i "${1%%.*}" -c -f "${1#*.}" "$1" 2>/dev/null || [ $? -eq 1 ]
}

# require COMMAND PACKAGE: stops, naming the Debian package that has it,
# where the command is still missing after need.
require() {
    command -v "$1" >/dev/null || { echo "$1 is missing: install Debian's $2" >&2; exit 1; }
}

# need_architecture ARCH: dpkg takes packages of ARCH beside the build
# machine's own, where it does not yet (cross libraries, Wine's 32-bit part).
need_architecture() {
    command -v dpkg >/dev/null || return 0
    [ "$1" != "$(dpkg --print-architecture)" ] || return 0
    # The whole list, read first: grep -q would leave at its first match and
    # dpkg die of SIGPIPE, which pipefail would take for "not listed".
    local foreign sudo
    foreign=$(dpkg --print-foreign-architectures)
    ! grep -qxF -- "$1" <<<"$foreign" || return 0
    as_root "the $1 architecture beside $(dpkg --print-architecture)" "dpkg --add-architecture $1"
    echo "Adding the $1 architecture" >&2
    "${sudo[@]}" dpkg --add-architecture "$1"
}

# median: the median of the numbers on stdin, one a line.
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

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
    local number attempt tries
    for ((attempt = 0; attempt < 20; attempt++)); do
        number=$((100 + RANDOM % 800))
        [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] ||
            grep -q " @/tmp/.X11-unix/X$number\$" /proc/net/unix 2>/dev/null && continue
        # -noreset: a server that resets when its last client leaves refuses
        # connections for a moment.
        Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        XSERVER_PID=$!
        for ((tries = 0; tries < 100; tries++)); do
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
    local title=$1 seconds=${2:-60} id
    for ((tries = 0; tries < seconds * 10; tries++)); do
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

# alive PID: whether the process is running (not a zombie).
alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ "$state" != Z ]
}

# ended_message STATUS LOG WHEN: what is said of the program that ended
# WHEN it should still run, with exit status STATUS: that and the end of its
# stderr, LOG. program_ended PID LOG WHEN says it, of process PID (a child
# of this shell: its status as the shell gives it, 128 + N for signal N),
# and ends the command with 1.
ended_message() {
    echo "the program ended (status $1) $3; the end of its stderr: $(tail -n 20 "$2" | tr -d '\r')"
}
program_ended() {
    local status=0
    wait "$1" 2>/dev/null || status=$?
    ended_message "$status" "$2" "$3" >&2
    exit 1
}

# use_llvmpipe: the program's frames as they are checked and shown are drawn
# by Mesa's llvmpipe (softpipe puts some points a pixel off), with no shader
# cache: Debian 13's llvmpipe draws the points a little elsewhere in a
# process that fills its cache than in one that reads it or has none.
use_llvmpipe() { export GALLIUM_DRIVER=llvmpipe MESA_SHADER_CACHE_DISABLE=true; }

# The GL drivers the program is tested and measured on, all Mesa's and all in
# software: llvmpipe, softpipe, zink (OpenGL on Vulkan, here on lavapipe) and
# virgl (a virtual machine's GL, here through virgl_test_server, which draws
# with llvmpipe); mount gives the virgl tests their private /tmp.
gl_drivers=(llvmpipe softpipe zink virgl)
driver_packages=(mesa-vulkan-drivers virgl-server mount)
# A Wayland desktop's compositor, weston, and its XWayland.
compositor_packages=(weston xwayland)

# use_driver DRIVER FOLDER: the programs started from here on draw with
# DRIVER, with no shader cache; FOLDER, private and empty, holds zink's
# runtime folder and the virgl server's log. virgl needs in_private_tmp
# first: Mesa's virgl client has one fixed socket, /tmp/.virgl_test.
use_driver() {
    unset GALLIUM_DRIVER LIBGL_ALWAYS_SOFTWARE MESA_LOADER_DRIVER_OVERRIDE
    export MESA_SHADER_CACHE_DISABLE=true
    # zink reports "XDG_RUNTIME_DIR is invalid or not set" without one.
    export XDG_RUNTIME_DIR=$2/runtime
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    case $1 in
    llvmpipe | softpipe) export GALLIUM_DRIVER=$1 ;;
    zink) export LIBGL_ALWAYS_SOFTWARE=1 MESA_LOADER_DRIVER_OVERRIDE=zink ;;
    virgl)
        require virgl_test_server virgl-server
        [ -n "${ORVANDEL_PRIVATE_TMP:-}" ] || { echo "virgl needs in_private_tmp" >&2; return 1; }
        # Started with virpipe it would connect to itself and fork without
        # end: it draws with llvmpipe.
        env GALLIUM_DRIVER=llvmpipe virgl_test_server --use-egl-surfaceless \
            >"$2/virgl.log" 2>&1 &
        VIRGL_PID=$!
        local tries
        for ((tries = 0; ; tries++)); do
            [ -S /tmp/.virgl_test ] && break
            kill -0 "$VIRGL_PID" 2>/dev/null && ((tries < 100)) ||
                { echo "virgl_test_server did not start: $(cat "$2/virgl.log")" >&2; return 1; }
            sleep 0.1
        done
        export GALLIUM_DRIVER=virpipe
        ;;
    *)
        echo "no GL driver \"$1\": one of ${gl_drivers[*]}" >&2
        return 1
        ;;
    esac
}

# stop_virgl: ends the virgl server that use_driver started, and the server
# it forked for each client.
stop_virgl() {
    [ -n "${VIRGL_PID:-}" ] || return 0
    pkill -KILL -P "$VIRGL_PID" 2>/dev/null || true
    kill -KILL "$VIRGL_PID" 2>/dev/null || true
    wait "$VIRGL_PID" 2>/dev/null || true
    VIRGL_PID=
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
    local backend=$1 socket=$2 tries
    shift 2
    printf '[shell]\npanel-position=none\n[input-method]\npath=\n' >"$work/weston.ini"
    weston --config="$work/weston.ini" --backend="$backend" --use-pixman --width=1280 --height=1024 \
        --xwayland --socket="$socket" --idle-time=0 "$@" --log="$work/weston.log" \
        >"$work/weston.out" 2>&1 &
    WESTON_PID=$!
    XWAYLAND_DISPLAY=
    for ((tries = 0; tries < 300; tries++)); do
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
    for ((tries = 0; tries < 300; tries++)); do
        DISPLAY=$XWAYLAND_DISPLAY xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
}

# in_private_tmp SCRIPT ARGS...: runs the script again (once) in a mount
# namespace of its own, where /tmp is an overlay on the real one: what is
# made there stays private to it and to what it starts (root, or a user
# namespace for others).
in_private_tmp() {
    if [ -z "${ORVANDEL_PRIVATE_TMP:-}" ]; then
        local user=()
        [ "$(id -u)" -eq 0 ] || user=(--map-root-user)
        exec env ORVANDEL_PRIVATE_TMP=1 unshare --mount --propagation private "${user[@]}" \
            bash "$@"
    fi
    mount -t tmpfs tmpfs /dev/shm
    mkdir /dev/shm/upper /dev/shm/work
    # The overlay's top takes the upper folder's mode: /tmp's own (1777), so
    # that others than root (apt's _apt) can still make files there.
    chmod --reference=/tmp /dev/shm/upper
    mount -t overlay overlay -o lowerdir=/tmp,upperdir=/dev/shm/upper,workdir=/dev/shm/work /tmp
}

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

# write_pictures FRAMES FOLDER: FOLDER/cloud.png, the 16th of the stream of
# PPM frames FRAMES (replay_frames; scripts/pictures' frame 122, at 30.25
# degrees), and FOLDER/cloud.gif, all of them as a loop at 16 a second,
# scaled to 256 x 192 with four greys to stay near half a megabyte. The same
# frames give the same bytes: no time (the PNG's tIME chunk and date: texts,
# which ImageMagick takes from the file) and no comment (glretrace's call
# number of each frame).
write_pictures() {
    convert "$1[15]" +set comment -define png:exclude-chunks=date,time "$2/cloud.png"
    convert -delay 6 -loop 0 "$1" +set comment -filter box -resize 256x192 -colorspace Gray \
        -posterize 4 -layers Optimize "$2/cloud.gif"
}
