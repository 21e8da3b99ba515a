# Going: build_windows moves to scripts/lib/build.sh, the rest of what this
# file held is in scripts/lib/windows.sh. Sourced after lib.sh.

# build_windows [CMAKE-ARGUMENTS...]: freeglut for Windows, then
# build-windows/orvandel.exe and its zip for Windows users.
build_windows() {
    local dir=$root/build-windows
    freeglut_windows "$dir/freeglut"
    build "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" \
        -DCMAKE_PREFIX_PATH="$dir/freeglut/install" "$@" >/dev/null
    (cd "$dir" && cpack >/dev/null)
}
