# The Debian architectures the program is built for, one row each, and the
# functions that read them. Sourced; it sets the table and nothing else.
#
# Each row, split at |:
#   architecture   Debian's name
#   triplet        the GNU triplet: its cross compiler is g++-TRIPLET
#   preset         its configure preset in CMakePresets.json, which names its
#                  toolchain file in cmake/ (none: the build machine's own)
#   emulator       what runs its programs on an amd64 build machine, with the
#                  oldest CPU of the boards its packages are for (a Raspberry
#                  Pi 3's Cortex-A53, a Raspberry Pi 2's Cortex-A7), not
#                  QEMU's newest; QEMU's user-mode emulation (qemu-user),
#                  called by name, as binfmt_misc may not be there to start
#                  them by itself (none: natively)
#   machine        its programs' "Machine; Flags" as readelf -h gives them (an
#                  extended regular expression)
#   page size      the largest page size its kernels use, to which its
#                  programs' segments must be aligned (16 KiB on a Raspberry
#                  Pi 5, 64 KiB on some arm64 servers)
#   roles          what it is built for: release (a package in every release,
#                  made by scripts/release), emulated (packages made and
#                  tested under the emulator by scripts/arm), bench (the
#                  32-bit build that scripts/bench sets against Wine's)
targets_table=(
    "amd64|x86_64-linux-gnu|package||^Advanced Micro Devices X86-64;|0x1000|release"
    "arm64|aarch64-linux-gnu|arm64|qemu-aarch64 -cpu cortex-a53|^AArch64;|0x10000|release emulated"
    "armhf|arm-linux-gnueabihf|armhf|qemu-arm -cpu cortex-a7|^ARM;.*Version5 EABI, hard-float ABI|0x1000|release emulated"
    "i386|i686-linux-gnu|i386||^Intel 80386;|0x1000|bench"
)

# The Debian packages of the libraries the program is built with, for the
# build machine; target_libraries gives them for another architecture.
# libxi-dev and libxxf86vm-dev: freeglut's CMake package names their
# libraries; libxcb1-dev: the program reads display names with xcb's parser.
program_libraries=(freeglut3-dev libglu1-mesa-dev libgl-dev libx11-dev libxcb1-dev libxi-dev
    libxxf86vm-dev)

# target ARCH: sets target_triplet, target_preset, target_emulator,
# target_machine, target_page_size and target_roles to the row of ARCH;
# fails, naming those there are, for one not in the table.
target() {
    local row name
    for row in "${targets_table[@]}"; do
        IFS='|' read -r name target_triplet target_preset target_emulator target_machine \
            target_page_size target_roles <<<"$row"
        [ "$name" = "$1" ] && return 0
    done
    echo "no target architecture $1 among: ${targets_table[*]%%|*}" >&2
    return 1
}

# targets_for ROLE: the architectures that have ROLE, one a line, in the
# table's order.
targets_for() {
    local row name roles
    for row in "${targets_table[@]}"; do
        name=${row%%|*}
        roles=${row##*|}
        [[ " $roles " != *" $1 "* ]] || echo "$name"
    done
}

# target_libraries ARCH: program_libraries as Debian packages of ARCH
# (PACKAGE:ARCH), one a line.
target_libraries() { printf '%s\n' "${program_libraries[@]/%/:$1}"; }
