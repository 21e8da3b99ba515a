#!/usr/bin/env bash
# scripts/test, run to its end, fails when a test fails, and names it: run on
# the tree it has built (each build step has nothing left to do), with one
# test, scripts.usage, that fails at its first line. BASH_ENV, which every
# bash reads before its script, makes that test, and only it, fail. Run by
# .ci/run after scripts/test, not by ctest: a test in the suite that
# scripts/test runs cannot see how scripts/test ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/scripts/lib.sh"
cat >"$work/failing" <<'PLANTED'
case $0 in */tests/scripts/usage.sh) echo "made to fail at its start" >&2; exit 1 ;; esac
PLANTED
status=0
BASH_ENV=$work/failing bash "$root/scripts/test" -R '^scripts\.usage$' >"$work/out" 2>&1 || status=$?
((status != 0)) || fail "scripts/test with a failing test: Expected: a status other than 0; Observed: 0: $(tail -n 20 "$work/out")"
grep -q "made to fail at its start" "$work/out" && grep -Eq '^[[:space:]]*[0-9]+ - scripts\.usage \(Failed\)' "$work/out" ||
    fail "scripts/test with a failing test: Expected: scripts.usage named as failed, with its output; Observed: $(tail -n 20 "$work/out")"
echo "scripts/test with a failing test: status $status, and $(grep -E '^[[:space:]]*[0-9]+ - scripts\.usage' "$work/out" | xargs)"
