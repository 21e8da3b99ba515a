#!/usr/bin/env bash
# The check of a download that docs/reproducible.md gives ("Checking a
# download"), run as written on a table of downloads, in a folder holding
# two files of a release and its SHA256SUMS: it ends with status 0 and
# the file's "OK" for the file as released alone, and with another status
# where the file's line is deleted, the file is missing, it was saved under
# another name, SHA256SUMS is cut short (within the file's line or before
# it), or the file was changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/scripts/lib.sh"
. "$root/scripts/lib/targets.sh"
. "$root/scripts/lib/release.sh"

check=$(sed -n '/^## Checking a download/,/^## /p' "$root/docs/reproducible.md" |
    grep '^awk .* SHA256SUMS' | sed 's/   *#.*//' || true)
[ "$(wc -l <<<"$check")" -eq 1 ] && [ -n "$check" ] ||
    fail "Expected: one check of a file against SHA256SUMS in docs/reproducible.md; Observed: \"$check\""
version=$(release_version "$root")
file=orvandel_${version}_amd64.deb
other=orvandel-$version-Linux-amd64.tar.gz

mkdir "$work/release"
(cd "$work/release" && for name in $(release_files "$version"); do
    echo "$name, as released" >"$name"
done && sha256sum -- * >SHA256SUMS)
# The user's folder: SHA256SUMS, the file and another of the release.
find "$work/release" -type f ! -name SHA256SUMS ! -name "$file" ! -name "$other" -delete
line=$(grep -n " $file\$" "$work/release/SHA256SUMS" | cut -d : -f 1)
[ "$line" -gt 1 ] || fail "Expected: $file after the first line of SHA256SUMS; Observed: line $line"
# Where its line begins, in bytes.
start=$(head -n $((line - 1)) "$work/release/SHA256SUMS" | wc -c)

# case|expected status (0, or 1 for any other)|the change, run in the
# download's folder|the name of the file the user has
cases=(
    "as released|0|:|$file"
    "its line deleted|1|sed -i '${line}d' SHA256SUMS|$file"
    "missing|1|rm $file|$file"
    "saved as (1)|1|mv $file '${file%.deb}(1).deb'|${file%.deb}(1).deb"
    "SHA256SUMS cut within its line|1|truncate -s $((start + 40)) SHA256SUMS|$file"
    "SHA256SUMS cut within its name|1|truncate -s $((start + 75)) SHA256SUMS|$file"
    "SHA256SUMS cut before its line|1|truncate -s $start SHA256SUMS|$file"
    "changed|1|echo changed >>$file|$file"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name expected change given <<<"$case"
    rm -rf "$work/download" && cp -r "$work/release" "$work/download"
    (cd "$work/download" && eval "$change")
    status=0
    # The check with the name the user has in place of the one it shows.
    (cd "$work/download" && eval "${check//"$file"/$given}") >"$work/said" 2>&1 || status=$?
    said=$(tr '\n' ' ' <"$work/said")
    if ((expected == 0)); then
        ((status == 0)) && [ "$said" = "$given: OK " ] ||
            fail "$name: Expected: status 0 and \"$given: OK\"; Observed: status $status: $said"
    else
        ((status != 0)) || fail "$name: Expected: a status other than 0; Observed: status 0: $said"
    fi
    echo "$name: status $status: $said"
done
