#!/usr/bin/env bash
# The pictures are the same bytes from the same frames: scripts/pictures'
# writer (write_pictures) run on two streams of the same 16 small frames,
# made at other times and carrying other comments (as glretrace's call
# numbers are), writes the same cloud.png and cloud.gif; the still holds the
# 16th frame's pixels. Needs ImageMagick, no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/command.sh"
. "$root/scripts/lib/apt.sh"
. "$root/scripts/lib/pictures.sh"
command_setup
require convert imagemagick
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Frame N: a black 64 x 48 frame with one white point at (N, N).
for run in a b; do
    mkdir "$work/$run"
    for ((n = 0; n < 16; n++)); do
        convert -size 64x48 xc:black -fill white -draw "point $n,$n" -set comment "$run$n" \
            "$work/$run/$n.ppm"
    done
    cat "$work/$run"/{0..15}.ppm >"$work/$run/frames.ppm"
done
touch -d 2001-02-03T04:05:06Z "$work/a/frames.ppm"
touch -d 2011-12-13T14:15:16Z "$work/b/frames.ppm"
for run in a b; do
    write_pictures "$work/$run/frames.ppm" "$work/$run"
done
for picture in cloud.png cloud.gif; do
    difference=$(cmp "$work/a/$picture" "$work/b/$picture" 2>&1) ||
        fail "$picture: Expected: the same bytes from the same frames; Observed: $difference"
done
pixels=$(compare -metric AE "$work/a/cloud.png" "$work/a/15.ppm" null: 2>&1) || true
[ "$pixels" = 0 ] ||
    fail "cloud.png: Expected: the 16th frame's pixels; Observed: $pixels pixels differ"
echo "cloud.png and cloud.gif: the same bytes from the same frames at other times and comments"
