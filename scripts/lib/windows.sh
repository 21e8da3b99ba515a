# What the commands that cross-build the Windows program need: the packages
# (windows_packages, packages.sh), and freeglut built for the cross
# toolchain, with root set. Sourced; it defines functions and sets nothing.
. "$(dirname "${BASH_SOURCE[0]}")/apt.sh" # need, need_architecture, require
. "$(dirname "${BASH_SOURCE[0]}")/packages.sh" # windows_packages

# need_windows: the i386 architecture that wine32 comes from, then the
# packages above; stops, naming them, where they cannot be installed.
need_windows() {
    if command -v dpkg >/dev/null && [ "$(dpkg --print-architecture)" = amd64 ]; then
        need_architecture i386
    fi
    need "${windows_packages[@]}"
    require i686-w64-mingw32-g++ g++-mingw-w64-i686
    require wine "wine and wine32"
    require apt-get apt
    require dpkg-source dpkg-dev
    require makensis nsis
}

# source_entries: deb-src entries for the Debian (or Ubuntu) archives that
# apt serves the system's own release from, one a line, as apt reports its
# configuration (whatever the format or the file of the entries). Their
# Release files are checked with the system's trusted keys.
source_entries() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || { echo "no VERSION_CODENAME in /etc/os-release" >&2; return 1; }
    apt-get indextargets --format '$(ORIGIN) $(TARGET_OF) $(CODENAME) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
        awk -v codename="$codename" '($1 == "Debian" || $1 == "Ubuntu") && $2 == "deb" && $3 == codename {
            print "deb-src " $4 " " $5 " " $6
        }' | sort -u
}

# freeglut_windows DIR: freeglut built with the cross toolchain from Debian's
# source package, installed in DIR/install (kept there for the next build).
# apt fetches the source with a sources list, state and cache of its own in
# DIR, so the system's apt setup is untouched, and checks it as for any
# package: the signed Release file, then the checksums of the files it lists.
freeglut_windows() {
    local dir=$1
    [ -f "$dir/install/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake" ] && return 0
    rm -rf "$dir/apt" "$dir/src" "$dir/build"
    mkdir -p "$dir/apt/parts" "$dir/apt/state/lists/partial" "$dir/apt/cache/archives/partial" "$dir/src"
    source_entries >"$dir/apt/sources.list"
    [ -s "$dir/apt/sources.list" ] ||
        { echo "apt knows no Debian archive of this release (are its package lists there? apt-get update)" >&2; return 1; }
    # apt and dpkg-source run on the real clock, not under libfaketime (as
    # docs/reproducible.md's check runs a release): Debian 12's turns a
    # file's time set to now (utimensat with no times) into a bad time,
    # which dpkg-source stops at.
    local apt=(env -u LD_PRELOAD LC_ALL=C apt-get -q -o "Dir::Etc::SourceList=$dir/apt/sources.list"
               -o "Dir::Etc::SourceParts=$dir/apt/parts" -o "Dir::State=$dir/apt/state"
               -o "Dir::Cache=$dir/apt/cache")
    # apt downloads as its own unprivileged user where that user can write
    # the download folder (and reach it), as root otherwise.
    id _apt >/dev/null 2>&1 && chown _apt "$dir/src" 2>/dev/null || true
    echo "Fetching freeglut's Debian source package" >&2
    "${apt[@]}" update >"$dir/apt/update.log" 2>&1 ||
        { cat "$dir/apt/update.log" >&2; return 1; }
    # Some archives serve a release's upstream tarball but not the rest of
    # its source package (the .dsc and the Debian changes); the upstream
    # tarball is all the cross build needs. apt checks it the same way.
    local from="its Debian source package"
    if ! (cd "$dir/src" && "${apt[@]}" source freeglut) >"$dir/apt/source.log" 2>&1; then
        grep -Eq "^E: Failed to fetch .*/freeglut_[^/ ]*\.(dsc|debian\.tar\.[a-z0-9]+) +404" \
            "$dir/apt/source.log" || { cat "$dir/apt/source.log" >&2; return 1; }
        echo "The archive has only part of freeglut's source package: fetching its upstream tarball" >&2
        from="its upstream tarball"
        rm -rf "$dir/src" && mkdir "$dir/src"
        id _apt >/dev/null 2>&1 && chown _apt "$dir/src" 2>/dev/null || true
        (cd "$dir/src" && "${apt[@]}" source --tar-only freeglut) >"$dir/apt/tar.log" 2>&1 ||
            { cat "$dir/apt/tar.log" >&2; return 1; }
        local tarball
        tarball=$(find "$dir/src" -maxdepth 1 -name 'freeglut_*.orig.tar.*')
        [ -n "$tarball" ] || { echo "apt fetched no upstream tarball of freeglut" >&2; return 1; }
        tar -C "$dir/src" -xf "$tarball"
    fi
    local source
    source=$(find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name 'freeglut-*')
    [ -n "$source" ] || { echo "freeglut's source did not unpack" >&2; return 1; }
    echo "Building freeglut for Windows from $from" >&2
    # REPLACE_GLUT: installs GL/glut.h, which the program includes.
    cmake -S "$source" -B "$dir/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dir/install" \
        -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_SHARED_LIBS=OFF \
        -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_REPLACE_GLUT=ON >"$dir/build.log" 2>&1 &&
        cmake --build "$dir/build" --parallel "$(nproc 2>/dev/null || echo 2)" >>"$dir/build.log" 2>&1 &&
        cmake --install "$dir/build" >>"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log" >&2; return 1; }
}
