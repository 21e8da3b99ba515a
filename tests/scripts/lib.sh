# Shared by the commands' own tests, which run them against stand-ins: fail,
# and a scratch folder $work, removed at the end, whose bin/ holds the
# stand-ins. Sourced, not run; it sources nothing, so that a test decides
# which of scripts/lib/ it loads.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
