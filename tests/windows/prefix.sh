#!/usr/bin/env bash
# The 64-bit Wine prefix that the tests run in WINE_PREFIX share, one at a
# time: made anew (with an X server, as each test makes its own), or with
# "remove", taken away.
. "$(dirname "$0")/lib.sh"
: "${WINE_PREFIX:?folder of the shared prefix}"
rm -rf "$WINE_PREFIX"
[ "${1:-}" = remove ] && exit 0
start_xserver
make_prefix
wineserver -w
echo "a $WINEARCH prefix in $WINE_PREFIX: $(du -sh "$WINE_PREFIX" | cut -f1)"
