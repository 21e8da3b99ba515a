#!/usr/bin/env bash
# bench/measure.sh's in_rounds and fps with a stand-in program in a folder
# whose name holds a space: the table a round a line, each rate the median
# of the run's per-second rates with the first left out, and a run that
# drew no frames stopping the rounds with what it printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/numbers.sh"
. "$here/../../bench/measure.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results=$work/results
mkdir -p "$results/runs" "$work/a folder"
rounds=2
seconds=2
# The stand-in prints GLUT_FPS's line for each of its arguments, the
# start-up's first, and then waits to be stopped.
program="$work/a folder/stand-in"
cat >"$program" <<'END'
#!/bin/sh
[ "$GLUT_FPS" = 1000 ] || exit 1
for rate; do echo "freeglut (stand-in): frames in 1.00 seconds = $rate FPS" >&2; done
exec sleep 60
END
chmod +x "$program"
# stand_in RUN NAME ROUND: the stand-in's rates for NAME.
stand_in() {
    case $2 in
    steady) fps "$1" "$program" 1 50 70 90 ;;
    rising) fps "$1" "$program" 1 "$((10 * $3))" "$((10 * $3 + 4))" ;;
    still) fps "$1" "$program" 1 0 0 0 ;;
    esac
}

fail() { echo "$1: Expected $2 Observed $3" >&2; exit 1; }

status=0
in_rounds table "r." stand_in steady rising 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "the status of in_rounds" 0 "$status, $(cat "$work/err")"
expected=$'round steady rising\n1 60 12\n2 60 22'
observed=$(cat "$results/table")
[ "$observed" = "$expected" ] || fail "the rounds' table" "$(printf %q "$expected")" "$(printf %q "$observed")"
[ -s "$results/runs/r.2.rising" ] || fail "the run's output" "in runs/r.2.rising" "nothing"

status=0
in_rounds still "" stand_in steady still 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "the status of in_rounds where a run drew nothing" 1 "$status"
grep -q "The run 1.still drew no frames" "$work/err" || fail "the message" "1.still drew no frames" "$(cat "$work/err")"
grep -q "= 0 FPS" "$work/err" || fail "the run's output in the message" "its lines" "$(cat "$work/err")"
[ "$(cat "$results/still")" = "round steady still" ] ||
    fail "the table of rounds that stopped" "its header alone" "$(cat "$results/still")"
echo "rounds: tables, medians and the run that drew nothing as expected"
