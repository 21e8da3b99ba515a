# Installing what the commands need with apt-get, as root or through sudo,
# and telling what is missing. Sourced; it defines functions and sets nothing.
. "$(dirname "${BASH_SOURCE[0]}")/process.sh" # alive

# Installs those of the given Debian packages that are not installed yet.
need() {
    local missing=() package
    if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
        echo "This is not a Debian or Ubuntu system: install by hand a C++ compiler," \
             "CMake, freeglut (or another GLUT), GLU and the X11 headers;" \
             "for the tests also GoogleTest, OSMesa, valgrind's headers, Xvfb, Mesa, x11-utils," \
             "xdotool, apitrace and ImageMagick." >&2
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
# root, sudo for a user who has it. A user without it (a Debian installed
# with a root password has no sudo) is told once what needs root and the
# COMMAND to run as root, with su, which every Debian has, and the command
# ends with 1.
as_root() {
    sudo=()
    [ "$(id -u)" -ne 0 ] || return 0
    command -v sudo >/dev/null && sudo=(sudo) && return 0
    echo "This needs root for $1, and there is no sudo here. As root, run: $2" >&2
    echo "(from this account: su -c '$2', which asks for root's password), then run this again." >&2
    exit 1
}

# apt_locked COMMAND...: runs an apt-get command line, waiting while another
# apt or dpkg holds a lock: up to 10 minutes for dpkg's (apt's own wait), and
# as long again for the package lists' and the download cache's, which apt
# does not wait for (told by apt's message in the C locale). Its output is
# shown only when it fails; while it runs, apt_watched says what it is at.
# Its log goes however it ends, Ctrl+C included.
apt_locked() {
    local log deadline=$((SECONDS + 600)) status trap_int
    trap_int=$(trap -p INT)
    log=$(mktemp)
    trap 'rm -f "$log"; exit 130' INT
    while :; do
        status=0
        apt_watched "$log" "$@" -o DPkg::Lock::Timeout=600 || status=$?
        ((status != 0)) || break
        ((status != 130)) || { rm -f "$log"; exit 130; }
        grep -q '^E: Could not get lock' "$log" && ((SECONDS < deadline)) || { cat "$log" >&2; break; }
        sleep 5
    done
    rm -f "$log"
    eval "${trap_int:-trap - INT}"
    return "$status"
}

# apt_watched LOG COMMAND...: runs the apt-get command line with its output in
# LOG and says, every 15 s, what it is at (its last line: dpkg's "Unpacking
# ..." or "Setting up ..."), as a long install would otherwise be silent.
# It runs in the background with SIGINT and SIGQUIT put back (bash would
# have them ignored), so that Ctrl+C reaches it as in the foreground and is
# seen here at once. apt-get then finishes the packages dpkg is at (dpkg
# stopped midway would leave them half installed), which can take minutes:
# that wait is said, and it returns 130 when apt-get has ended.
apt_watched() {
    local log=$1 pid start=$SECONDS said=$SECONDS line status=0 interrupted= trap_int
    shift
    trap_int=$(trap -p INT)
    # Set before apt-get starts: a Ctrl+C that reaches apt-get reaches this
    # trap too, and is waited out with it, not taken by the caller's.
    trap 'interrupted=${interrupted:-$SECONDS}' INT
    env --default-signal=INT,QUIT "$@" >"$log" 2>&1 &
    pid=$!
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
    [ -z "$interrupted" ] || return 130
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
