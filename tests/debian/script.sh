#!/usr/bin/env bash
# tests/debian/script.sh SUITE: scripts/debian, on the SUITE root that an
# earlier run of it left in build/debian/ (it makes none itself), returns
# the command's exit status as its own; an unknown suite is a usage error
# (status 2) before anything is made; Ctrl+C during a command that ignores
# it ends it with 130 before that command's end; and nothing stays mounted
# or unpacked after any. scripts/debian mounts and chroots, so this needs
# root; without it, it says so and skips. SCRIPT may name another copy of
# scripts/debian to test.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/command.sh"
command_setup
suite=${1:?usage: tests/debian/script.sh SUITE}
script=${SCRIPT:-$root/scripts/debian}
cache=$root/build/debian

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: scripts/debian mounts and chroots, and this is not root"
    exit 0
fi
[ -f "$cache/$suite.tar" ] || {
    echo "FAIL: no cached root build/debian/$suite.tar; scripts/debian $suite true makes it" >&2
    exit 1
}

# run EXPECTED COMMAND...: scripts/debian with these arguments exits with
# status EXPECTED, and leaves build/debian/ as it was and nothing mounted
# in it. EXPECTED 130: Ctrl+C (SIGINT to its process group) once the command
# runs in the root and ignores it (as apt-get does while dpkg installs),
# which it says ("armed"); it must not run to its end ("slept").
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failures=0
run() {
    local expected=$1 status=0 before after mounted pid deadline
    shift
    before=$(ls -A "$cache")
    if [ "$expected" -eq 130 ]; then
        : >"$out"
        # A process group of its own, which Ctrl+C signals whole, and SIGINT
        # as a terminal's command has it, however this test was started (a
        # job that a script starts in the background without job control
        # has it ignored, and cannot take it back).
        set -m
        env --default-signal=INT bash "$script" "$@" >"$out" 2>&1 </dev/null &
        pid=$!
        # Unpacking and cloning the root takes minutes on a busy machine.
        deadline=$((SECONDS + 600))
        until grep -qx armed "$out"; do
            kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)) || break
            sleep 0.1
        done
        if grep -qx armed "$out"; then
            kill -INT -- "-$pid"
            wait "$pid" || status=$?
            ! grep -qx slept "$out" || status="$status, after the command's end"
        else
            kill -KILL -- "-$pid" 2>/dev/null || true
            wait "$pid" || true
            status="none: the command did not start within 600 s"
        fi
        set +m
    else
        bash "$script" "$@" >"$out" 2>&1 </dev/null || status=$?
    fi
    after=$(ls -A "$cache")
    mounted=$(findmnt -rno TARGET | grep -F "$cache/" || true)
    if [ "$status" != "$expected" ] || [ "$after" != "$before" ] || [ -n "$mounted" ]; then
        echo "FAIL: scripts/debian $*
  Expected: status $expected; build/debian/ holding $(echo $before); nothing mounted there
  Observed: status $status; build/debian/ holding $(echo $after); mounted: ${mounted:-nothing}
  its output: $(tail -n 5 "$out")" >&2
        failures=$((failures + 1))
    else
        echo "scripts/debian $*: status $status, nothing left behind"
    fi
}

run 1 "$suite" false
run 7 "$suite" sh -c 'exit 7'
run 0 "$suite" true
run 2 no-such-release true
run 130 "$suite" sh -c 'trap "" INT; echo armed; sleep 60; echo slept'
[ "$failures" -eq 0 ]
