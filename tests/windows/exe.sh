#!/usr/bin/env bash
# orvandel.exe is a 32-bit console program (so Windows gives it a console
# window) that needs no DLL beyond those Windows ships: freeglut and the GCC
# runtime are linked in.
set -euo pipefail
: "${ORVANDEL:?path of orvandel.exe}"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

headers=$(LC_ALL=C i686-w64-mingw32-objdump -p "$ORVANDEL") || fail "objdump cannot read $ORVANDEL"
grep -q 'file format pei-i386$' <<<"$headers" || fail "not a 32-bit x86 program: $(file "$ORVANDEL")"
grep -q '^Magic[[:space:]]*010b[[:space:]]*(PE32)' <<<"$headers" || fail "not PE32"
grep -q '^Subsystem[[:space:]]*00000003[[:space:]]*(Windows CUI)' <<<"$headers" ||
    fail "not a console program: $(grep '^Subsystem' <<<"$headers")"

windows_dlls="advapi32.dll gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll"
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | LC_ALL=C tr 'A-Z' 'a-z' | LC_ALL=C sort -u)
grep -qx opengl32.dll <<<"$dlls" || fail "does not use opengl32.dll: $dlls"
for dll in $dlls; do
    [[ " $windows_dlls " == *" $dll "* ]] || fail "needs $dll, which Windows does not ship"
done
echo "PE32 console program; DLLs: $(echo $dlls)"
