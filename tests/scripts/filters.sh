#!/usr/bin/env bash
# A filter that matches no test is an error, never "No tests were found" and
# status 0: in every test preset of CMakePresets.json, through which
# scripts/test, scripts/windows, scripts/arm and scripts/web hand their
# arguments to ctest. Each preset runs on a scratch project of one test that
# carries every preset's label, configured with the project's presets: with
# no filter, that test runs and passes; with each filter of the table, ctest
# ends non-zero and says that it found no test.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"

# What a user mistypes: a label, a name, a regular expression that does not
# compile.
filters=("-L nosuchlabel" "-R nomatch" "-R [" "-E . -R window")

cp "$root/CMakePresets.json" "$work/"
mapfile -t presets < <(python3 -c '
import json, sys
for preset in json.load(open(sys.argv[1]))["testPresets"]:
    if not preset.get("hidden"):
        print(preset["name"], preset.get("configurePreset", ""))' "$work/CMakePresets.json")
((${#presets[@]} > 0)) || fail "Expected test presets in CMakePresets.json; Observed: none"
labels=$(python3 -c '
import json, sys
found = set()
for preset in json.load(open(sys.argv[1]))["testPresets"]:
    found.add(preset.get("filter", {}).get("include", {}).get("label", "unit"))
print(";".join(sorted(found)))' "$work/CMakePresets.json")
cat >"$work/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(filters NONE)
enable_testing()
add_test(NAME window COMMAND \${CMAKE_COMMAND} -E true)
set_tests_properties(window PROPERTIES LABELS "$labels")
EOF

failures=0
for entry in "${presets[@]}"; do
    read -r preset configure <<<"$entry"
    (cd "$work" && cmake --preset "$configure" -Wno-dev --no-warn-unused-cli >"$work/configure.out" 2>&1) ||
        fail "configure preset $configure: $(cat "$work/configure.out")"
    status=0
    (cd "$work" && ctest --preset "$preset") >"$work/out" 2>&1 || status=$?
    ((status == 0)) && grep -q '100% tests passed, 0 tests failed out of 1' "$work/out" ||
        fail "ctest --preset $preset with no filter: Expected: its one test run and passed, status 0; Observed: status $status: $(cat "$work/out")"
    for filter in "${filters[@]}"; do
        read -ra words <<<"$filter"
        status=0
        (cd "$work" && ctest --preset "$preset" "${words[@]}") >"$work/out" 2>&1 || status=$?
        if ((status == 0)) || ! grep -q 'No tests were found' "$work/out"; then
            echo "FAIL: ctest --preset $preset $filter: Expected: status not 0, \"No tests were found\" said; Observed: status $status: $(tr '\n' ' ' <"$work/out")" >&2
            failures=$((failures + 1))
        fi
    done
    rm -rf "$work/build"
done
((failures == 0)) || exit 1
echo "${#presets[@]} test presets: each of ${#filters[@]} filters that match nothing ends non-zero, saying so"
