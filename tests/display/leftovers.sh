#!/usr/bin/env bash
# Nothing left in /tmp, for this user or any other: no X server's lock file
# or socket (/tmp/.XN-lock, /tmp/.X11-unix/XN), which would keep that display
# number taken for users who cannot remove them, no scratch file or folder,
# no apt log after a Ctrl+C. Each case of the table runs on a /tmp of its own
# (private_tmp: an empty tmpfs in a mount namespace, the real /tmp's folders
# that the case needs bound in), as it would on the real one; what it leaves
# there is what it would have left in the machine's /tmp, where other users
# and tests make their own files at the same moment.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
: "${ORVANDEL:?path of the orvandel program}" "${TOOLS:?the folder of the observing tools}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The cases: what runs, as NAME|ENVIRONMENT|SCRIPT; "wine" as the first
# argument, the Wine tests' table. The display tests each on their own X
# server: Xvfb; weston, which makes XWayland's lock files and sockets itself;
# virgl, whose server's socket is in /tmp. The commands' Ctrl+C test, need's
# apt-get among its steps. A Wine test, whose wineserver makes a folder for
# its socket and leaves it.
case ${1:-display} in
display)
    cases=(
        "a display test on Xvfb|DRIVER=llvmpipe|$here/end.sh"
        "a display test on XWayland under weston|DRIVER=llvmpipe SERVER=xwayland|$here/end.sh"
        "a display test on virgl|DRIVER=virgl|$here/end.sh"
        "Ctrl+C in each step of the commands|-|$root/tests/scripts/interrupt.sh"
    )
    ;;
wine) cases=("a Wine test in a prefix of its own|-|$root/tests/windows/end.sh") ;;
*)
    echo "usage: leftovers.sh [display|wine]" >&2
    exit 2
    ;;
esac

user=()
[ "$(id -u)" -eq 0 ] || user=(--map-root-user)
failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name environment script <<<"$entry"
    read -ra environment <<<"${environment/#-/}"
    status=0
    # ORVANDEL_PRIVATE_TMP unset: the case makes its own /tmp as it does on
    # the machine's, and this one sees what goes past it.
    env -u ORVANDEL_PRIVATE_TMP LABELS=display "${environment[@]}" \
        unshare --mount --propagation private "${user[@]}" bash -c '
        . "$1/scripts/lib/drivers.sh"
        private_tmp "$PWD" "$2" "$3"
        ls -A /tmp >"$2/before"
        bash "$3" >"$2/out" 2>&1 || echo "$?" >"$2/status"
        ls -A /tmp >"$2/after"
        ls -A /tmp/.X11-unix 2>/dev/null | sed "s|^|.X11-unix/|" >>"$2/after" || true
        find /tmp -mindepth 1 -maxdepth 2 -newer "$2/before" ! -path "$2*" -printf "%p %u\n" >"$2/left" 2>/dev/null || true
        ' leftovers "$root" "$work" "$script" || status=$?
    ((status == 0)) && [ ! -e "$work/status" ] ||
        { echo "FAIL: $name: the case itself failed (status $(cat "$work/status" 2>/dev/null || echo "$status")): $(tail -n 20 "$work/out")" >&2
          exit 1; }
    # /tmp/.X11-unix itself, the folder that every X server shares and none
    # removes, is not a leftover; a socket in it is.
    new=$(comm -13 <(sort "$work/before") <(sort "$work/after") | grep -vx '[.]X11-unix' || true)
    if [ -n "$new" ]; then
        echo "FAIL: $name: Expected: nothing left in /tmp; Observed: $(echo $new) ($(tr '\n' ' ' <"$work/left"))" >&2
        failures=$((failures + 1))
    else
        echo "$name: nothing left in /tmp"
    fi
    rm -f "$work"/{before,after,left,out,status}
done
((failures == 0))
