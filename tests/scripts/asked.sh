#!/usr/bin/env bash
# A user without sudo, on a Debian that has none of the packages a command
# needs, is told once what to run as root for all of them, and the command
# stops with status 1 having called nothing: scripts/run with no display
# names its build's packages and its private X server's together. dpkg-query
# (nothing installed), dpkg, apt-get, cmake and id (uid 1000) are stand-ins
# first on PATH, on a PATH without sudo; apt-get and cmake record each call.
set -euo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
. "$(dirname "$0")/lib.sh"
mkdir "$work/path"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\n[ "$1" = --print-architecture ] && echo amd64\n' >"$work/bin/dpkg"
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 && exit 0\nexec /usr/bin/id "$@"\n' >"$work/bin/id"
for tool in apt-get cmake; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/calls" >"$work/bin/$tool"
done
chmod +x "$work/bin"/*
# The PATH of a machine without sudo: every other program on it.
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    find -L "$dir" -maxdepth 1 -type f -executable ! -name sudo -exec ln -s -t "$work/path" {} + 2>/dev/null || true
done

# display|command and arguments|packages the one advice names (a few of
# each group the command needs)
cases=(
    "|run|g++ cmake freeglut3-dev xvfb xauth imagemagick"
    ":0|run|g++ cmake freeglut3-dev"
    "|run -geometry 320x240|g++ freeglut3-dev xvfb"
    "|package|g++ freeglut3-dev dpkg-dev"
    "|test -L unit|g++ libgtest-dev xvfb clang valgrind"
    "|pictures|g++ freeglut3-dev xvfb python3-pil"
)
for case in "${cases[@]}"; do
    IFS='|' read -r display command packages <<<"$case"
    read -ra words <<<"$command"
    rm -f "$work/calls"
    status=0
    PATH=$work/bin:$work/path DISPLAY=$display timeout 60 "$scripts/${words[0]}" "${words[@]:1}" \
        >"$work/out" 2>"$work/err" </dev/null || status=$?
    shown="scripts/$command, DISPLAY='$display'"
    advice=$(grep 'As root, run: ' "$work/err") || true
    ((status == 1)) && [ "$(grep -c . <<<"$advice")" -eq 1 ] ||
        fail "$shown: Expected: status 1 and the advice once; Observed: status $status: $(cat "$work/err")"
    [ ! -e "$work/calls" ] || fail "$shown: Expected: no call; Observed: $(tr '\n' ';' <"$work/calls")"
    grep -q "su -c '" "$work/err" || fail "$shown: Expected: how to run it with su; Observed: $(cat "$work/err")"
    named=" ${advice#*install --no-install-recommends } "
    for package in $packages; do
        [[ $named == *" $package "* ]] ||
            fail "$shown: Expected: $package among the packages asked for; Observed: $advice"
    done
    echo "$shown: status 1, once: ${advice:0:150}..."
done
