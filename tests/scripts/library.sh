#!/usr/bin/env bash
# Sourcing a file of scripts/lib/ sets nothing its caller did not ask for:
# in a bare bash, and in one under set -euo pipefail (as the commands run),
# each file sources with status 0 and leaves as they were the locale, the
# traps, the shell's options, the environment and root (which each command
# sets itself). The bash runs with LC_ALL set to a locale that is not C's,
# which a file that took C's collation and numbers would change.
set -euo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
. "$(dirname "$0")/lib.sh"

# What sourcing must leave as it was; env without $_, which each command sets.
state='{ locale; trap -p; set -o; shopt -p; env | grep -v "^_=" | sort; echo "root: ${root-unset}"; }'
for file in "$scripts"/lib/*.sh; do
    for options in "" "set -euo pipefail"; do
        status=0
        env -i PATH="$PATH" HOME="$HOME" LC_ALL=C.UTF-8 bash -c \
            "${options:-:}; $state >\"\$1\"; . \"\$2\"; $state >\"\$3\"" \
            bash "$work/before" "$file" "$work/after" >"$work/said" 2>&1 || status=$?
        shown="${file#"$scripts/"}${options:+ under $options}"
        ((status == 0)) || fail "sourcing $shown: Expected: status 0; Observed: $status: $(cat "$work/said")"
        cmp -s "$work/before" "$work/after" ||
            fail "sourcing $shown changed what its caller had:
  Expected: $(diff "$work/before" "$work/after" | sed -n 's/^< //p' | head -n 1 | grep . || echo nothing)
  Observed: $(diff "$work/before" "$work/after" | sed -n 's/^> //p' | head -n 1 | grep . || echo nothing)"
    done
    echo "${file#"$scripts/"}: sourced, the locale, traps, options, environment and root as they were"
done
