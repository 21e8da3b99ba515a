#!/usr/bin/env bash
# The Debian package for ARCH (the build machine's architecture by
# default) holds the program, its manual page and the desktop's files under
# /usr and nothing else, with no maintainer scripts (dpkg's file triggers of
# the packages that keep the menu's and the icons' caches update them), with
# the fields a package needs; its program is one for that architecture,
# loadable with its largest pages; its Depends names the package of every
# library the program links (freeglut's, GL's, GLU's, X11's, the C
# library's); an ARM program asks for no more than Debian's baseline CPU;
# the .tar.gz holds the same tree; and the program unpacked from
# the package, started through the architecture's emulator where it needs
# one, opens its window on Xvfb.
. "$(dirname "$0")/../display/lib.sh"
. "$(dirname "$0")/../arm/lib.sh"
: "${PACKAGES:?the folder scripts/package wrote}" "${MANPAGE:?source of the manual page}"
: "${VERSION:?version of the project}"

architecture=${ARCH:-$(dpkg --print-architecture)}
use_architecture "$architecture" || fail "no entry for $architecture"
deb=$PACKAGES/orvandel_${VERSION}_$architecture.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); the folder holds: $(ls "$PACKAGES")"

# Contents: owner, mode and path of each entry.
dpkg-deb -c "$deb" | awk '{print $2, $1, $6}' >"$work/contents"
outside=$(awk '$3 != "./" && $3 != "./usr/" && $3 !~ /^\.\/usr\/./' "$work/contents")
[ -z "$outside" ] || fail "outside /usr: $outside"
owners=$(awk '$1 != "root/root"' "$work/contents")
[ -z "$owners" ] || fail "not owned by root: $owners"
files=$(awk '$2 !~ /^d/ {print $2, $3}' "$work/contents" | sort)
expected=$(awk '{print ($0 ~ /^bin\// ? "-rwxr-xr-x" : "-rw-r--r--"), "./usr/" $0}' \
    "$(dirname "$0")/installed.txt" | sort)
[ "$files" = "$expected" ] || fail "files: $files; expected: $expected"

# Its control files: none of its own to run at install or removal.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed -n 's|^\./\(.\)|\1|p' | sort)
[ "$control" = $'control\nmd5sums' ] || fail "control files: $(echo $control); expected: control md5sums"

# The .tar.gz: the same files, in its top folder instead of usr/.
tgz=$PACKAGES/orvandel-$VERSION-Linux-$architecture.tar.gz
[ -f "$tgz" ] || fail "no $(basename "$tgz"); the folder holds: $(ls "$PACKAGES")"
from_tgz=$(tar -tvzf "$tgz" | awk '$1 !~ /^d/ {sub(/^[^\/]*\//, "./usr/", $6); print $1, $6}' | sort)
[ "$from_tgz" = "$files" ] || fail "the .tar.gz holds: $from_tgz; the .deb: $files"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
for field_value in "Package orvandel" "Version $VERSION" "Architecture $architecture"; do
    read -r name value <<<"$field_value"
    [ "$(field "$name")" = "$value" ] || fail "$name: \"$(field "$name")\", not \"$value\""
done
[ "$(field Description | wc -l)" -ge 2 ] || fail "Description is its summary alone: $(field Description)"

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/orvandel
gzip -dc "$work/root/usr/share/man/man6/orvandel.6.gz" | cmp -s - "$MANPAGE" ||
    fail "the package's orvandel.6.gz does not hold $MANPAGE"

[[ $(elf_machine "$program") =~ $machine ]] ||
    fail "Architecture $architecture, but its program's is \"$(elf_machine "$program")\": $(file -b "$program")"
# A finding, or the reason it could not check, on its output.
beyond=$(beyond_baseline "$architecture" "$program") || true
[ -z "$beyond" ] || fail "the program asks for more than Debian's $architecture baseline
  Expected: nothing beyond it (amd64: x86-64; armhf: ARMv7-A, VFPv3-D16; arm64: ARMv8.0-A)
  Observed: $beyond"
while read -r align; do
    ((align >= page_size && align % page_size == 0)) ||
        fail "a segment of the program is aligned to $align, less than $architecture's pages of $page_size"
done < <(LC_ALL=C readelf -lW "$program" | awk '$1 == "LOAD" {print $NF}')

# Depends: for each library the program names, the package of this
# architecture that holds it here, among the alternatives of one of its
# entries.
depends=$(field Depends)
multiarch=$(dpkg-architecture -a"$architecture" -qDEB_HOST_MULTIARCH 2>/dev/null) ||
    fail "dpkg-architecture knows no $architecture"
mapfile -t needed < <(LC_ALL=C readelf -dW "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
[[ " ${needed[*]} " == *" libglut.so."* ]] || fail "the program links no libglut: ${needed[*]}"
for library in "${needed[@]}"; do
    # dpkg knows some by their path in /lib, some (after /usr was merged)
    # only by their real one.
    owner=
    for path in "/lib/$multiarch/$library" "/usr/lib/$multiarch/$library"; do
        [ -e "$path" ] || continue
        owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null) && break
    done
    [ -n "$owner" ] || fail "no package of $architecture here holds $library"
    owner=${owner%%: *} # "libglut3.12:amd64: /usr/lib/..."
    [ "${owner#*:}" = "$architecture" ] || fail "$library is in $owner, not in a package for $architecture"
    owner=${owner%%:*}
    tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | grep -qx "$owner" ||
        fail "Depends ($depends) does not name $owner, which holds $library"
    echo "$library: $owner"
done
echo "Depends: $depends"

# The unpacked copy, on its own X server.
ORVANDEL=$program
read -ra launcher <<<"$emulator"
start_xserver
start_demo
window=$(wait_window "C++ & OpenGL Demo") ||
    fail "no window from the unpacked program; its stderr: $(cat "$work/demo.err")"
# Unreadable once the process has ended.
command=("${launcher[@]}" "$program")
[ "$(readlink "/proc/$demo/exe")" = "$(realpath "$(command -v "${command[0]}")")" ] &&
    [ "$(tr '\0' '\n' <"/proc/$demo/cmdline")" = "$(printf '%s\n' "${command[@]}")" ] ||
    fail "the window is not the running unpacked program's: $(cat "$work/demo.err")"
size=$(window_size "$window")
[ "$size" = 640x480 ] || fail "window is $size, not 640x480"
echo "$(basename "$deb"): $(echo $files); unpacked, its window $window is up"
