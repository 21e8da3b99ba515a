# The Debian architectures whose programs the tests run here: how to tell
# one's program by its ELF header, and what runs it on this machine. Sourced.

# architecture|its programs' "Machine; Flags" as readelf -h gives them (an
# extended regular expression)|the largest page size its kernels use, to
# which its programs' segments must be aligned (16 KiB on a Raspberry Pi 5,
# 64 KiB on some arm64 servers)|the emulator that runs them (none: natively)
architectures=(
    "amd64|^Advanced Micro Devices X86-64;|0x1000|"
    "arm64|^AArch64;|0x10000|qemu-aarch64"
    "armhf|^ARM;.*Version5 EABI, hard-float ABI|0x1000|qemu-arm"
)

# use_architecture ARCH: sets machine, page_size and emulator to that
# architecture's entry; fails for one not in the table.
use_architecture() {
    local entry name
    for entry in "${architectures[@]}"; do
        IFS='|' read -r name machine page_size emulator <<<"$entry"
        [ "$name" = "$1" ] && return 0
    done
    echo "no architecture $1 among: ${architectures[*]%%|*}" >&2
    return 1
}

# elf_machine PROGRAM: its "Machine; Flags" (e.g. "AArch64; 0x0"), by
# readelf's labels in the C locale (it translates them).
elf_machine() {
    LC_ALL=C readelf -h "$1" | awk -F': *' '
        $1 ~ /^ *Machine$/ { machine = $2 }
        $1 ~ /^ *Flags$/ { flags = $2 }
        END { print machine "; " flags }'
}
