#!/usr/bin/env bash
# The call stream of the running program, traced with apitrace: start-up's
# view state, then frame after frame the scene's calls, angles and points.
. "$(dirname "$0")/lib.sh"

start_xserver
trace_demo 12
apitrace dump --multiline=no "$work/demo.trace" >"$work/dump.txt"
"$TOOLS/check_calls" 12 <"$work/dump.txt"
