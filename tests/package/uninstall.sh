#!/usr/bin/env bash
# uninstall.sh BUILD: the README's way to uninstall still removes what
# cmake --install put in place after the package tests have run, and the
# folders it made, and only those: installs from the build folder BUILD into
# a prefix of its own that already holds a folder with another program's
# page and an empty bin/, runs ctest -L package there, runs the README's
# commands (without sudo), and finds exactly what was there before.
set -euo pipefail
build=$(realpath "${1:?usage: tests/package/uninstall.sh BUILD}")
readme=$(dirname "$0")/../../README.md
uninstall=$(sed -n 's/^sudo \(xargs .*<build\/default\/install_\(manifest\|folders\)\.txt\) .*/\1/p' "$readme")
[ "$(wc -l <<<"$uninstall")" -eq 2 ] ||
    { echo "FAIL: Expected: two uninstall commands in README.md; Observed: $uninstall" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prefix/bin" "$work/prefix/share/man/man1"
touch "$work/prefix/share/man/man1/other.1"
before=$(cd "$work" && find prefix | sort)
cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$(find "$work/prefix" ! -type d | wc -l)
((installed > 1)) || { echo "FAIL: cmake --install put nothing in $work/prefix" >&2; exit 1; }
(cd "$build" && ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" -L package)
mkdir "$work/build"
ln -s "$build" "$work/build/default"
(cd "$work" && eval "$uninstall")
after=$(cd "$work" && find prefix | sort)
[ "$after" = "$before" ] || {
    echo "FAIL: after \"$uninstall\": Expected: $(echo $before); Observed: $(echo $after)" >&2
    exit 1
}
echo "installed $((installed - 1)) files, ran the package tests; the README's uninstall left what was there before"
