#!/usr/bin/env bash
# The Debian package that scripts/package makes holds the program, its
# manual page and the desktop's files under /usr and nothing else, with no
# maintainer scripts (dpkg's file triggers of the packages that keep the
# menu's and the icons' caches update them), with the fields a package
# needs; its Depends names the package of every library the program links
# (freeglut's, GL's, GLU's, X11's, the C library's); the .tar.gz holds the
# same tree; and the program unpacked from the package opens its window on
# Xvfb.
. "$(dirname "$0")/../display/lib.sh"
: "${PACKAGES:?the folder scripts/package wrote}" "${MANPAGE:?source of the manual page}"
: "${VERSION:?version of the project}"

architecture=$(dpkg --print-architecture)
deb=$PACKAGES/orvandel_${VERSION}_$architecture.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); scripts/package made: $(ls "$PACKAGES")"

# Contents: owner, mode and path of each entry.
dpkg-deb -c "$deb" | awk '{print $2, $1, $6}' >"$work/contents"
outside=$(awk '$3 != "./" && $3 != "./usr/" && $3 !~ /^\.\/usr\/./' "$work/contents")
[ -z "$outside" ] || fail "outside /usr: $outside"
owners=$(awk '$1 != "root/root"' "$work/contents")
[ -z "$owners" ] || fail "not owned by root: $owners"
files=$(awk '$2 !~ /^d/ {print $2, $3}' "$work/contents" | sort)
expected=$(sort <<'EOF'
-rwxr-xr-x ./usr/bin/orvandel
-rw-r--r-- ./usr/share/applications/orvandel.desktop
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/orvandel.png
-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/orvandel.png
-rw-r--r-- ./usr/share/icons/hicolor/24x24/apps/orvandel.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/orvandel.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/orvandel.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/orvandel.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/orvandel.png
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/orvandel.svg
-rw-r--r-- ./usr/share/man/man6/orvandel.6.gz
-rw-r--r-- ./usr/share/metainfo/org.orvandel.orvandel.metainfo.xml
EOF
)
[ "$files" = "$expected" ] || fail "files: $files; expected: $expected"

# Its control files: none of its own to run at install or removal.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed -n 's|^\./\(.\)|\1|p' | sort)
[ "$control" = $'control\nmd5sums' ] || fail "control files: $(echo $control); expected: control md5sums"

# The .tar.gz: the same files, in its top folder instead of usr/.
tgz=$(find "$PACKAGES" -maxdepth 1 -name "orvandel-$VERSION-*.tar.gz")
[ -n "$tgz" ] || fail "no orvandel-$VERSION-*.tar.gz; scripts/package made: $(ls "$PACKAGES")"
from_tgz=$(tar -tvzf "$tgz" | awk '$1 !~ /^d/ {sub(/^[^\/]*\//, "./usr/", $6); print $1, $6}' | sort)
[ "$from_tgz" = "$files" ] || fail "the .tar.gz holds: $from_tgz; the .deb: $files"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
for check in "Package orvandel" "Version $VERSION" "Architecture $architecture"; do
    read -r name value <<<"$check"
    [ "$(field "$name")" = "$value" ] || fail "$name: \"$(field "$name")\", not \"$value\""
done
[ "$(field Description | wc -l)" -ge 2 ] || fail "Description is its summary alone: $(field Description)"

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/orvandel
gzip -dc "$work/root/usr/share/man/man6/orvandel.6.gz" | cmp -s - "$MANPAGE" ||
    fail "the package's orvandel.6.gz does not hold $MANPAGE"

# Depends: for each library the program names, the package that holds it
# here, among the alternatives of one of its entries.
depends=$(field Depends)
[[ $(ldd "$program") != *"not found"* ]] || fail "libraries not found: $(ldd "$program")"
mapfile -t needed < <(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
[[ " ${needed[*]} " == *" libglut.so."* ]] || fail "the program links no libglut: ${needed[*]}"
for library in "${needed[@]}"; do
    path=$(ldd "$program" | awk -v l="$library" '$1 == l {print $3}')
    # dpkg knows some by the path ldd gives, some (after /usr was merged)
    # only by the real one.
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null) ||
        fail "no package holds $path"
    owner=${owner%%: *} # "libglut3.12:amd64: /usr/lib/..."
    owner=${owner%%:*}
    tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | grep -qx "$owner" ||
        fail "Depends ($depends) does not name $owner, which holds $library"
    echo "$library: $owner"
done
echo "Depends: $depends"

# The unpacked copy, on its own X server.
ORVANDEL=$program
start_xserver
start_demo
window=$(wait_window "C++ & OpenGL Demo") ||
    fail "no window from the unpacked program; its stderr: $(cat "$work/demo.err")"
# Unreadable once the process has ended.
[ "$(readlink "/proc/$demo/exe")" = "$program" ] ||
    fail "the window is not the running unpacked program's: $(cat "$work/demo.err")"
size=$(window_size "$window")
[ "$size" = 640x480 ] || fail "window is $size, not 640x480"
echo "$(basename "$deb"): $(echo $files); unpacked, its window $window is up"
