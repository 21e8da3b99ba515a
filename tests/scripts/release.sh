#!/usr/bin/env bash
# A rerun of scripts/release that fails at its first step, or that Ctrl+C
# stops there, leaves the previous dist/ as it was, with status 1 or 130,
# and no scratch folder. It runs in a clone of this tree's commit with this
# tree's scripts/, against stand-ins first on PATH: dpkg-query has every
# package installed and dpkg every architecture added (so nothing is
# installed), the cross compilers are there, and cmake, the first build
# step, fails or waits to be stopped.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
printf '#!/bin/sh\necho "all installed"\n' >"$work/bin/dpkg-query"
cat >"$work/bin/dpkg" <<'STANDIN'
#!/bin/sh
case $1 in
--print-architecture) echo amd64 ;;
--print-foreign-architectures) printf 'arm64\narmhf\ni386\n' ;;
*) exec /usr/bin/dpkg "$@" ;;
esac
STANDIN
for tool in i686-w64-mingw32-g++ makensis emcmake apt-get sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/calls" >"$work/bin/$tool"
done
cat >"$work/bin/cmake" <<STANDIN
#!/bin/sh
echo "cmake \$*" >>"$work/calls"
[ "\$CMAKE_STANDIN" = waits ] || exit 1
while :; do sleep 0.1; done
STANDIN
chmod +x "$work/bin/"*

clone=$work/clone
git clone -q "$source" "$clone"
cp -r "$source/scripts/." "$clone/scripts/"
git -C "$clone" add -A scripts
git -C "$clone" -c user.name=test -c user.email=test@localhost commit -qm "this tree's scripts" >/dev/null || true
mkdir "$clone/dist"
echo "the previous release" >"$clone/dist/SHA256SUMS"

# how cmake ends|expected status|expected in the output
cases=("fails|1|release: amd64 failed" "waits for Ctrl+C|130|== amd64")
for case in "${cases[@]}"; do
    IFS='|' read -r how expected message <<<"$case"
    rm -f "$work/calls"
    # Ctrl+C signals the command's process group (job control).
    set -m
    (cd "$clone" && CMAKE_STANDIN=${how%% *} PATH=$work/bin:$PATH exec scripts/release) \
        >"$work/out" 2>&1 </dev/null &
    command=$!
    set +m
    if [ "$how" != fails ]; then
        for ((tries = 0; tries < 300; tries++)); do
            grep -q '^cmake ' "$work/calls" 2>/dev/null && break
            sleep 0.1
        done
        kill -INT -- "-$command"
    fi
    status=0
    wait "$command" || status=$?
    ((status == expected)) && grep -qF -- "$message" "$work/out" ||
        fail "cmake $how: Expected: status $expected and \"$message\"; Observed: $status: $(cat "$work/out")"
    [ "$(cat "$clone/dist/SHA256SUMS" 2>&1)" = "the previous release" ] ||
        fail "cmake $how: Expected: the previous dist/; Observed: $(ls -l "$clone/dist" 2>&1)"
    scratch=$(awk '$1 == "cmake" {for (i = 2; i < NF; i++) if ($i == "-S") print $(i + 1); exit}' "$work/calls")
    [ -n "$scratch" ] || fail "cmake $how: no build was started: $(cat "$work/calls" "$work/out")"
    left=$(ls -d "$clone"/build/release.* "$(dirname "$scratch")" 2>/dev/null || true)
    [ -z "$left" ] || fail "cmake $how: Expected: no scratch folder; Observed: $left"
    echo "scripts/release, its first build step $how: status $status, the previous dist/ kept"
done
