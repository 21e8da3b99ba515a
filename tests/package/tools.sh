#!/usr/bin/env bash
# Without one of the tools that the Debian package needs, cpack ends with an
# error that names it and a status other than 0, and makes no package. The
# tool is hidden under an empty file that is not executable, in a mount
# namespace of the test's own.
. "$(dirname "$0")/lib.sh"
: "${BUILD:?the build folder}" "${CPACK:?cpack}"

namespace=(unshare --mount --propagation private)
[ "$(id -u)" -eq 0 ] || namespace+=(--map-root-user)
if ! "${namespace[@]}" true 2>/dev/null; then
    echo "no mount namespace to be had here: skipped"
    exit 77
fi
touch "$work/empty"

# tool|what cpack says without it
cases=(
    "dpkg|dpkg is needed to make the Debian package"
    "dpkg-shlibdeps|dpkg-shlibdeps is needed to make the Debian package"
    "file|file utility is not available"
)
for case in "${cases[@]}"; do
    tool=${case%%|*}
    message=${case#*|}
    path=$(realpath "$(command -v "$tool")") || fail "no $tool here to hide"
    status=0
    "${namespace[@]}" bash -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' hide \
        "$work/empty" "$path" \
        "$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$work/$tool" \
        >"$work/$tool.log" 2>&1 || status=$?
    ((status != 0)) || fail "cpack without $tool exited with 0"
    grep -q "$message" "$work/$tool.log" ||
        fail "cpack without $tool: no \"$message\" in: $(cat "$work/$tool.log")"
    made=$(find "$work/$tool" -name '*.deb' 2>/dev/null || true)
    [ -z "$made" ] || fail "cpack without $tool made $made"
    echo "without $tool: status $status, \"$message\""
done
