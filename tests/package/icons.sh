#!/usr/bin/env bash
# The icons in data/icons/ are those that scripts/icons makes from the frame
# in docs/cloud.png, byte for byte.
. "$(dirname "$0")/lib.sh"

"$root/scripts/icons" "$work/icons" || fail "scripts/icons failed"
diff -rq "$root/data/icons" "$work/icons" >"$work/diff" 2>&1 ||
    fail "data/icons/ is not what scripts/icons makes now (run it): $(cat "$work/diff")"
echo "data/icons/: as scripts/icons makes them: $(cd "$work/icons" && find . -type f | sort | tr '\n' ' ')"
