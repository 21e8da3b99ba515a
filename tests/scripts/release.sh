#!/usr/bin/env bash
# A rerun of scripts/release that fails at its first step, that fails at
# one architecture's build alone (the second's) after the first's was made,
# or that Ctrl+C stops at its first step, leaves the previous dist/ as it
# was, with status 1 or 130, and no scratch folder; one whose every step is
# made replaces it with a dist/ of exactly the release's files and a
# SHA256SUMS of each (tests/release/dist.sh). It runs in a clone of this tree's commit with
# this tree's scripts/, against stand-ins first on PATH whose builds take a
# moment (tests/release/standins.sh).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../release/standins.sh"

# release HOW: scripts/release in the clone, in the background, its own
# process group (as Ctrl+C in a terminal signals the command's); sets
# command to its PID.
release() {
    rm -f "$work/calls"
    set -m
    (cd "$clone" && CMAKE_STANDIN=$1 ORVANDEL_FREEGLUT_WINDOWS=$work/freeglut ORVANDEL_SIGNING_KEY= \
        PATH=$work/bin:$PATH exec scripts/release) >"$work/out" 2>&1 </dev/null &
    command=$!
    set +m
}

# no_scratch CASE: neither the new dist/'s folder nor the build's is left.
no_scratch() {
    local scratch left
    scratch=$(awk '$1 == "cmake" {for (i = 2; i < NF; i++) if ($i == "-S") print $(i + 1); exit}' "$work/calls")
    [ -n "$scratch" ] || fail "$1: no build was started: $(cat "$work/calls" "$work/out")"
    left=$(ls -d "$clone"/build/release.* "$(dirname "$scratch")" 2>/dev/null || true)
    [ -z "$left" ] || fail "$1: Expected: no scratch folder; Observed: $left"
}

# The first two architectures of a release (targets.sh), their presets.
mapfile -t architectures < <(targets_for release)
target "${architectures[0]}" && first=$target_preset
target "${architectures[1]}" && second=$target_preset
# how the builds end (CMAKE_STANDIN)|expected status|expected in the output|
# a build made before the failure (a preset)
cases=(
    "fails|1|release: ${architectures[0]} failed|"
    "fails $second|1|release: ${architectures[1]} failed|$first"
    "waits|130|== ${architectures[0]}|"
)
for case in "${cases[@]}"; do
    IFS='|' read -r how expected message made <<<"$case"
    release "$how"
    if [ "$how" = waits ]; then
        # Ctrl+C once the first build has begun.
        deadline=$((SECONDS + 60))
        until grep -q '^cmake ' "$work/calls" 2>/dev/null; do
            ((SECONDS < deadline)) || fail "waits: Expected: a build begun within 60 s; Observed: $(cat "$work/out")"
            sleep 0.1
        done
        kill -INT -- "-$command"
    fi
    status=0
    wait "$command" || status=$?
    ((status == expected)) && grep -qF -- "$message" "$work/out" ||
        fail "cmake $how: Expected: status $expected and \"$message\"; Observed: $status: $(cat "$work/out")"
    [ -z "$made" ] || grep -q -- "^cmake --build --preset $made " "$work/calls" ||
        fail "cmake $how: Expected: the build of $made made first; Observed: $(cat "$work/calls")"
    [ "$(cat "$clone/dist/SHA256SUMS" 2>&1)" = "the previous release" ] && [ "$(ls "$clone/dist")" = SHA256SUMS ] ||
        fail "cmake $how: Expected: the previous dist/; Observed: $(ls -l "$clone/dist" 2>&1)"
    no_scratch "cmake $how"
    echo "scripts/release, cmake $how: status $status, the previous dist/ kept"
done

release builds
status=0
wait "$command" || status=$?
((status == 0)) || fail "every build made: Expected: status 0; Observed: $status: $(cat "$work/out")"
bash "$source/tests/release/dist.sh" "$clone/dist"
no_scratch "every build made"
echo "scripts/release, every build made: status 0, a new dist/"
