#!/usr/bin/env bash
# cmake --install writes under its prefix the program, its manual page,
# compressed without a name or time in it, and the desktop's menu entry,
# icons and AppStream metainfo, and nothing else anywhere, and lists the
# files and the folders it made where it made them; a prefix that
# cannot be made ends in CMake's own error, with nothing installed.
. "$(dirname "$0")/lib.sh"
: "${BUILD:?the build folder}" "${CMAKE:?cmake}" "${MANPAGE:?source of the manual page}"

# Staged in a DESTDIR, so that the whole of what the install writes is in
# one tree, absolute paths included, and nothing lands on this system.
prefix=/opt/orvandel-test
dest=$work/dest
DESTDIR=$dest "$CMAKE" --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
# installed.txt: every file an install writes, under its prefix.
expected=$(sed "s|^|$prefix/|" "$(dirname "$0")/installed.txt" | sort)
written=$(cd "$dest" && find . ! -type d | sed 's/^\.//' | sort)
[ "$written" = "$expected" ] || fail "installed: $(echo $written); expected: $(echo $expected)"
# The manifest and the folders' note name the paths written: the staged
# ones, every folder of the stage (made by the install, as the stage was).
manifest=$(sort "$BUILD/install_manifest.txt")
[ "$manifest" = "$(sed "s|^|$dest|" <<<"$expected")" ] ||
    fail "Expected: install_manifest.txt listing: $(echo $expected) under $dest; Observed: $(echo $manifest)"
folders=$(sort "$BUILD/install_folders.txt")
made=$(find "$dest" -type d | sort)
[ "$folders" = "$made" ] ||
    fail "Expected: install_folders.txt listing the folders made: $(echo $made); Observed: $(echo $folders)"
staged=$dest$prefix
[ -x "$staged/bin/orvandel" ] || fail "bin/orvandel is not executable"
cmp -s "$staged/bin/orvandel" "$BUILD/orvandel" || fail "bin/orvandel is not the program built in $BUILD"

page=$staged/share/man/man6/orvandel.6.gz
gzip -dc "$page" | cmp -s - "$MANPAGE" || fail "orvandel.6.gz does not hold $MANPAGE"
# gzip's header: byte 3 holds the flags (8: a file name follows), bytes 4 to
# 7 the time.
read -r -a header < <(od -An -tu1 -N8 "$page")
((header[3] & 8)) && fail "orvandel.6.gz holds a file name"
((header[4] + header[5] + header[6] + header[7] == 0)) || fail "orvandel.6.gz holds a time"
echo "installed: $(echo $written)"

# Under a regular file no folder can be made, even by root.
touch "$work/file"
status=0
"$CMAKE" --install "$BUILD" --prefix "$work/file/prefix" >"$work/bad.log" 2>&1 || status=$?
((status != 0)) || fail "cmake --install into a prefix under a file exited with 0"
grep -q '^CMake Error' "$work/bad.log" || fail "no CMake error for a prefix under a file: $(cat "$work/bad.log")"
[ ! -e "$work/file/prefix" ] || fail "something was installed under a file"
echo "prefix under a file: status $status, $(grep -m 1 -A 2 '^CMake Error' "$work/bad.log" | tr -s ' \n' ' ')"
