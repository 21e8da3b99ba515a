# The commands' builds: each is a preset of CMakePresets.json, configured and
# built in its own tree, build/PRESET. Sourced; it sets warnings and these
# functions, and nothing else. build_windows needs windows.sh's
# freeglut_windows, which it sources.

. "$(dirname "${BASH_SOURCE[0]}")/windows.sh" # freeglut_windows

# The CMake arguments of every build: in CI, a compiler warning is an error.
warnings=()
if [ "${CI:-}" = true ]; then warnings=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON); fi

# build PRESET [CMAKE-ARGUMENT...]: configures build/PRESET with the preset
# and the arguments, then builds everything, or only the targets named in
# $targets. The web page's compiler is Emscripten's, whose toolchain file
# emcmake names, as Emscripten has it done: its preset is configured
# through emcmake.
build() {
    local preset=$1
    shift
    if [ "$preset" = web ]; then
        # emcmake first says on stderr the cmake line it runs: left out.
        emcmake cmake -S "$root" --preset web "$@" 2>&1 >/dev/null | sed '/^configure: cmake /d' >&2 ||
            return
    else
        cmake -S "$root" --preset "$preset" "$@" >/dev/null || return
    fi
    (cd "$root" && cmake --build --preset "$preset" --parallel "$(nproc 2>/dev/null || echo 2)" \
        ${targets:+--target $targets})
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

# quiet_cpack [CPACK-OPTION...]: cpack in the current folder, without the
# lines that tell its steps ("CPack: Install projects", "CPack: - package:
# ... generated.", and CPackDeb's "- Generating dependency list" on stderr):
# its errors and warnings are shown, and with -V, --verbose, --debug or a
# trace all it says. The status is cpack's.
quiet_cpack() {
    local argument
    for argument; do
        case $argument in -V | --verbose | --debug | --trace | --trace-expand) cpack "$@"; return ;; esac
    done
    { cpack "$@" 2>&1 1>&3 3>&- | sed '/^CPackDeb: - Generating dependency list$/d' >&2; } 3>&1 |
        sed '/^CPack: /d'
}

# build_windows [CMAKE-ARGUMENT...]: freeglut for Windows in
# build/freeglut-windows/ (which the windows preset names), then
# build/windows/orvandel.exe, and its zip and setup program for Windows users.
build_windows() {
    freeglut_windows "$root/build/freeglut-windows"
    build windows "$@" >/dev/null
    (cd "$root/build/windows" && quiet_cpack >/dev/null)
}

# only_one WHAT FILE...: prints the one FILE, a glob's matches, that is
# there; stops, naming WHAT, where there is none or more than one.
only_one() {
    local what=$1
    shift
    [ $# -eq 1 ] && [ -f "$1" ] || { echo "expected one $what: $*" >&2; exit 1; }
    echo "$1"
}

# unpack_zip ZIP FOLDER FILE...: ZIP unpacked into FOLDER, made anew; stops
# unless it holds FILE... and nothing else, under its one top folder where it
# has one. Sets unpacked to the folder that holds them.
unpack_zip() {
    local zip=$1 folder=$2 held wanted top
    shift 2
    rm -rf "$folder"
    mkdir "$folder"
    (cd "$folder" && cmake -E tar xf "$zip")
    unpacked=$folder
    top=("$folder"/*)
    [ ${#top[@]} -ne 1 ] || [ ! -d "${top[0]}" ] || unpacked=${top[0]}
    held=$(cd "$unpacked" && find . ! -type d | sort | tr '\n' ' ')
    wanted=$(printf './%s\n' "$@" | sort | tr '\n' ' ')
    [ "$held" = "$wanted" ] || { echo "$zip holds $held, not $*" >&2; exit 1; }
}
