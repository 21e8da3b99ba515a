#!/usr/bin/env bash
# need (scripts/lib/apt.sh) runs no apt-get and no sudo when dpkg has every
# package asked for: installed for the machine's own architecture or for all,
# or for the one named, however many other architectures have it too; and
# installs the one that is not: as root itself, through sudo for another
# user, and for a user without sudo says once what to run as root and stops.
# need_architecture adds an architecture only where dpkg does not list it,
# however late in a long list dpkg names it. The commands that need only
# what scripts/test installs, with arguments they take, get to their first
# build step with no apt-get. dpkg is the machine's (a stand-in for
# need_architecture's cases); apt-get, sudo, id (for the user's id) and
# cmake are stand-ins first on PATH that record each call.
set -euo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
. "$scripts/lib/command.sh"
. "$scripts/lib/apt.sh"
. "$scripts/lib/packages.sh"
command_setup
. "$(dirname "$0")/lib.sh"
mkdir "$work/sudo" "$work/dpkg" "$work/path"
printf '#!/bin/sh\necho "apt-get $*" >>"%s"\n' "$work/calls" >"$work/bin/apt-get"
printf '#!/bin/sh\necho "sudo $*" >>"%s"\nexec "$@"\n' "$work/calls" >"$work/sudo/sudo"
# id -u: the uid in $work/uid.
printf '#!/bin/sh\n[ "$1" = -u ] && exec cat "%s"\nexec /usr/bin/id "$@"\n' "$work/uid" >"$work/bin/id"
# cmake, for the commands: the first build step, where they are stopped.
printf '#!/bin/sh\necho "cmake $*" >>"%s"\nexit 1\n' "$work/calls" >"$work/bin/cmake"
# dpkg for need_architecture: amd64, with i386 first of a long list of
# others that it writes slowly, well after the line a reader looks for.
cat >"$work/dpkg/dpkg" <<STANDIN
#!/bin/bash
case \$1 in
--print-architecture) echo amd64 ;;
--print-foreign-architectures)
    echo i386
    for ((i = 0; i < 6; i++)); do sleep 0.05; echo "arch\$i"; done
    echo arm64 ;;
*) echo "dpkg \$*" >>"$work/calls" ;;
esac
STANDIN
chmod +x "$work/bin"/* "$work/sudo/sudo" "$work/dpkg/dpkg"
# The PATH of a machine without sudo: every other program on it.
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    find -L "$dir" -maxdepth 1 -type f -executable ! -name sudo -exec ln -s -t "$work/path" {} + 2>/dev/null || true
done

native=$(dpkg --print-architecture)
dpkg-query -W -f='${Package} ${Architecture} ${db:Status-Status}\n' | awk '$3 == "installed"' >"$work/installed"
# Installed for the machine's architecture and the most others (its name,
# then those others); one installed for another only.
shared=$(awk -v native="$native" '$2 == native {n[$1] = 1} $2 != native && $2 != "all" {f[$1] = f[$1] " " $2; c[$1]++}
    END {for (p in n) if (p in f) print c[p], p f[p]}' "$work/installed" | sort -k1,1nr -k2 | awk 'NR == 1' | cut -d ' ' -f 2-)
foreign=$(awk -v native="$native" '$2 == native || $2 == "all" {n[$1] = 1} $2 != native && $2 != "all" {f[$1] = 1}
    END {for (p in f) if (!(p in n)) print p}' "$work/installed" | sort | awk 'NR == 1')
all=$(awk '$2 == "all" {print $1; exit}' "$work/installed")

# user (root: uid 0; sudo: uid 1000 with sudo; nosudo: uid 1000 without)|
# the call|what it runs as root, or "advice" (the advice to run it as root,
# once, and status 1), or nothing
cases=("root|need ${build_packages[*]} ${display_packages[*]} ${package_packages[*]} ${desktop_packages[*]}|")
cases+=("root|need $all|" "sudo|need $all|" "nosudo|need $all|")
cases+=("root|need orvandel-no-such-package|apt-get install -y -qq --no-install-recommends orvandel-no-such-package")
cases+=("sudo|need orvandel-no-such-package|apt-get install -y -qq --no-install-recommends orvandel-no-such-package")
cases+=("nosudo|need orvandel-no-such-package|advice")
if [ -n "$shared" ]; then
    read -r name others <<<"$shared"
    qualified=$(for arch in $native $others; do printf '%s:%s ' "$name" "$arch"; done)
    cases+=("root|need $name|" "root|need $qualified|")
else
    echo "no package here is installed for more than one architecture: those cases are not run"
fi
[ -z "$foreign" ] || cases+=("root|need $foreign|apt-get install -y -qq --no-install-recommends $foreign")
cases+=("root|need_architecture i386|" "sudo|need_architecture arm64|" "nosudo|need_architecture amd64|")
cases+=("root|need_architecture armhf|dpkg --add-architecture armhf")
cases+=("sudo|need_architecture armhf|dpkg --add-architecture armhf" "nosudo|need_architecture armhf|advice")
for case in "${cases[@]}"; do
    IFS='|' read -r user call runs <<<"$case"
    rm -f "$work/calls"
    path=$work/bin:$work/sudo:$PATH
    [ "$user" != nosudo ] || path=$work/bin:$work/path
    [[ $call != need_architecture* ]] || path=$work/dpkg:$path
    uid=0
    [ "$user" = root ] || uid=1000
    echo "$uid" >"$work/uid"
    read -ra words <<<"$call"
    shown="$(printf '%s ' "${words[@]:0:5}")$( ((${#words[@]} <= 5)) || echo "and $((${#words[@]} - 5)) more ")as $user"
    status=0
    (PATH=$path "${words[@]}") >"$work/said" 2>&1 || status=$?
    calls=
    [ ! -e "$work/calls" ] || calls=$(tr '\n' ';' <"$work/calls")
    if [ "$runs" = advice ]; then
        ((status == 1)) && [ -z "$calls" ] && [ "$(grep -c 'As root, run: ' "$work/said")" -eq 1 ] &&
            ! grep -q 'not found' "$work/said" ||
            fail "$shown: Expected: status 1, once the advice to run as root, no call; Observed: status $status, calls: $calls; said: $(cat "$work/said")"
        echo "$shown: status 1, once: $(grep 'As root, run: ' "$work/said")"
        continue
    fi
    ((status == 0)) || fail "$shown: status $status: $(cat "$work/said")"
    if [ -z "$runs" ]; then
        [ -z "$calls" ] || fail "$shown: Expected: no call; Observed: $calls"
        echo "$shown: nothing to do"
        continue
    fi
    # Each call that installs or adds, through sudo where the user is not root.
    prefix=
    [ "$user" = root ] || prefix="sudo .*"
    if [[ $call == need\ * ]]; then
        grep -q "^${prefix}apt-get update " "$work/calls" || fail "$shown: Expected: ${prefix}apt-get update; Observed: $calls"
    fi
    grep -q "^${prefix}$runs" "$work/calls" || fail "$shown: Expected: ${prefix}$runs; Observed: $calls"
    [ "$user" != root ] || ! grep -q '^sudo ' "$work/calls" || fail "$shown: Expected: no sudo; Observed: $calls"
    echo "$shown: $runs"
done

# command and arguments
commands=(run test "test -L unit -j 2 --output-on-failure" "test -j4 --repeat until-fail:2" package
          "package -G TGZ;DEB -D CPACK_THREADS=1 -V" pictures)
echo 0 >"$work/uid"
for command in "${commands[@]}"; do
    rm -f "$work/calls"
    read -ra words <<<"$command"
    (PATH=$work/bin:$PATH DISPLAY='' "$(dirname "$0")/../../scripts/${words[0]}" "${words[@]:1}") \
        >"$work/said" 2>&1 </dev/null || true
    grep -q '^cmake ' "$work/calls" 2>/dev/null || fail "scripts/$command did not reach its build: $(cat "$work/said")"
    ! grep -Eq '^(apt-get|sudo) ' "$work/calls" ||
        fail "scripts/$command: Expected: no apt-get; Observed: $(tr '\n' ';' <"$work/calls")"
    echo "scripts/$command: no apt-get before its build"
done
