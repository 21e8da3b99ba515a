#!/usr/bin/env bash
# The installed desktop entry and AppStream metainfo pass their validators
# without a word; the metainfo's newest release is this version; and the
# icon that the entry names is found in the hicolor theme by its name
# (tests/package/lookup_icon.py).
. "$(dirname "$0")/lib.sh"
: "${BUILD:?the build folder}" "${CMAKE:?cmake}" "${VERSION:?version of the project}"

prefix=$work/prefix
"$CMAKE" --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
entry=$prefix/share/applications/orvandel.desktop
metainfo=$(find "$prefix/share/metainfo" -name '*.metainfo.xml')
[ -f "$entry" ] || fail "no share/applications/orvandel.desktop installed"
[ -n "$metainfo" ] || fail "no share/metainfo/*.metainfo.xml installed"

# validator|file: each validator must find the file valid and say nothing
# beyond its verdict (desktop-file-validate prints its hints and warnings but
# exits with 0 for them). validate-tree checks the metainfo against the
# desktop entry it launches. AppStream's validators may report two things,
# and only these: that there is no homepage (the project has none), and,
# before AppStream 1.0, that they do not know <developer>, which 1.0 has in
# place of <developer_name> (validate-tree names the file first). They run in
# the C locale, whose messages these are; the mark before the verdict (✔ or
# ✘, or ? where the charset has neither) is not looked at.
allowed='^ *[IW]: [^ ]*: (url-homepage-missing|unknown-tag developer)$|^[^ ]*\.metainfo\.xml$'
verdict='^[^ ]+ Validation (was successful|failed: warnings: [0-9]+)'
cases=(
    "desktop-file-validate|$entry"
    "appstreamcli validate --pedantic --no-net|$metainfo"
    "appstreamcli validate-tree --pedantic --no-net|$prefix"
)
for case in "${cases[@]}"; do
    IFS='|' read -r validator file <<<"$case"
    read -r -a command <<<"$validator"
    command -v "${command[0]}" >/dev/null || fail "no ${command[0]}: scripts/test installs it"
    status=0
    LC_ALL=C "${command[@]}" "$file" >"$work/said" 2>&1 || status=$?
    said=$(cat "$work/said")
    if [ "${command[0]}" = desktop-file-validate ]; then
        ((status == 0)) && [ -z "$said" ] ||
            fail "$validator ${file#"$prefix/"}: status $status: $said"
    else
        grep -Eq "$verdict" <<<"$said" && ! grep -Ev "$allowed|$verdict|^$" <<<"$said" >/dev/null ||
            fail "$validator ${file#"$prefix/"}: status $status: $said"
    fi
    echo "$validator ${file#"$prefix/"}: valid"
done

release=$(grep -o -m 1 '<release version="[^"]*"' "$metainfo")
[ "$release" = "<release version=\"$VERSION\"" ] ||
    fail "newest release in $(basename "$metainfo"): $release, not $VERSION"

icon=$(sed -n 's/^Icon=//p' "$entry")
mkdir "$work/home"
XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$prefix/share:/usr/share \
    /usr/bin/python3 "$(dirname "$0")/lookup_icon.py" "$prefix" "$icon" || fail "icon \"$icon\""
