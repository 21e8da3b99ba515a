#!/usr/bin/env bash
# scripts/test with no selection of tests makes and runs every suite: the
# sanitizer build's, the clang++ build's, the packages, then the default
# build's tests; with one (-L unit, -R ...), the default build's tests it
# selects alone, after scripts/package only where they include the Debian
# package's test. The commands run from a copy of scripts/ whose builds are
# in the scratch folder; cmake, ctest and cpack are stand-ins first on PATH
# that record each call (cmake makes the preset's build folder); ctest -N
# lists the tests in $work/listed. It runs where scripts/test has installed
# what it needs (need calls no apt-get).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
mkdir "$work/repo"
cp -r "$(dirname "$0")/../../scripts" "$work/repo/"
scripts=$work/repo/scripts
printf '#!/bin/sh\necho "cpack $*" >>"%s"\n' "$work/calls" >"$work/bin/cpack"
cat >"$work/bin/cmake" <<STANDIN
#!/bin/sh
echo "cmake \$*" >>"$work/calls"
[ "\$3" != --preset ] || mkdir -p "$work/repo/build/\$4"
STANDIN
cat >"$work/bin/ctest" <<STANDIN
#!/bin/sh
echo "ctest \$*" >>"$work/calls"
case " \$* " in *" -N "*) cat "$work/listed" ;; esac
STANDIN
chmod +x "$work/bin"/*

# arguments|the selection ctest -N is asked to list (none: no listing)|the
# lines of the list below it answers with|the builds configured, in order
cases=(
    "|||sanitize clang package default"
    "-j 2 --output-on-failure|||sanitize clang package default"
    "-L unit -j 2|-L unit|1|default"
    "-R ^scripts\.|-R ^scripts\.|3|default"
    "--output-on-failure -E ^package\.deb\$|-E ^package\.deb\$|1 3|default"
    "-R ^package\.deb\$|-R ^package\.deb\$|2|default package"
    "-L package -U -L unit|-L package -U -L unit|1 2|default package"
)
for case in "${cases[@]}"; do
    IFS='|' read -r arguments selection lines expected <<<"$case"
    read -ra words <<<"$arguments"
    printf '  Test   #1: unit.Scene.Frame\n  Test  #20: package.deb\n  Test  #21: scripts.usage\n' |
        awk -v lines=" $lines " 'index(lines, " " NR " ")' >"$work/listed"
    rm -f "$work/calls"
    status=0
    PATH=$work/bin:$PATH timeout 120 "$scripts/test" "${words[@]}" >"$work/out" 2>&1 </dev/null || status=$?
    ((status == 0)) || fail "scripts/test $arguments: Expected: status 0; Observed: $status: $(cat "$work/out")"
    configured=$(sed -n 's/^cmake .*--preset \([^ ]*\).*/\1/p' "$work/calls" | uniq | xargs)
    [ "$configured" = "$expected" ] ||
        fail "scripts/test $arguments: Expected: the builds $expected; Observed: ${configured:-none}; calls: $(tr '\n' ';' <"$work/calls")"
    listing=$(sed -n 's/^ctest --preset default -N *//p' "$work/calls")
    [ "$(grep -c '^ctest .*-N' "$work/calls")" -eq "$([ -n "$selection" ] && echo 1 || echo 0)" ] &&
        [ "$listing" = "$selection" ] ||
        fail "scripts/test $arguments: Expected: ${selection:+ctest -N }${selection:-no listing}; Observed: $(tr '\n' ';' <"$work/calls")"
    last=$(grep '^ctest ' "$work/calls" | tail -n 1)
    [ "$last" = "ctest --preset default --parallel $(nproc 2>/dev/null || echo 2)${arguments:+ $arguments}" ] ||
        fail "scripts/test $arguments: Expected: the default build's tests last, with the arguments; Observed: $last"
    echo "scripts/test $arguments: the builds $configured; then $last"
done
