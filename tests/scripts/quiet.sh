#!/usr/bin/env bash
# The commands leave out what cpack and emcmake say of their own steps and
# keep the rest: quiet_cpack (build.sh) drops cpack's "CPack: ..." lines on
# stdout and CPackDeb's dependency line on stderr, keeps its errors and its
# status, and with cpack's -V prints everything; build drops emcmake's
# "configure: cmake ..." line alone, and the configure's stdout as before.
# cpack, emcmake and cmake (which says nothing when it builds) are stand-ins
# first on PATH that say such lines and end with the status in $work/status.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
. "$root/scripts/lib/build.sh"
cat >"$work/bin/cpack" <<STANDIN
#!/bin/sh
echo "CPack: Create package using DEB"
echo "CPack: - Install project: Orvandel []"
echo "CPackDeb: - Generating dependency list" >&2
echo "CPack Error: Problem running the install command" >&2
echo "CPack: - package: /x/orvandel_1.0.0_amd64.deb generated."
echo "a line of a tool cpack ran"
exit \$(cat "$work/status")
STANDIN
cat >"$work/bin/emcmake" <<STANDIN
#!/bin/sh
echo "configure: cmake \$*" >&2
exec "\$@"
STANDIN
cat >"$work/bin/cmake" <<STANDIN
#!/bin/sh
[ "\$1" = -S ] || exit 0
echo "-- Configuring done"
echo "CMake Warning: a warning of the configure" >&2
exit \$(cat "$work/status")
STANDIN
chmod +x "$work/bin"/*

# call|its status|what it prints (stdout, then stderr), lines joined by ;
cases=(
    "quiet_cpack|0|a line of a tool cpack ran;CPack Error: Problem running the install command;"
    "quiet_cpack -G DEB|1|a line of a tool cpack ran;CPack Error: Problem running the install command;"
    "quiet_cpack -V|0|CPack: Create package using DEB;CPack: - Install project: Orvandel [];CPack: - package: /x/orvandel_1.0.0_amd64.deb generated.;a line of a tool cpack ran;CPackDeb: - Generating dependency list;CPack Error: Problem running the install command;"
    "build web|0|CMake Warning: a warning of the configure;"
    "build web|1|CMake Warning: a warning of the configure;"
)
for case in "${cases[@]}"; do
    IFS='|' read -r call expected_status expected <<<"$case"
    read -ra words <<<"$call"
    echo "$expected_status" >"$work/status"
    status=0
    (PATH=$work/bin:$PATH && set -o pipefail && "${words[@]}") >"$work/out" 2>"$work/err" || status=$?
    said=$(cat "$work/out" "$work/err" | tr '\n' ';')
    ((status == expected_status)) && [ "$said" = "$expected" ] ||
        fail "$call: Expected: status $expected_status, $expected; Observed: status $status, $said"
    echo "$call: status $status, $said"
done
