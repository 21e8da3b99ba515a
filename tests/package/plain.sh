#!/usr/bin/env bash
# plain.sh CMAKE SOURCE FOLDER CMAKE-ARGUMENT...: a plain configure and build
# of SOURCE in FOLDER (made anew, removed at the end), with no preset and no
# option but the ARGUMENTs (the generator and compiler of the build that
# runs the test) and GoogleTest hidden from find_package, builds the program
# and its manual page, and looks for none of the tests' or the benchmark's
# dependencies: GoogleTest, OSMesa, valgrind's header.
set -euo pipefail
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cmake=$1 source=$2 folder=$3
shift 3
rm -rf "$folder"
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT
log=$folder/test.log
"$cmake" -S "$source" -B "$folder" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "$@" >"$log" 2>&1 ||
    fail "Expected: a plain configure; Observed: $(tail -n 20 "$log")"
# What the configure looked for, as its cache keeps it.
looked=$(grep -E '^(GTest_DIR|GTEST_[A-Z_]*|OSMESA_[A-Z_]*|CALLGRIND_INCLUDE_DIR|BUILD_TESTING|ORVANDEL_BENCHMARKS)(:[A-Z]+)?=' \
    "$folder/CMakeCache.txt" | sort) || true
expected=$'BUILD_TESTING:BOOL=OFF\nORVANDEL_BENCHMARKS:BOOL=OFF'
[ "$looked" = "$expected" ] ||
    fail "Expected: the tests and the benchmark off, none of their dependencies looked for: ${expected//$'\n'/ }; Observed: ${looked//$'\n'/ }"
"$cmake" --build "$folder" --parallel "$(nproc 2>/dev/null || echo 2)" >"$log" 2>&1 ||
    fail "Expected: the plain tree built; Observed: $(tail -n 20 "$log")"
for built in orvandel orvandel.6.gz; do
    [ -s "$folder/$built" ] || fail "Expected: $built built; Observed: $(ls "$folder")"
done
[ -x "$folder/orvandel" ] || fail "Expected: orvandel a program; Observed: $(ls -l "$folder/orvandel")"
echo "a plain configure and build, GoogleTest hidden: orvandel and orvandel.6.gz built, nothing else looked for"
