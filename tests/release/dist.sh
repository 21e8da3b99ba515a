#!/usr/bin/env bash
# dist.sh DIST [--signed]: DIST holds exactly the files of a release, those
# docs/reproducible.md lists (of each architecture of the table of targets,
# scripts/lib/targets.sh, its .deb and .tar.gz; the Windows zip and setup
# program; the web zip), SHA256SUMS and, with --signed, SHA256SUMS.asc, and
# nothing else; SHA256SUMS names each of those files but itself and its
# signature once, and nothing else, and each sum checks.
set -euo pipefail
dist=${1:?usage: tests/release/dist.sh DIST [--signed]}
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/targets.sh"
. "$root/scripts/lib/release.sh"
fail() {
    echo "FAIL: $dist: $*" >&2
    exit 1
}
[ $# -eq 1 ] || [ "$2" = --signed ] || fail "usage: tests/release/dist.sh DIST [--signed]"
files=$(release_files "$(release_version "$root")")
all=$(printf '%s\nSHA256SUMS\n%s' "$files" "${2:+SHA256SUMS.asc}" | grep . | LC_ALL=C sort)

held=$(cd "$dist" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort)
[ "$held" = "$all" ] || fail "Expected: dist/ holding $(echo $all); Observed: $(echo $held)"

# Each line as sha256sum writes it: 64 hexadecimal digits, two spaces, a name.
bad=$(grep -Evn '^[0-9a-f]{64}  [^ ]+$' "$dist/SHA256SUMS" | head -n 1 || true)
[ -z "$bad" ] || fail "Expected: SHA256SUMS lines of a sum and a name; Observed: line $bad"
named=$(cut -c67- "$dist/SHA256SUMS" | LC_ALL=C sort)
[ "$named" = "$files" ] || fail "Expected: SHA256SUMS naming $(echo $files)
  Observed: it names $(echo $named); missing: $(LC_ALL=C comm -23 <(echo "$files") <(echo "$named") | tr '\n' ' ')"
checked=$(cd "$dist" && sha256sum --strict --quiet -c SHA256SUMS 2>&1) ||
    fail "Expected: every sum of SHA256SUMS to check; Observed: $checked"

# docs/reproducible.md's table of the files, each row's first column
# (`a_{x,y}.deb` is a_x.deb and a_y.deb).
listed=$(sed -n '/^## Making a release/,/^## /p' "$root/docs/reproducible.md" | grep '^| `' |
    cut -d '|' -f 2 | grep -o '`[^`]*`' | tr -d '`' | while IFS= read -r name; do
        if [[ $name =~ ^(.*)\{([^}]*)\}(.*)$ ]]; then
            IFS=, read -r -a parts <<<"${BASH_REMATCH[2]}"
            for part in "${parts[@]}"; do echo "${BASH_REMATCH[1]}$part${BASH_REMATCH[3]}"; done
        else
            echo "$name"
        fi
    done | LC_ALL=C sort)
documented=$(printf '%s\nSHA256SUMS\nSHA256SUMS.asc\n' "$files" | LC_ALL=C sort)
[ "$listed" = "$documented" ] ||
    fail "Expected: docs/reproducible.md listing $(echo $documented); Observed: $(echo $listed)"
echo "$dist: the $(wc -l <<<"$files") files of a release and SHA256SUMS${2:+ and its signature}, each sum checking"
