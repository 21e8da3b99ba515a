# Shared by the package tests that draw nothing: fail, and a scratch folder
# $work, removed at the end (kept where KEEP_WORK is set). Sourced.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$root/scripts/lib/command.sh"
command_setup

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
work=$(mktemp -d)
if [ -n "${KEEP_WORK:-}" ]; then # for a look at what the test made after a failure
    trap 'echo "kept $work" >&2' EXIT
else
    trap 'rm -rf "$work"' EXIT
fi
