#!/usr/bin/env bash
# Two releases of this clone's last commit (scripts/release), each from a
# clone of its own at another path (paths with spaces, quotes, =, % and
# non-ASCII letters), one with umask 022, time zone UTC and
# the C.UTF-8 locale, the other with umask 002, Asia/Tokyo, fr_FR.UTF-8 and
# a clock three days ahead (faketime) and a freeglut for Windows fetched
# and built in its clone, make the same SHA256SUMS; where they
# differ, diffoscope shows how the first file that differs does; both are
# unsigned (a signature holds the time it was made). Then: each dist/ holds
# exactly a release's files, named in its SHA256SUMS (dist.sh), the
# release's programs are hardened (hardening.sh), a
# tree with uncommitted changes is refused, a build that fails leaves the
# previous dist/ as it was, and a bad argument is a usage error.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/lib/command.sh"
. "$root/scripts/lib/apt.sh"
command_setup
need git faketime diffoscope-minimal locales unzip
require faketime faketime
require diffoscope diffoscope-minimal

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A French locale of our own (Debian's locales has its source).
mkdir "$work/locales"
localedef -i fr_FR -f UTF-8 "$work/locales/fr_FR.UTF-8" || fail "localedef made no fr_FR.UTF-8"
LOCPATH=$work/locales LC_ALL=fr_FR.UTF-8 locale -k decimal_point | grep -qx 'decimal_point=","' ||
    fail "expected fr_FR.UTF-8 to write numbers with a comma; observed $(LOCPATH=$work/locales LC_ALL=fr_FR.UTF-8 locale -k decimal_point 2>&1)"
# Paths of different lengths, with characters that a build in the clone
# itself would not survive: dpkg-buildflags maps no path with a space, =, %,
# a quote or a non-ASCII letter away, which would leave it in the Linux
# programs' build ids, and CMake's first compiler check fails in a path with
# a " (docs/reproducible.md, "What is reproducible").
first="$work/one=1 %d"
second="$work/other path/ça'\"va/orvandel"
# For any user, of a tree another owns too: git refuses to read a
# repository of another owner unless the global configuration says so.
printf '[safe]\n\tdirectory = *\n' >"$work/gitconfig"
GIT_CONFIG_GLOBAL=$work/gitconfig git clone -q "$root" "$first"
GIT_CONFIG_GLOBAL=$work/gitconfig git clone -q "$root" "$second"
# freeglut for Windows is the toolchain's: the first release takes this
# tree's, the second fetches and builds its own, under faketime.
freeglut=$root/build/freeglut-windows
unset SOURCE_DATE_EPOCH ORVANDEL_FREEGLUT_WINDOWS
export ORVANDEL_SIGNING_KEY=

start=$SECONDS
(cd "$first" && umask 022 && TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 ORVANDEL_FREEGLUT_WINDOWS=$freeglut \
    scripts/release) >"$work/first.log" 2>&1 ||
    { cat "$work/first.log" >&2; fail "the first release failed"; }
echo "first release: $((SECONDS - start)) s"
start=$SECONDS
(cd "$second" && umask 002 && TZ=Asia/Tokyo LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 LOCPATH=$work/locales \
    faketime '+3 days' scripts/release) >"$work/second.log" 2>&1 ||
    { cat "$work/second.log" >&2; fail "the second release failed"; }
echo "second release: $((SECONDS - start)) s"
[ -f "$second/build/freeglut-windows/install/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake" ] ||
    fail "expected the second release to have built its own freeglut for Windows"

if ! cmp -s "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS"; then
    diff "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" >&2 || true
    file=$(paste -d ' ' "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" |
        awk '$1 != $3 {print $2; exit}')
    if [ -n "$file" ] && [ -f "$second/dist/$file" ]; then
        echo "diffoscope on $file:" >&2
        diffoscope --text - "$first/dist/$file" "$second/dist/$file" 2>&1 | head -n 300 >&2 || true
    fi
    fail "expected the same SHA256SUMS from both releases; observed the differences above"
fi
echo "both releases made:"
cat "$first/dist/SHA256SUMS"
bash "$here/dist.sh" "$first/dist"
bash "$here/dist.sh" "$second/dist"
bash "$here/hardening.sh" "$first/dist"

# Refusals, in the first clone.
cd "$first"
echo changed >>README.md
status=0
scripts/release >"$work/dirty.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q 'uncommitted changes' "$work/dirty.log" ||
    fail "a changed tree: expected status 1 and \"uncommitted changes\"; observed $status: $(cat "$work/dirty.log")"
git checkout -q README.md

cp dist/SHA256SUMS "$work/released"
echo '#error broken for the test' >>src/Orvandel.cpp
git -c user.name=test -c user.email=test@localhost commit -qam "A program that does not compile"
status=0
scripts/release >"$work/broken.log" 2>&1 || status=$?
[ "$status" -ne 0 ] && grep -q 'broken for the test' "$work/broken.log" &&
    grep -q 'release: amd64 failed' "$work/broken.log" ||
    fail "a failing build: expected a failure naming the step and the compiler's error; observed $status: $(cat "$work/broken.log")"
cmp -s dist/SHA256SUMS "$work/released" && (cd dist && sha256sum --quiet -c SHA256SUMS) ||
    fail "a failing build: expected the previous dist/ as it was; observed $(ls -l dist 2>&1)"
left=$(ls -d build/release.* 2>/dev/null || true)
[ -z "$left" ] || fail "a failing build: expected no scratch folder; observed $left"

for arguments in "--bogus" "extra --bogus" "dist"; do
    status=0
    scripts/release $arguments >/dev/null 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "scripts/release $arguments: expected status 2 (usage); observed $status"
done
scripts/release --help | grep -q '^usage: scripts/release' || fail "--help: expected the usage"
echo "1 passed, 0 failed"
