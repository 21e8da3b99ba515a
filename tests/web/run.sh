#!/usr/bin/env bash
# page.mjs for one browser (and its cases, if named), on an X server of its
# own: Firefox has WebGL only with a display, headless or not, and WebKit's
# MiniBrowser shows a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/command.sh"
. "$root/scripts/lib/xserver.sh"
. "$root/scripts/lib/drivers.sh"
command_setup
use_llvmpipe
trap stop_xserver EXIT
start_xserver
node "$(dirname "$0")/page.mjs" "$@"
