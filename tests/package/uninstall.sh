#!/usr/bin/env bash
# uninstall.sh BUILD: the README's way to uninstall removes what cmake
# --install made, and only that, after the package tests have run: for each
# case below, installs from the build folder BUILD into scratch folders that
# already hold folders, another program's page and files of their own, runs
# the README's commands (without sudo), and finds what was there before,
# byte for byte, less the files the install replaced. A file the install
# writes over (an earlier bin/orvandel) is the install's from then on, as
# with any install: its uninstall removes it, and the folder it is in stays.
# With a DESTDIR, the staged copy is made and removed, and the real prefix
# (which holds a program of the same name) is never touched.
set -euo pipefail
build=$(realpath "${1:?usage: tests/package/uninstall.sh BUILD}")
readme=$(dirname "$0")/../../README.md
uninstall=$(sed -n 's/^sudo \(xargs .*<build\/default\/install_\(manifest\|folders\)\.txt\) .*/\1/p' "$readme")
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ "$(wc -l <<<"$uninstall")" -eq 2 ] || fail "Expected: two uninstall commands in README.md; Observed: $uninstall"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/build"
ln -s "$build" "$work/build/default"

# The scratch folders' paths and contents, a line each: a folder, or a
# file and its SHA-256.
snapshot() {
    (cd "$work/case" && find . -mindepth 1 | sort | while IFS= read -r path; do
        if [ -f "$path" ]; then echo "$path $(sha256sum <"$path" | cut -c1-64)"; else echo "$path"; fi
    done)
}

# Every folder the install puts files in (installed.txt lists its files).
folders=$(sed 's|[^/]*$||' "$(dirname "$0")/installed.txt" | sort -u | sed 's|^|opt/full/|' | tr '\n' ' ')
# case|DESTDIR (under the case's folder; empty: none)|prefix (under it)|
# there before (folders end with /; a file holds its own name)|replaced|
# installs
cases=(
    "a prefix like /usr/local||usr/local|usr/local/bin/orvandel usr/local/share/man/ usr/local/share/man/man1/other.1 usr/local/share/applications/ usr/local/share/icons/hicolor/|usr/local/bin/orvandel|1"
    "a DESTDIR over a real prefix|stage|usr/local|usr/local/bin/orvandel usr/local/share/man/ usr/local/share/metainfo/||1"
    "a DESTDIR that exists|stage|opt/orvandel|stage/keep.txt||1"
    "a prefix with spaces||Mes outils/Orvändel démo|Mes outils/||1"
    "installed twice||opt/orvandel|opt/||2"
    "every folder there before||opt/full|$folders||1"
)
tested=
for row in "${cases[@]}"; do
    IFS='|' read -r name destdir prefix there replaced installs <<<"$row"
    rm -rf "$work/case" && mkdir "$work/case"
    IFS=' ' read -r -a paths <<<"$there"
    for path in "${paths[@]}"; do
        if [[ $path == */ ]]; then
            mkdir -p "$work/case/$path"
        else
            mkdir -p "$(dirname "$work/case/$path")" && echo "$path, there before" >"$work/case/$path"
            # Older than the build: cmake --install takes a file of the
            # same time as its own for up to date, and leaves it.
            touch -d @946684800 "$work/case/$path"
        fi
    done
    before=$(snapshot)
    expected=$before
    for path in $replaced; do expected=$(grep -v "^\./$path " <<<"$expected"); done
    for ((install = 0; install < installs; install++)); do
        env ${destdir:+DESTDIR="$work/case/$destdir"} cmake --install "$build" --prefix "$work/case/$prefix" \
            >"$work/install.log" 2>&1 || fail "$name: cmake --install: $(cat "$work/install.log")"
    done
    staged=${destdir:+$work/case/$destdir}$work/case/$prefix
    [ -x "$staged/bin/orvandel" ] && cmp -s "$staged/bin/orvandel" "$build/orvandel" ||
        fail "$name: Expected: $staged/bin/orvandel, the program of $build; Observed: $(ls -l "$staged/bin" 2>&1)"
    # Every path noted is one the install wrote, where it wrote it, and the
    # folders noted are those it made.
    top=$work/case${destdir:+/$destdir}
    while IFS= read -r path; do
        [[ $path == "$top"/* ]] ||
            fail "$name: Expected: install_manifest.txt naming files under $top; Observed: $path"
    done <"$build/install_manifest.txt"
    while IFS= read -r path; do
        [[ $path == "$top"/* || (-n $destdir && $path == "$top") ]] ||
            fail "$name: Expected: install_folders.txt naming folders under $top; Observed: $path"
        ! grep -qxF ".${path#"$work/case"}" <<<"$before" ||
            fail "$name: Expected: install_folders.txt naming only folders the install made; Observed: $path, there before"
    done <"$build/install_folders.txt"
    if [ -z "$tested" ]; then
        # The package tests work in a build folder of their own: the user's
        # install_manifest.txt and install_folders.txt stay as they are.
        (cd "$build" && ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" -L package)
        tested=yes
    fi
    (cd "$work" && eval "$uninstall") >"$work/uninstall.log" 2>&1 ||
        fail "$name: Expected: \"$uninstall\" to succeed; Observed: $(cat "$work/uninstall.log")"
    after=$(snapshot)
    [ "$after" = "$expected" ] ||
        fail "$name: after \"$uninstall\": Expected: $(echo $expected); Observed: $(echo $after)"
    echo "$name: installed into $staged and uninstalled; left what was there before${replaced:+ but $replaced, which it replaced}"
done
