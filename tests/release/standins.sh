# Sourced by the tests that run scripts/release against stand-ins, after
# tests/scripts/lib.sh (fail, $work). It sets source (this tree), version
# and clone: a clone of this tree's commit with this tree's scripts/
# committed, whose dist/ holds a previous release's SHA256SUMS. In
# $work/bin, which the tests put first on PATH, are stand-ins: dpkg-query
# has every package installed and dpkg every architecture added (so nothing
# is installed), the cross compilers, makensis and emcmake are there,
# $work/freeglut is a freeglut for Windows already built (the tests set
# ORVANDEL_FREEGLUT_WINDOWS to it), and cmake and cpack make each build's
# files in a moment, each holding its name and its build, as CMAKE_STANDIN
# says:
#   builds        every build
#   fails         every build fails
#   fails PRESET  the build of that preset fails, the others are made
#   waits         the first build waits to be stopped
# Every call of cmake and cpack is a line of $work/calls.
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$source/scripts/lib/targets.sh"
. "$source/scripts/lib/release.sh"
version=$(release_version "$source")

printf '#!/bin/sh\necho "all installed"\n' >"$work/bin/dpkg-query"
cat >"$work/bin/dpkg" <<'STANDIN'
#!/bin/sh
case $1 in
--print-architecture) echo amd64 ;;
--print-foreign-architectures) printf 'arm64\narmhf\ni386\n' ;;
*) exec /usr/bin/dpkg "$@" ;;
esac
STANDIN
for tool in i686-w64-mingw32-g++ makensis apt-get sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/calls" >"$work/bin/$tool"
done
printf '#!/bin/sh\necho "emcmake $*" >>"%s"\nexec "$@"\n' "$work/calls" >"$work/bin/emcmake"
cat >"$work/bin/cmake" <<STANDIN
#!/bin/sh
echo "cmake \$*" >>"$work/calls"
preset= previous= build=
for argument; do
    [ "\$previous" != --preset ] || preset=\$argument
    [ "\$argument" != --build ] || build=yes
    previous=\$argument
done
case \$CMAKE_STANDIN in
waits) while :; do sleep 0.1; done ;;
fails | "fails \$preset") exit 1 ;;
esac
[ -n "\$build" ] || exit 0
mkdir -p "build/\$preset"
[ "\$preset" != web ] || echo "orvandel-$version-web.zip of web" >"build/web/orvandel-$version-web.zip"
STANDIN
# cpack: the packages of the build folder it runs in, whose name is the
# preset's; into -B's folder where it is given.
{
    echo '#!/bin/sh'
    echo "echo \"cpack \$*\" >>\"$work/calls\""
    echo 'out=.'
    echo '[ "$1" != -B ] || out=$2'
    echo 'case ${PWD##*/} in'
    echo "windows) names=\"orvandel-$version-win32.zip orvandel-$version-win32.exe\" ;;"
    for arch in $(targets_for release); do
        target "$arch"
        echo "$target_preset) names=\"orvandel_${version}_$arch.deb orvandel-$version-Linux-$arch.tar.gz\" ;;"
    done
    echo '*) echo "cpack: no packages of $PWD" >&2; exit 1 ;;'
    echo 'esac'
    echo 'mkdir -p "$out"'
    echo 'for name in $names; do echo "$name of ${PWD##*/}" >"$out/$name"; done'
} >"$work/bin/cpack"
chmod +x "$work/bin/"*
mkdir -p "$work/freeglut/install/lib/cmake/FreeGLUT"
touch "$work/freeglut/install/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake"

clone=$work/clone
# For any user, of a tree another owns too: git refuses to read a
# repository of another owner unless the global configuration says so.
printf '[safe]\n\tdirectory = *\n' >"$work/gitconfig"
GIT_CONFIG_GLOBAL=$work/gitconfig git clone -q "$source" "$clone"
cp -r "$source/scripts/." "$clone/scripts/"
git -C "$clone" add -A scripts
git -C "$clone" -c user.name=test -c user.email=test@localhost commit -qm "this tree's scripts" >/dev/null || true
mkdir "$clone/dist"
echo "the previous release" >"$clone/dist/SHA256SUMS"
