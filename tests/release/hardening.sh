#!/usr/bin/env bash
# hardening.sh DIST: the programs of a release (scripts/release's dist/) are
# hardened. Each Linux one (amd64, arm64, armhf), as its Debian package holds
# it: a position-independent executable, with its relocations read-only once
# loaded (full RELRO: GNU_RELRO and BIND_NOW) and the stack protector. The
# Windows one, as its zip holds it: ASLR (DYNAMIC_BASE, with relocations),
# DEP (NX_COMPAT) and TERMINAL_SERVER_AWARE in its PE header, the stack
# protector linked in, and no DLL of the GCC runtime imported.
set -euo pipefail
dist=${1:?usage: hardening.sh DIST}
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for arch in amd64 arm64 armhf; do
    debs=("$dist"/orvandel_*_"$arch".deb)
    [ -f "${debs[0]}" ] || { fail "$arch: expected a .deb in $dist, observed none"; continue; }
    dpkg-deb -x "${debs[0]}" "$work/$arch"
    program=$work/$arch/usr/bin/orvandel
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
done

zips=("$dist"/orvandel-*-win32.zip)
if [ -f "${zips[0]}" ]; then
    unzip -q -d "$work/windows" "${zips[0]}"
    exe=$(find "$work/windows" -name orvandel.exe)
    headers=$(i686-w64-mingw32-objdump -p "$exe")
    # objdump names the flag TERMINAL_SERVICE_AWARE.
    flags=$(sed -n '/^DllCharacteristics/,/^[A-Z]/p' <<<"$headers" | grep -o '[A-Z_]*_AWARE\|DYNAMIC_BASE\|NX_COMPAT' | sort | tr '\n' ' ')
    expected="DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE "
    [ "$flags" = "$expected" ] || fail "orvandel.exe: expected DllCharacteristics $expected; observed ${flags:-none}"
    relocations=$(sed -n 's/^Entry [0-9a-f]* [0-9a-f]* \([0-9a-f]*\) Base Relocation Directory.*/\1/p' <<<"$headers")
    [ -n "$relocations" ] && [ "$relocations" != 00000000 ] ||
        fail "orvandel.exe: expected relocations, for ASLR to move it; observed none"
    # libssp's __stack_chk_fail, linked in statically, says this.
    grep -aq 'stack smashing detected' "$exe" ||
        fail "orvandel.exe: expected the stack protector's handler linked in; observed none"
    gcc_dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | grep -Ei 'libssp|libgcc|libstdc|libwinpthread' || true)
    [ -z "$gcc_dlls" ] || fail "orvandel.exe: expected the GCC runtime linked in; observed imports of $gcc_dlls"
    echo "orvandel.exe: $flags"
else
    fail "expected a Windows zip in $dist, observed none"
fi
[ "$failures" -eq 0 ]
