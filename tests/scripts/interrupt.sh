#!/usr/bin/env bash
# Ctrl+C during need's apt-get ends the command with status 130 and runs
# nothing after it, though apt-get takes the signal and exits on its own (as
# it does, with 100); no process of the command is left. apt-get is a
# stand-in first on PATH that does so; the command is scripts/lib.sh's need
# of a package that is not installed, then a step that must not run.
set -euo pipefail
lib=$(cd "$(dirname "$0")/../../scripts" && pwd)/lib.sh
. "$(dirname "$0")/lib.sh"
cat >"$work/bin/apt-get" <<STANDIN
#!/bin/sh
[ -e "$work/apt" ] && exit 0 # a call after the first: done at once
trap 'echo interrupted >>"$work/apt"; exit 100' INT
echo "\$\$" >>"$work/apt"
while :; do sleep 0.1; done
STANDIN
chmod +x "$work/bin/apt-get"

# The command leads a process group of its own (job control), which Ctrl+C
# signals whole; without job control a background job ignores SIGINT.
set -m
PATH=$work/bin:$PATH bash -c '. "$1"; need orvandel-no-such-package; touch "$2/ran on"' \
    command "$lib" "$work" >"$work/out" 2>&1 &
command=$!
for ((tries = 0; tries < 100; tries++)); do
    [ -s "$work/apt" ] && break
    sleep 0.1
done
[ -s "$work/apt" ] || fail "apt-get was not called: $(cat "$work/out")"
kill -INT -- "-$command"
status=0
wait "$command" || status=$?
set +m
((status == 130)) || fail "Expected: status 130; Observed: $status: $(cat "$work/out")"
grep -qx interrupted "$work/apt" || fail "apt-get was not interrupted"
[ ! -e "$work/ran on" ] || fail "the command ran on after Ctrl+C"
# Processes of the command's group, by /proc/PID/stat (after the name: state,
# parent, group).
left=$(for stat in /proc/[0-9]*/stat; do
    fields=$(cat "$stat" 2>/dev/null) || continue
    read -r _ _ group _ <<<"${fields##*) }"
    [ "$group" != "$command" ] || echo "${stat//[^0-9]/}"
done)
[ -z "$left" ] || fail "left running: $left"
echo "Ctrl+C during apt-get: status 130, nothing after it ran, nothing left"
