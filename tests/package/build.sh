#!/usr/bin/env bash
# build.sh CMAKE SOURCE FOLDER CMAKE-ARGUMENT...: configures and builds, in
# FOLDER, the program and its manual page for the package tests that install
# and run cpack there: both rewrite their build folder's install_manifest.txt,
# from which the README's uninstall works in the user's own.
set -euo pipefail
cmake=$1 source=$2 folder=$3
shift 3
"$cmake" -S "$source" -B "$folder" -DBUILD_TESTING=OFF "$@" >/dev/null
"$cmake" --build "$folder" --parallel "$(nproc 2>/dev/null || echo 2)" >/dev/null
echo "built $folder"
