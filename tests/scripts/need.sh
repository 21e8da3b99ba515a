#!/usr/bin/env bash
# need (scripts/lib.sh) runs no apt-get and no sudo when dpkg has every
# package asked for: installed for the machine's own architecture or for all,
# or for the one named, however many other architectures have it too; and
# installs the one that is not; so do the commands that need only what
# scripts/test installs, up to their first build step. dpkg is the machine's;
# apt-get, sudo and cmake are stand-ins first on PATH that record each call.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
. "$(dirname "$0")/lib.sh"
for tool in apt-get sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$work/calls" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
# cmake, for the commands: the first build step, where they are stopped.
printf '#!/bin/sh\necho "cmake $*" >>"%s"\nexit 1\n' "$work/calls" >"$work/bin/cmake"
chmod +x "$work/bin/cmake"

native=$(dpkg --print-architecture)
dpkg-query -W -f='${Package} ${Architecture} ${db:Status-Status}\n' | awk '$3 == "installed"' >"$work/installed"
# Installed for the machine's architecture and the most others (its name,
# then those others); one installed for another only.
shared=$(awk -v native="$native" '$2 == native {n[$1] = 1} $2 != native && $2 != "all" {f[$1] = f[$1] " " $2; c[$1]++}
    END {for (p in n) if (p in f) print c[p], p f[p]}' "$work/installed" | sort -k1,1nr -k2 | awk 'NR == 1' | cut -d ' ' -f 2-)
foreign=$(awk -v native="$native" '$2 == native || $2 == "all" {n[$1] = 1} $2 != native && $2 != "all" {f[$1] = 1}
    END {for (p in f) if (!(p in n)) print p}' "$work/installed" | sort | awk 'NR == 1')
all=$(awk '$2 == "all" {print $1; exit}' "$work/installed")

# packages|whether need installs them
cases=("${build_packages[*]} ${display_packages[*]} ${package_packages[*]} ${desktop_packages[*]}|no")
cases+=("$all|no" "orvandel-no-such-package|yes")
if [ -n "$shared" ]; then
    read -r name others <<<"$shared"
    qualified=$(for arch in $native $others; do printf '%s:%s ' "$name" "$arch"; done)
    cases+=("$name|no" "$qualified|no")
else
    echo "no package here is installed for more than one architecture: those cases are not run"
fi
[ -z "$foreign" ] || cases+=("$foreign|yes")
for case in "${cases[@]}"; do
    IFS='|' read -r packages installs <<<"$case"
    rm -f "$work/calls"
    read -ra list <<<"$packages"
    (PATH=$work/bin:$PATH need "${list[@]}") >"$work/said" 2>&1 || fail "need ${list[*]}: $(cat "$work/said")"
    if [ "$installs" = no ]; then
        [ ! -e "$work/calls" ] ||
            fail "need ${list[*]}: Expected: no call; Observed: $(tr '\n' ';' <"$work/calls")"
        echo "installed: ${list[*]:0:4}$( ((${#list[@]} <= 4)) || echo " and $((${#list[@]} - 4)) more"): no apt-get"
    else
        grep -q "^apt-get update " "$work/calls" &&
            grep -q "^apt-get install .* ${list[*]} -o " "$work/calls" ||
            fail "need ${list[*]}: Expected: apt-get update and install; Observed: $(tr '\n' ';' <"$work/calls" 2>/dev/null)"
        echo "${list[*]} not installed here: apt-get update and install"
    fi
done

for command in run test package pictures; do
    rm -f "$work/calls"
    (PATH=$work/bin:$PATH DISPLAY='' "$(dirname "$0")/../../scripts/$command") >"$work/said" 2>&1 </dev/null || true
    grep -q '^cmake ' "$work/calls" 2>/dev/null || fail "scripts/$command did not reach its build: $(cat "$work/said")"
    ! grep -Eq '^(apt-get|sudo) ' "$work/calls" ||
        fail "scripts/$command: Expected: no apt-get; Observed: $(tr '\n' ';' <"$work/calls")"
    echo "scripts/$command: no apt-get before its build"
done
