#!/usr/bin/env bash
# The installed desktop entry and AppStream metainfo pass their validators
# without a word; the metainfo's newest release is this version; and the
# icon that the entry names is found in the hicolor theme by its name
# (tests/package/lookup_icon.py).
. "$(dirname "$0")/../display/lib.sh"
: "${BUILD:?the build folder}" "${CMAKE:?cmake}" "${VERSION:?version of the project}"

prefix=$work/prefix
"$CMAKE" --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
entry=$prefix/share/applications/orvandel.desktop
metainfo=$(find "$prefix/share/metainfo" -name '*.metainfo.xml')
[ -f "$entry" ] || fail "no share/applications/orvandel.desktop installed"
[ -n "$metainfo" ] || fail "no share/metainfo/*.metainfo.xml installed"

# validator|file: the validator's whole output on success, beyond which it
# must say nothing (desktop-file-validate prints its hints and warnings but
# exits with 0 for them). validate-tree checks the metainfo against the
# desktop entry it launches.
success="✔ Validation was successful."
cases=(
    "desktop-file-validate|$entry|"
    "appstreamcli validate --pedantic --no-net|$metainfo|$success"
    "appstreamcli validate-tree --pedantic --no-net|$prefix|$success"
)
for case in "${cases[@]}"; do
    IFS='|' read -r validator file expected <<<"$case"
    read -r -a command <<<"$validator"
    command -v "${command[0]}" >/dev/null || fail "no ${command[0]}: scripts/test installs it"
    status=0
    "${command[@]}" "$file" >"$work/said" 2>&1 || status=$?
    said=$(cat "$work/said")
    ((status == 0)) && [ "$said" = "$expected" ] ||
        fail "$validator ${file#"$prefix/"}: status $status: $said"
    echo "$validator ${file#"$prefix/"}: valid"
done

release=$(grep -o -m 1 '<release version="[^"]*"' "$metainfo")
[ "$release" = "<release version=\"$VERSION\"" ] ||
    fail "newest release in $(basename "$metainfo"): $release, not $VERSION"

icon=$(sed -n 's/^Icon=//p' "$entry")
mkdir "$work/home"
XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$prefix/share:/usr/share \
    /usr/bin/python3 "$(dirname "$0")/lookup_icon.py" "$prefix" "$icon" || fail "icon \"$icon\""
