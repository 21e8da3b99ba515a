#!/usr/bin/env bash
# cmake --install puts under its prefix the program, its manual page,
# compressed without a name or time in it, and the desktop's menu entry,
# icons and AppStream metainfo, and nothing else; a prefix that
# cannot be made ends in CMake's own error, with nothing installed.
. "$(dirname "$0")/../display/lib.sh"
: "${BUILD:?the build folder}" "${CMAKE:?cmake}" "${MANPAGE:?source of the manual page}"

prefix=$work/prefix
"$CMAKE" --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
installed=$(cd "$prefix" && find . ! -type d | sort)
expected=$(sort <<'EOF'
./bin/orvandel
./share/applications/orvandel.desktop
./share/icons/hicolor/128x128/apps/orvandel.png
./share/icons/hicolor/16x16/apps/orvandel.png
./share/icons/hicolor/24x24/apps/orvandel.png
./share/icons/hicolor/256x256/apps/orvandel.png
./share/icons/hicolor/32x32/apps/orvandel.png
./share/icons/hicolor/48x48/apps/orvandel.png
./share/icons/hicolor/64x64/apps/orvandel.png
./share/icons/hicolor/scalable/apps/orvandel.svg
./share/man/man6/orvandel.6.gz
./share/metainfo/org.orvandel.orvandel.metainfo.xml
EOF
)
[ "$installed" = "$expected" ] || fail "installed: $(echo $installed); expected: $(echo $expected)"
# cmake --install lists there all it wrote, an absolute destination too.
outside=$(grep -v "^$prefix/" "$BUILD/install_manifest.txt" || true)
[ -z "$outside" ] || fail "installed outside the prefix: $(echo $outside)"
[ -x "$prefix/bin/orvandel" ] || fail "bin/orvandel is not executable"
cmp -s "$prefix/bin/orvandel" "$ORVANDEL" || fail "bin/orvandel is not the program built here"

page=$prefix/share/man/man6/orvandel.6.gz
gzip -dc "$page" | cmp -s - "$MANPAGE" || fail "orvandel.6.gz does not hold $MANPAGE"
# gzip's header: byte 3 holds the flags (8: a file name follows), bytes 4 to
# 7 the time.
read -r -a header < <(od -An -tu1 -N8 "$page")
((header[3] & 8)) && fail "orvandel.6.gz holds a file name"
((header[4] + header[5] + header[6] + header[7] == 0)) || fail "orvandel.6.gz holds a time"
echo "installed: $(echo $installed)"

# Under a regular file no folder can be made, even by root.
touch "$work/file"
status=0
"$CMAKE" --install "$BUILD" --prefix "$work/file/prefix" >"$work/bad.log" 2>&1 || status=$?
((status != 0)) || fail "cmake --install into a prefix under a file exited with 0"
grep -q '^CMake Error' "$work/bad.log" || fail "no CMake error for a prefix under a file: $(cat "$work/bad.log")"
[ ! -e "$work/file/prefix" ] || fail "something was installed under a file"
echo "prefix under a file: status $status, $(grep -m 1 -A 2 '^CMake Error' "$work/bad.log" | tr -s ' \n' ' ')"
