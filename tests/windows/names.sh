#!/usr/bin/env bash
# A display name that no Windows display device can have (32 characters or
# more), given with -display or in the Windows environment's DISPLAY, ends
# orvandel.exe before freeglut hands it to CreateDC, whose copy in Wine
# overran a stack buffer of 300 wide characters from 304 on: freeglut's kind
# of line and status 1. One of 31 characters still reaches freeglut, which
# warns that it names no display and draws on the default one.
. "$(dirname "$0")/lib.sh"

start_wine

# refused LENGTH [DISPLAY]: a name of LENGTH letters, on the command line,
# or as DISPLAY with no argument when DISPLAY is given.
refused() {
    local length=$1 name status=0 expected observed
    name=$(printf "%${length}s" "" | tr ' ' a)
    if [ -n "${2:-}" ]; then
        wine reg add 'HKCU\Environment' /v DISPLAY /t REG_SZ /d "$name" /f \
            >"$work/reg.log" 2>&1 || fail "wine reg: $(cat "$work/reg.log")"
        timeout 120 wine "$ORVANDEL" >"$work/out" 2>"$work/err" || status=$?
    else
        timeout 120 wine "$ORVANDEL" -display "$name" >"$work/out" 2>"$work/err" || status=$?
    fi
    observed=$(tr -d '\r' <"$work/err")
    expected="display name too long: $length characters, at most 31"
    [ "$status" -eq 1 ] && [[ $observed =~ ^freeglut\ \(.*orvandel\.exe\):\ (.*)$ ]] &&
        [ "${BASH_REMATCH[1]}" = "$expected" ] && [ ! -s "$work/out" ] ||
        fail "a name of $length characters${2:+ in DISPLAY}"$'\n'"  Expected: status 1, stderr \"freeglut (...orvandel.exe): $expected\", no stdout"$'\n'"  Observed: status $status, stderr \"$observed\", stdout \"$(tr -d '\r' <"$work/out")\""
    echo "$length characters${2:+ in DISPLAY}: status 1, \"$observed\""
}

for length in 32 303 304 1000; do
    refused "$length"
done

# The longest name that passes, before DISPLAY is made long below.
name=$(printf "%31s" "" | tr ' ' a)
start_demo -display "$name"
window=$(wait_window "$title" 120 "$demo") || {
    alive "$demo" || demo_ended "with a name of 31 characters, before its window came"
    fail "a name of 31 characters"$'\n'"  Expected: its window"$'\n'"  Observed: none in 120 s"
}
live_frames "$window" --rand msvcrt >/dev/null
grep -q 'CreateDC failed' "$work/demo.err" ||
    fail "a name of 31 characters"$'\n'"  Expected: freeglut's warning that CreateDC failed"$'\n'"  Observed: stderr \"$(tr -d '\r' <"$work/demo.err")\""
end_exe
echo "31 characters: freeglut's warning, and it draws"

refused 304 DISPLAY
refused 1000 DISPLAY
