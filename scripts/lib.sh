# Going: build, hardening and warnings move to scripts/lib/build.sh; the rest
# of what this file held is in scripts/lib/, by subject. Until scripts/bench
# and scripts/bench-report source scripts/lib/ themselves, a caller that has
# not sourced scripts/lib/command.sh gets everything, as before: root, C's
# collation and numbers, the Ctrl+C rule and all of scripts/lib/, its usage
# in $usage.
if ! declare -F command_setup >/dev/null; then
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    for library in command usage apt packages process numbers xserver drivers trace pictures windows; do
        . "$root/scripts/lib/$library.sh"
    done
    header_comment() { echo "$usage"; }
    command_setup
fi

# The CMake arguments of every build: in CI, a compiler warning is an error.
warnings=()
if [ "${CI:-}" = true ]; then warnings=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON); fi

# build DIR [CMAKE-ARGUMENTS...]: configures and builds everything, or only
# the targets named in $targets.
build() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc 2>/dev/null || echo 2)" ${targets:+--target $targets}
}

# hardening [ARCH]: sets flags to the CMake arguments that compile with the
# hardening dpkg-buildflags gives Debian's own packages for ARCH (the build
# machine's architecture by default), where dpkg-buildflags is there.
hardening() {
    flags=()
    command -v dpkg-buildflags >/dev/null || return 0
    local arch=${1:-$(dpkg --print-architecture)}
    buildflags() {
        (cd "$root" && DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all \
            dpkg-buildflags --get "$1")
    }
    flags=(-DCMAKE_CXX_FLAGS="$(buildflags CPPFLAGS) $(buildflags CXXFLAGS)"
           -DCMAKE_EXE_LINKER_FLAGS="$(buildflags LDFLAGS)")
}
