#!/usr/bin/env bash
# The checkers themselves, on input that is cut short, empty or of no frame:
# each fails, with what it expected and what it observed; none crashes.
. "$(dirname "$0")/lib.sh"

# A trace's start-up and the first frame up to its points, as apitrace dumps
# them; glRotatef's arguments in another order, as they are read by name.
cat >"$work/start.txt" <<'EOF'
18 glEnable(cap = GL_DEPTH_TEST)
19 glViewport(x = 0, y = 0, width = 640, height = 480)
20 glMatrixMode(mode = GL_PROJECTION)
21 glLoadIdentity()
22 glMultMatrixd(m = {1.815198167197816, 0, 0, 0, 0, 2.414213562373095, 0, 0, 0, 0, -1.002002002002002, -1, 0, 0, -0.2002002002002002, 0})
23 glMatrixMode(mode = GL_MODELVIEW)
29 glLoadIdentity()
30 glClear(mask = GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT)
31 glTranslatef(x = 0, y = 0, z = -5)
32 glRotatef(z = 0, angle = 0, y = 1, x = 1)
33 glBegin(mode = GL_POINTS)
EOF
: >"$work/empty"
head -n 4 "$work/start.txt" >"$work/before-perspective.txt"
{ head -n 4 "$work/start.txt"; sed -n 5p "$work/start.txt" | head -c 30; } >"$work/mid-line.txt"
{ cat "$work/start.txt"; printf '34 glEnd()\n35 glFlush()\n36 glXSwapBuffers(dpy = 0x1, drawable = 2)\n'; } \
    >"$work/no-points.txt"
header='P6\n640 480\n255\n'
printf "$header" >"$work/header.ppm"
{ printf "$header"; head -c 1000 /dev/zero; } >"$work/cut.ppm"
{ printf "$header"; head -c 921600 /dev/zero; } >"$work/black.ppm"
{ printf 'P6\n320 200\n255\n'; head -c 192000 /dev/zero; } >"$work/small.ppm"
printf 'P6\n640 ' >"$work/header-cut.ppm"

# fails_saying INPUT EXPECTED OBSERVED CHECKER ARGUMENTS...: the checker, on INPUT,
# fails with status 1 and says "Expected: EXPECTED..." and "Observed: OBSERVED...".
fails_saying() {
    local input=$1 expected=$2 observed=$3 status=0
    shift 3
    "$TOOLS/$@" <"$work/$input" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq 1 ] && grep -qF "  Expected: $expected" "$work/out" &&
        grep -qF "  Observed: $observed" "$work/out" ||
        fail "$* on $input
  Expected: status 1, \"Expected: $expected\", \"Observed: $observed\"
  Observed: status $status, $(cat "$work/out")"
    echo "$* on $input: $(grep -F "  Observed: " "$work/out" | head -n 1 | sed 's/^ *//')"
}

fails_saying empty "glEnable(cap = GL_DEPTH_TEST)" "the end of the trace" check_calls 1
fails_saying before-perspective.txt "glMultMatrixd(m = {1.815198" "the end of the trace" check_calls 1
fails_saying mid-line.txt "glMultMatrixd(m = {1.815198" "22 glMultMatrixd(m = {1.8" check_calls 1
fails_saying no-points.txt "glVertex3f(x = " "34 glEnd()" check_calls 1
fails_saying start.txt "at least 1 whole frames" "0" check_calls 1
fails_saying empty "a binary PPM (P6)" "the end of the input" check_image 2
fails_saying header-cut.ppm "a binary PPM (P6)" "a P6 header cut short" check_image 2
fails_saying header.ppm "a binary PPM (P6)" "a 640 x 480 image cut short: 0 of its 921600 bytes" check_image 2
fails_saying cut.ppm "a binary PPM (P6)" "a 640 x 480 image cut short: 1000 of its 921600 bytes" check_image 2
fails_saying small.ppm "a binary PPM (P6)" "a 320 x 200 image" check_image 2
fails_saying black.ppm "255 255 255" "0 0 0" check_image 2
fails_saying black.ppm "255 255 255" "0 0 0" check_image --find 4
fails_saying empty "a binary PPM (P6)" "the end of the input" check_image --live 4

# refuses CHECKER ARGUMENTS...: the checker, given ARGUMENTS that its table of
# options does not take, stops with status 2 and its usage, reading nothing.
refuses() {
    local status=0
    "$TOOLS/$@" <"$work/black.ppm" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq 2 ] && grep -q "^usage: $1 " "$work/out" ||
        fail "$* refused
  Expected: status 2 and \"usage: $1 ...\"
  Observed: status $status, $(cat "$work/out")"
    echo "$*: refused"
}

refuses check_calls
refuses check_calls 0
refuses check_calls 1x
refuses check_calls --wine
refuses check_calls --wine --wine 1
refuses check_calls 1 --wine
refuses check_image
refuses check_image 0
refuses check_image --raster
refuses check_image --raster nosuch 2
refuses check_image --rand nosuch 2
refuses check_image --angle 0.1 2
refuses check_image --angle 4194304.25 2
refuses check_image --find 4 5
refuses check_image 2 --raster softpipe

# Each value that check_image's usage offers for --rand and --raster is
# taken (a black frame fails, status 1), and each --rand makes a cloud of
# its own: the first point missed is another.
usage=$("$TOOLS/check_image" 2>&1 || true)
for option in rand raster; do
    values=$(sed -n "s/.*\[--$option \([^]]*\)\].*/\1/p" <<<"$usage")
    [ -n "$values" ] || fail "no values of --$option in the usage: $usage"
    firsts=()
    for value in ${values//|/ }; do
        fails_saying black.ppm "255 255 255" "0 0 0" check_image "--$option" "$value" 2 >/dev/null
        firsts+=("$(grep -m 1 '^Probe at' "$work/out")")
    done
    if [ "$option" = rand ]; then
        distinct=$(printf '%s\n' "${firsts[@]}" | sort -u | wc -l)
        ((distinct == ${#firsts[@]})) ||
            fail "--rand $values
  Expected: a first point missed of each cloud's own
  Observed: $(printf '%s; ' "${firsts[@]}")"
    fi
    echo "--$option: each of $values taken"
done
