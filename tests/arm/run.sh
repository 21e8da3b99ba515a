#!/usr/bin/env bash
# run.sh ARCH TEST: the display test tests/display/TEST.sh on the program of
# the ARCH Debian package in PACKAGES, unpacked with dpkg-deb -x and started
# through that architecture's emulator.
set -euo pipefail
here=$(dirname "$0")
. "$here/lib.sh"
: "${PACKAGES:?the folder of the packages}" "${VERSION:?version of the project}"

use_architecture "$1"
deb=$PACKAGES/orvandel_${VERSION}_$1.deb
[ -f "$deb" ] || { echo "FAIL: no $deb; the folder holds: $(ls "$PACKAGES")" >&2; exit 1; }
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
echo "$(basename "$deb"), unpacked, through ${emulator:-nothing}"
ORVANDEL=$unpacked/usr/bin/orvandel LAUNCHER=$emulator bash "$here/../display/$2.sh"
