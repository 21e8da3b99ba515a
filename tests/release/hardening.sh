#!/usr/bin/env bash
# hardening.sh DIST | FILE...: the programs are hardened. DIST is a release
# (scripts/release's dist/), which must hold all of them; a FILE is one
# program as a command builds it: a Debian package (.deb) of a Linux one, or
# the Windows one, in its zip (.zip) or alone (.exe). Each Linux one (amd64,
# arm64, armhf), as its Debian package holds it: a position-independent
# executable, with its relocations read-only once loaded (full RELRO:
# GNU_RELRO and BIND_NOW) and the stack protector. The Windows one: ASLR
# (DYNAMIC_BASE, with relocations), DEP (NX_COMPAT) and TERMINAL_SERVER_AWARE
# in its PE header, the stack protector linked in, and no DLL of the GCC
# runtime imported. scripts/release (through reproducible.sh), scripts/arm
# and scripts/windows run it on what they built.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: hardening.sh DIST | FILE..." >&2; exit 2; }
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# check_deb DEB: the program in a Debian package.
check_deb() {
    local arch dir program type dynamic observed expected
    arch=$(dpkg-deb -f "$1" Architecture)
    dir=$work/$arch
    rm -rf "$dir"
    dpkg-deb -x "$1" "$dir"
    program=$dir/usr/bin/orvandel
    [ -f "$program" ] || { fail "$arch: expected usr/bin/orvandel in ${1##*/}, observed none"; return; }
    type=$(readelf -hW "$program" | awk '$1 == "Type:" {print $2}')
    dynamic=$(readelf -dW "$program")
    observed=$( (
        [ "$type" = DYN ] && grep -q '(FLAGS_1).*PIE' <<<"$dynamic" && echo PIE
        readelf -lW "$program" | grep -q '^ *GNU_RELRO ' && echo RELRO
        grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' <<<"$dynamic" && echo BIND_NOW
        readelf --dyn-syms -W "$program" | grep -q ' __stack_chk_fail' && echo stack-protector
    ) | tr '\n' ' ')
    expected="PIE RELRO BIND_NOW stack-protector "
    [ "$observed" = "$expected" ] || fail "$arch: expected $expected; observed ${observed:-none} (ELF type $type)"
    echo "$arch: $observed"
}

# check_exe EXE: the Windows program.
check_exe() {
    local headers flags expected relocations gcc_dlls
    headers=$(i686-w64-mingw32-objdump -p "$1")
    # objdump names the flag TERMINAL_SERVICE_AWARE.
    flags=$(sed -n '/^DllCharacteristics/,/^[A-Z]/p' <<<"$headers" | grep -o '[A-Z_]*_AWARE\|DYNAMIC_BASE\|NX_COMPAT' | sort | tr '\n' ' ')
    expected="DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE "
    [ "$flags" = "$expected" ] || fail "orvandel.exe: expected DllCharacteristics $expected; observed ${flags:-none}"
    relocations=$(sed -n 's/^Entry [0-9a-f]* [0-9a-f]* \([0-9a-f]*\) Base Relocation Directory.*/\1/p' <<<"$headers")
    [ -n "$relocations" ] && [ "$relocations" != 00000000 ] ||
        fail "orvandel.exe: expected relocations, for ASLR to move it; observed none"
    # libssp's __stack_chk_fail, linked in statically, says this.
    grep -aq 'stack smashing detected' "$1" ||
        fail "orvandel.exe: expected the stack protector's handler linked in; observed none"
    gcc_dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | grep -Ei 'libssp|libgcc|libstdc|libwinpthread' || true)
    [ -z "$gcc_dlls" ] || fail "orvandel.exe: expected the GCC runtime linked in; observed imports of $gcc_dlls"
    echo "orvandel.exe: $flags"
}

# check_zip ZIP: the Windows program in its zip.
check_zip() {
    local exe
    rm -rf "$work/windows"
    unzip -q -d "$work/windows" "$1"
    exe=$(find "$work/windows" -name orvandel.exe)
    [ -n "$exe" ] || { fail "expected orvandel.exe in ${1##*/}, observed none"; return; }
    check_exe "$exe"
}

files=("$@")
if [ $# -eq 1 ] && [ -d "$1" ]; then
    files=()
    for pattern in 'orvandel_*_amd64.deb' 'orvandel_*_arm64.deb' 'orvandel_*_armhf.deb' 'orvandel-*-win32.zip'; do
        found=$(compgen -G "$1/$pattern" | head -n 1 || true)
        if [ -n "$found" ]; then
            files+=("$found")
        else
            fail "expected $pattern in $1, observed none"
        fi
    done
fi
for file in "${files[@]}"; do
    case $file in
    *.deb) check_deb "$file" ;;
    *.zip) check_zip "$file" ;;
    *.exe) check_exe "$file" ;;
    *) fail "$file: expected a .deb, a .zip or an .exe" ;;
    esac
done
[ "$failures" -eq 0 ]
