#!/usr/bin/env bash
# beyond_baseline (lib.sh) on small objects compiled for each architecture
# of the packages with its cross compiler (the table of targets names it):
# built as Debian builds, nothing beyond the baseline; built for a later
# CPU, the instruction or attribute that goes beyond it; and for an
# architecture it has no rule for, a failure that says so, whatever the
# program.
set -euo pipefail
here=$(dirname "$0")
. "$here/lib.sh"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A loop over floats (vectorized by a later CPU's SIMD), a population count
# and an atomic addition.
cat >"$work/fixture.cpp" <<'SOURCE'
#include <atomic>
float sums[1024], terms[1024];
std::atomic<int> count;
void add() {
    for (int i = 0; i < 1024; i++)
        sums[i] += terms[i];
}
int bits(unsigned x) { return __builtin_popcount(x); }
int next() { return count.fetch_add(1); }
SOURCE

# architecture|the compiler's flags|what it says: nothing, or an extended
# regular expression one of its lines matches|its status
cases=(
    "amd64|-O2||0"
    "amd64|-O3 -mavx2|^an instruction beyond x86-64 with SSE2 at .*v[a-z]+ .*%ymm|0"
    "amd64|-O2 -mpopcnt|^an instruction beyond x86-64 with SSE2 at .*popcnt|0"
    "arm64|-O2||0"
    "arm64|-O2 -march=armv8.1-a|^an instruction of a later ARMv8 or SVE at .*ldadd|0"
    "armhf|-O2||0"
    "armhf|-O2 -mfpu=neon|^Tag_Advanced_SIMD_arch: NEON|0"
    "i386|-O2|^no baseline rule for i386|1"
    "riscv64|-O2|^no baseline rule for riscv64|1"
)
for case in "${cases[@]}"; do
    IFS='|' read -r arch flags expected expected_status <<<"$case"
    # An architecture with no rule gets the build machine's object.
    compiler_arch=$arch
    [[ $arch =~ ^(amd64|arm64|armhf)$ ]] || compiler_arch=amd64
    target "$compiler_arch"
    compiler=$target_triplet-g++
    command -v "$compiler" >/dev/null || fail "no $compiler: install Debian's g++-$target_triplet"
    object=$work/$compiler_arch.${flags// /}.o
    # shellcheck disable=SC2086 # the flags' words
    "$compiler" $flags -c "$work/fixture.cpp" -o "$object"
    status=0
    said=$(beyond_baseline "$arch" "$object") || status=$?
    shown="$arch, $compiler $flags"
    if [ -z "$expected" ]; then
        [ -z "$said" ] && ((status == 0)) ||
            fail "$shown: Expected: nothing beyond the baseline, status 0; Observed: status $status: $said"
        echo "$shown: nothing beyond the baseline"
        continue
    fi
    ((status == expected_status)) && grep -Eq -- "$expected" <<<"$said" ||
        fail "$shown: Expected: /$expected/, status $expected_status; Observed: status $status: ${said:-nothing}"
    echo "$shown: status $status: $(grep -E -m 1 -- "$expected" <<<"$said")"
done
