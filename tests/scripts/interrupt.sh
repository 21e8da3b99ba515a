#!/usr/bin/env bash
# Ctrl+C ends a command with status 130 and leaves no process of it, in each
# of its long steps:
# - need's apt-get: nothing after it runs. apt-get is a stand-in first on
#   PATH (and sudo one that runs it); the command is need (scripts/lib/apt.sh)
#   of a package that is not installed, then a step that must not run. The
#   stand-in either takes the signal and exits on its own (as apt-get does,
#   with 100), or, as apt-get does while dpkg installs, holds on to finish
#   its packages: then the command says at once what it waits for, says what
#   apt-get is at (its last line, every 15 s), and ends with 130 when
#   apt-get has;
# - scripts/web --serve's server, once it serves (its build steps are
#   stand-ins that do nothing); where Node.js is installed;
# - every command, at each of its steps that runs a tool (cmake, ctest,
#   cpack, emcmake, npm, node, wine, apt-get, mmdebstrap ...): a stand-in
#   of each, first on PATH, does nothing, but at the call that a round is
#   at it waits for a child and, when Ctrl+C ends the child, exits 1, as
#   emcmake does when its cmake is interrupted. Each command runs on a copy of the tree, so that no build
#   or dist/ of this one changes.
set -euo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
. "$(dirname "$0")/lib.sh"
cat >"$work/bin/apt-get" <<STANDIN
#!/bin/sh
[ -e "$work/apt" ] && exit 0 # a call after the first: done at once
if [ "\$(cat "$work/case")" = exits ]; then
    trap 'echo interrupted >>"$work/apt"; exit 100' INT
    echo "\$\$" >>"$work/apt" # ready once its trap is set
    while :; do sleep 0.1; done
fi
trap 'echo interrupted >>"$work/apt"' INT
echo "\$\$" >>"$work/apt"
echo "Unpacking orvandel-stand-in (1.0) ..."
end=\$((\$(date +%s) + 17))
while [ "\$(date +%s)" -lt "\$end" ]; do sleep 0.2; done # a sleep Ctrl+C ends is begun again
echo finished >>"$work/apt"
exit 100
STANDIN
for tool in emcmake cmake; do
    printf '#!/bin/sh\nexit 0\n' >"$work/bin/$tool"
done
# sudo, for a user who is not root: runs the command as it is, stand-in and all.
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*

# group_left GROUP: the running processes of process group GROUP, by
# /proc/PID/stat (after the name: state, parent, group).
group_left() {
    local stat fields state group
    for stat in /proc/[0-9]*/stat; do
        fields=$(cat "$stat" 2>/dev/null) || continue
        read -r state _ group _ <<<"${fields##*) }"
        [ "$group" != "$1" ] || [ "$state" = Z ] || echo "${stat//[^0-9]/}"
    done
}

# interrupt WHAT READY COMMAND...: runs COMMAND, waits until the shell
# condition READY holds, then sends it Ctrl+C; fails unless it ends with 130
# and leaves no process. The command leads a process group of its own (job
# control), which Ctrl+C signals whole; without job control a background
# job ignores SIGINT.
interrupt() {
    local what=$1 ready=$2 deadline status=0 left
    shift 2
    set -m
    PATH=$work/bin:$PATH "$@" >"$work/out" 2>&1 &
    command=$!
    deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        eval "$ready" && break
        kill -0 "$command" 2>/dev/null || break
        sleep 0.1
    done
    eval "$ready" || { kill -KILL -- "-$command" 2>/dev/null || true
                       fail "$what: not reached: $(cat "$work/out")"; }
    kill -INT -- "-$command"
    wait "$command" || status=$?
    set +m
    ((status == 130)) || fail "Ctrl+C during $what: Expected: status 130; Observed: $status: $(cat "$work/out")"
    left=$(group_left "$command")
    [ -z "$left" ] || fail "Ctrl+C during $what: left running: $left"
}

# apt_case WAY EXPECTED-OUTPUT...: need's apt-get interrupted, the stand-in
# going its WAY (exits or finishes).
apt_case() {
    local expected
    echo "$1" >"$work/case"
    rm -f "$work/apt" "$work/ran on"
    interrupt "need's apt-get that $1" '[ -s "$work/apt" ]' \
        bash -c 'set -euo pipefail; . "$1/command.sh"; . "$1/apt.sh"; command_setup
                 need orvandel-no-such-package; touch "$2/ran on"' \
        command "$scripts/lib" "$work"
    grep -qx interrupted "$work/apt" || fail "$1: apt-get was not interrupted"
    [ ! -e "$work/ran on" ] || fail "$1: the command ran on after Ctrl+C"
    for expected in "${@:2}"; do
        grep -qF -- "$expected" "$work/out" ||
            fail "$1: Expected: \"$expected\" said; Observed: $(cat "$work/out")"
    done
}

apt_case exits
apt_case finishes "Ctrl+C: waiting for apt-get to end" \
    "apt-get, 15 s: Unpacking orvandel-stand-in (1.0) ..."
grep -qx finished "$work/apt" || fail "the command ended before apt-get"
echo "Ctrl+C during apt-get: status 130, what it waits for said, nothing after it ran, nothing left"

if command -v node >/dev/null; then
    port=$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1",
        () => { console.log(s.address().port); s.close(); })')
    interrupt "scripts/web --serve $port" 'grep -q "^Serving" "$work/out"' "$scripts/web" --serve "$port"
    echo "Ctrl+C on scripts/web --serve $port: status 130, nothing left"
else
    echo "no Node.js here: scripts/web --serve is not run"
fi

# Every step of every command. steps/ holds the stand-ins, which count their
# calls in steps/calls; the one at the call in steps/at is ready once its
# child runs and Python's handler of SIGINT is set. dpkg's stand-in adds no architecture and answers the rest as
# dpkg does.
steps=$work/steps
mkdir -p "$steps/bin" "$work/tree"
cat >"$steps/tool" <<STANDIN
#!/bin/sh
echo "\$(basename "\$0") \$*" >>"$steps/calls"
[ "\$(wc -l <"$steps/calls")" -eq "\$(cat "$steps/at")" ] || exit 0
exec python3 "$steps/interrupted.py" "$steps"
STANDIN
# The tool at its call, as emcmake is: a Python program whose child dies of
# Ctrl+C, and which then says so and exits 1, after the child and after the
# other processes of a pipeline it is in: the command's shell sees a tool
# that took the signal and ended on its own.
cat >"$steps/interrupted.py" <<'STANDIN'
import os, subprocess, sys, time
steps = sys.argv[1]
child = subprocess.Popen(["sleep", "600"])
try:
    with open(steps + "/ready.new", "w") as ready:
        ready.write(str(os.getpid()))
    os.rename(steps + "/ready.new", steps + "/ready")  # written whole
    child.wait()
except KeyboardInterrupt:
    pass
with open(steps + "/interrupted", "w") as interrupted:
    interrupted.write("interrupted\n")
time.sleep(0.2)  # it ends after its child, and after a pipeline it is in
print("error: the tool's child received SIGINT", file=sys.stderr)
sys.exit(1)
STANDIN
chmod +x "$steps/tool"
for tool in cmake ctest cpack emcmake npm node wine wineboot wineserver apt-get mmdebstrap \
    localedef qemu-aarch64 qemu-arm; do
    ln -s ../tool "$steps/bin/$tool"
done
printf '#!/bin/sh\n[ "$1" = --add-architecture ] && exit 0\nexec %s "$@"\n' "$(command -v dpkg)" \
    >"$steps/bin/dpkg"
printf '#!/bin/sh\nexec "$@"\n' >"$steps/bin/sudo"
chmod +x "$steps/bin/dpkg" "$steps/bin/sudo"
tar -C "$scripts/.." --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$work/tree" -xf -

# The commands, each with its arguments (scripts/web --serve: its build steps
# are web --build's, and then it becomes the server, the case above).
commands=(
    "test" "test -L unit" "windows" "arm" "web" "web --build" "package"
    "release" "run" "pictures" "bench 1 1" "debian trixie true" "icons" "bench-report"
)
rounds=0
for entry in "${commands[@]}"; do
    read -ra command <<<"$entry"
    command[0]=$work/tree/scripts/${command[0]}
    for ((at = 1; ; at++)); do
        echo "$at" >"$steps/at"
        rm -f "$steps/calls" "$steps/ready" "$steps/ready.new" "$steps/interrupted"
        : >"$steps/calls"
        set -m
        PATH=$steps/bin:$PATH "${command[@]}" >"$work/out" 2>&1 </dev/null &
        pid=$!
        deadline=$((SECONDS + 120))
        while [ ! -s "$steps/ready" ] && kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do
            sleep 0.05
        done
        if [ ! -s "$steps/ready" ]; then
            kill -0 "$pid" 2>/dev/null && { kill -KILL -- "-$pid" 2>/dev/null || true
                fail "scripts/$entry: neither ended nor reached its tool call $at in 120 s: $(tail -n 5 "$work/out")"; }
            wait "$pid" || true
            set +m
            break # no step left: it ended before
        fi
        step=$(sed -n "${at}p" "$steps/calls")
        kill -INT -- "-$pid"
        status=0
        wait "$pid" || status=$?
        set +m
        ((status == 130)) ||
            fail "scripts/$entry, Ctrl+C during its step $at ($step): Expected: status 130; Observed: $status: $(tail -n 5 "$work/out")"
        # What the command had started may take a moment to end after it
        # (a tool in a process substitution): by a deadline.
        deadline=$((SECONDS + 10))
        while left=$(group_left "$pid") && [ -n "$left" ] && ((SECONDS < deadline)); do
            sleep 0.1
        done
        [ -z "$left" ] || fail "scripts/$entry, Ctrl+C during step $at ($step): left running 10 s later: $(
            ps -o pid,args -p "$(echo $left | tr ' ' ,)" 2>&1)"
        # Checked once they have all ended: a tool in a process substitution
        # may end after the command.
        [ -e "$steps/interrupted" ] || fail "scripts/$entry, step $at ($step): the tool was not interrupted"
        rounds=$((rounds + 1))
    done
done
((rounds > 0)) || fail "Expected: steps to interrupt in the commands; Observed: none reached"
echo "Ctrl+C at each of $rounds steps of ${#commands[@]} commands: status 130, nothing left"

