#!/usr/bin/env bash
# uninstall.sh BUILD: the README's way to uninstall still removes what
# cmake --install put in place after the package tests have run: installs
# from the build folder BUILD into a prefix of its own, runs ctest -L package
# there, runs the README's command (without sudo), and finds nothing left.
set -euo pipefail
build=$(realpath "${1:?usage: tests/package/uninstall.sh BUILD}")
readme=$(dirname "$0")/../../README.md
uninstall=$(sed -n 's/^sudo \(xargs .*<build\/install_manifest\.txt\) .*/\1/p' "$readme")
[ -n "$uninstall" ] || { echo "FAIL: no uninstall command in README.md" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$(find "$work/prefix" ! -type d | wc -l)
((installed > 0)) || { echo "FAIL: cmake --install put nothing in $work/prefix" >&2; exit 1; }
(cd "$build" && ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" -L package)
ln -s "$build" "$work/build"
(cd "$work" && eval "$uninstall")
left=$(find "$work/prefix" ! -type d)
[ -z "$left" ] || { echo "FAIL: left after \"$uninstall\": $(echo $left)" >&2; exit 1; }
echo "installed $installed files, ran the package tests, \"$uninstall\" removed them all"
