#!/usr/bin/env bash
# Ctrl+C during need's apt-get ends the command with status 130 and runs
# nothing after it; no process of the command is left. apt-get is a
# stand-in first on PATH, the command scripts/lib.sh's need of a package
# that is not installed, then a step that must not run. The stand-in either
# takes the signal and exits on its own (as apt-get does, with 100), or, as
# apt-get does while dpkg installs, holds on to finish its packages: then the
# command says at once what it waits for, says what apt-get is at (its last
# line, every 15 s), and ends with 130 when apt-get has.
set -euo pipefail
lib=$(cd "$(dirname "$0")/../../scripts" && pwd)/lib.sh
. "$(dirname "$0")/lib.sh"
cat >"$work/bin/apt-get" <<STANDIN
#!/bin/sh
[ -e "$work/apt" ] && exit 0 # a call after the first: done at once
echo "\$\$" >>"$work/apt"
if [ "\$(cat "$work/case")" = exits ]; then
    trap 'echo interrupted >>"$work/apt"; exit 100' INT
    while :; do sleep 0.1; done
fi
trap 'echo interrupted >>"$work/apt"' INT
echo "Unpacking orvandel-stand-in (1.0) ..."
end=\$((\$(date +%s) + 17))
while [ "\$(date +%s)" -lt "\$end" ]; do sleep 0.2; done # a sleep Ctrl+C ends is begun again
echo finished >>"$work/apt"
exit 100
STANDIN
chmod +x "$work/bin/apt-get"

# case EXPECTED-OUTPUT...: one case, the stand-in's way in $work/case.
case_of() {
    local status=0 command left expected
    rm -f "$work/apt" "$work/ran on"
    # The command leads a process group of its own (job control), which
    # Ctrl+C signals whole; without job control a background job ignores
    # SIGINT.
    set -m
    PATH=$work/bin:$PATH bash -c 'set -euo pipefail; . "$1"; need orvandel-no-such-package; touch "$2/ran on"' \
        command "$lib" "$work" >"$work/out" 2>&1 &
    command=$!
    for ((tries = 0; tries < 100; tries++)); do
        [ -s "$work/apt" ] && break
        sleep 0.1
    done
    [ -s "$work/apt" ] || fail "apt-get was not called: $(cat "$work/out")"
    kill -INT -- "-$command"
    wait "$command" || status=$?
    set +m
    ((status == 130)) || fail "$1: Expected: status 130; Observed: $status: $(cat "$work/out")"
    grep -qx interrupted "$work/apt" || fail "$1: apt-get was not interrupted"
    [ ! -e "$work/ran on" ] || fail "$1: the command ran on after Ctrl+C"
    for expected in "${@:2}"; do
        grep -qF -- "$expected" "$work/out" ||
            fail "$1: Expected: \"$expected\" said; Observed: $(cat "$work/out")"
    done
    # Processes of the command's group, by /proc/PID/stat (after the name:
    # state, parent, group).
    left=$(for stat in /proc/[0-9]*/stat; do
        fields=$(cat "$stat" 2>/dev/null) || continue
        read -r _ _ group _ <<<"${fields##*) }"
        [ "$group" != "$command" ] || echo "${stat//[^0-9]/}"
    done)
    [ -z "$left" ] || fail "$1: left running: $left"
}

echo exits >"$work/case"
case_of "apt-get exiting on Ctrl+C"
echo finishes >"$work/case"
case_of "apt-get finishing its packages first" "Ctrl+C: waiting for apt-get to end" \
    "apt-get, 15 s: Unpacking orvandel-stand-in (1.0) ..."
grep -qx finished "$work/apt" || fail "the command ended before apt-get"
echo "Ctrl+C during apt-get: status 130, what it waits for said, nothing after it ran, nothing left"
