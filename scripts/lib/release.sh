# The files of a release's dist/, which scripts/release makes and its tests
# check. Sourced; it sets these functions and nothing else. release_files
# needs targets.sh's targets_for, which its caller sources.

# release_version ROOT: the version of the project in ROOT, as its
# CMakeLists.txt's project() gives it.
release_version() {
    sed -n 's/^project(Orvandel VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$1/CMakeLists.txt"
}

# release_files VERSION: the files of a release of VERSION but SHA256SUMS
# and its signature, one a line, in C's order: of each architecture with the
# role release (targets.sh), the Debian package and the .tar.gz; the Windows
# zip and setup program; the web zip.
release_files() {
    local arch
    {
        for arch in $(targets_for release); do
            echo "orvandel_$1_$arch.deb"
            echo "orvandel-$1-Linux-$arch.tar.gz"
        done
        echo "orvandel-$1-win32.zip"
        echo "orvandel-$1-win32.exe"
        echo "orvandel-$1-web.zip"
    } | LC_ALL=C sort
}
