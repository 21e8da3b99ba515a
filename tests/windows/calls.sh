#!/usr/bin/env bash
# The call stream of orvandel.exe under Wine, from Wine's own trace of the GL
# calls and buffer swaps it makes: start-up's view state, then frame after
# frame the scene's calls, angles and points, by the checks of the Linux
# build's stream.
. "$(dirname "$0")/lib.sh"

start_wine
WINEDEBUG=trace+opengl,trace+wgl start_demo
demo_window >/dev/null
# 13 swaps: 12 whole frames, whatever the end cuts short.
deadline=$((SECONDS + 120))
until (($(grep -c ':trace:wgl:glxdrv_wglSwapBuffers' "$work/demo.err") >= 13)); do
    demo_running "before it had swapped 13 times"
    ((SECONDS < deadline)) || fail "Expected 13 buffer swaps in Wine's trace within 120 s," \
        "Observed $(grep -c ':trace:wgl:glxdrv_wglSwapBuffers' "$work/demo.err")"
    sleep 0.1
done
end_exe
"$TOOLS/check_calls" --wine 12 <"$work/demo.err"
