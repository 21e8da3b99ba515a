#!/usr/bin/env bash
# The manual page: groff, man-db and mandoc render it without a warning;
# whatis finds it under the program's name; it carries the project's
# version; and it documents, in its synopsis and among its options, exactly
# the options that the program's freeglut takes.
. "$(dirname "$0")/lib.sh"
: "${ORVANDEL:?path of the orvandel program}" "${MANPAGE:?source of the manual page}"
: "${VERSION:?version of the project}"

# quiet WHAT COMMAND...: the command succeeds and prints nothing (mandoc
# prints its findings on stdout, groff and man on stderr).
quiet() {
    local what=$1 status=0
    shift
    "$@" >"$work/said" 2>&1 || status=$?
    ((status == 0)) || fail "$what exited with status $status: $(cat "$work/said")"
    [ ! -s "$work/said" ] || fail "$what: $(cat "$work/said")"
    echo "$what: no warnings"
}
# The page as man shows it on an 80-column UTF-8 terminal; "w" is every
# groff warning ("all" leaves out undefined macros).
man_page() {
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$MANPAGE" >/dev/null
}
quiet "groff -ww" groff -man -ww -z -Tutf8 "$MANPAGE"
quiet "man --warnings=w" man_page
quiet "mandoc -Tlint" mandoc -Tlint -Wall "$MANPAGE"

whatis=$(lexgrog "$MANPAGE") || fail "lexgrog finds no NAME line: $whatis"
[[ $whatis == *': "orvandel - '?*'"' ]] || fail "whatis entry: $whatis"
echo "whatis: ${whatis#*: }"

title=$(grep -m 1 '^\.TH ' "$MANPAGE")
[[ $title == ".TH ORVANDEL 6 "*" \"Orvandel $VERSION\" "* ]] ||
    fail "title line \"$title\", not for section 6 of version $VERSION"

# The option strings in the GLUT library that the program loads.
glut=$(ldd "$ORVANDEL" | awk '/libglut/ {print $3}')
[ -n "$glut" ] || fail "$ORVANDEL loads no libglut: $(ldd "$ORVANDEL")"
expected=$(strings -a "$glut" | grep -x -- '-[a-z]*' | sort -u)
[ -n "$expected" ] || fail "no option strings in $glut"

# section NAME: the option names (\-word) in that section of the page; in
# OPTIONS only those in the tags of its .TP items.
section() {
    awk -v name="$1" '
        /^\.SH/ { on = ($0 == ".SH " name); next }
        !on { next }
        name == "OPTIONS" && !tag { tag = ($0 == ".TP"); next }
        { tag = 0; rest = $0
          while (match(rest, /\\-[a-z]+/)) { print "-" substr(rest, RSTART + 2, RLENGTH - 2); rest = substr(rest, RSTART + RLENGTH) } }
    ' "$MANPAGE" | sort -u
}
for name in SYNOPSIS OPTIONS; do
    documented=$(section "$name")
    [ "$documented" = "$expected" ] ||
        fail "$name documents: $(echo $documented); $glut takes: $(echo $expected)"
done
echo "synopsis and options: $(echo $expected), the options of $glut"
