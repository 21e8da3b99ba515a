#!/usr/bin/env bash
# Every command in scripts/ answers --help and -h with its usage, in a few
# lines on stdout and status 0, and a bad argument (an unknown option, an
# option without its value or with a bad one, a stray word) with its usage
# on stderr and status 2; neither installs, builds or runs anything:
# apt-get, sudo, cmake, emcmake, npm and node are stand-ins first on PATH
# that record each call. An argument that scripts/run passes on to the
# program and that the program refuses ends scripts/run at once with the
# program's status and the end of its stderr.
set -euo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
. "$(dirname "$0")/lib.sh"
for tool in apt-get sudo cmake emcmake npm node mmdebstrap; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/calls" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done

# run EXPECTED-STATUS COMMAND ARGUMENT...: runs scripts/COMMAND; fails unless
# it exits with that status, having printed its usage and called nothing.
run() {
    local expected=$1 status=0 usage_on
    shift
    rm -f "$work/calls"
    PATH=$work/bin:$PATH timeout 60 "$scripts/$1" "${@:2}" >"$work/out" 2>"$work/err" </dev/null ||
        status=$?
    usage_on=$work/out
    ((expected == 0)) || usage_on=$work/err
    ((status == expected)) || fail "scripts/$*: Expected: status $expected; Observed: $status: $(cat "$work/out" "$work/err")"
    grep -q "^usage: .*$1" "$usage_on" || fail "scripts/$*: no usage in: $(cat "$usage_on")"
    (($(wc -l <"$usage_on") <= 20)) || fail "scripts/$*: a usage of $(wc -l <"$usage_on") lines"
    [ ! -e "$work/calls" ] || fail "scripts/$*: Expected: no call; Observed: $(tr '\n' ';' <"$work/calls")"
}

for command in "$scripts"/*; do
    [[ -f $command && -x $command && $command != *.sh ]] || continue
    for option in --help -h; do
        run 0 "${command##*/}" "$option"
    done
    echo "scripts/${command##*/} --help and -h: its usage"
done

# command and arguments, a bad one among them
bad=(
    "test --no-such-option" "test -L unit --no-such-option" "arm --no-such-option"
    "windows -Z" "package -G NO-SUCH-GENERATOR" "package -G TGZ;NO-SUCH-GENERATOR"
    "web --serve 80000" "web --serve 0" "web --serve 8o" "web --serve 8000 8001" "web --build x"
    "web --no-such-option" "test -L" "test unit" "test -L unit x" "test -Lunit" "test -j x"
    "test --repeat forever" "test --timeout" "windows -R" "arm -E -V" "web -LE" "package -G"
    "package -G NSIS" "package -D X" "package -B x" "package -C" "bench 0" "bench 5 x" "bench 1 2 3" "pictures x" "icons -x" "debian trixie"
    "icons a b" "icons $scripts/run" "debian trixie -x" "debian -x true" "bench-report --no-such-option" "bench-report a b"
    "bench-report --profile a b" "bench-report --profile a b c d" "bench-report --output $work/none"
)
# scripts/debian tells the suites by distro-info-data, which it installs.
if [ "$(id -u)" -eq 0 ] && [ -f /usr/share/distro-info/debian.csv ]; then
    bad+=("debian buzz true" "debian bullseye true" "debian experimental true")
fi
for case in "${bad[@]}"; do
    read -ra arguments <<<"$case"
    run 2 "${arguments[@]}"
    # The reason first, then the usage.
    [[ $(head -n 1 "$work/err") != usage:* ]] ||
        fail "scripts/$case: Expected: the reason, then the usage; Observed: $(cat "$work/err")"
    echo "scripts/$case: $(head -n 1 "$work/err")"
done

# scripts/debian's help, asked for after the suite, before a command.
for option in --help -h; do
    run 0 debian trixie "$option"
    echo "scripts/debian trixie $option: its usage"
done

# Every option of ctest's table, each of them a word of --help's lists and of
# an unknown option's error, -E among them.
. "$scripts/lib/usage.sh"
listed=()
for option in "${!ctest_options[@]}"; do
    [[ $option != *'*' ]] || option=${option%\*}${ctest_options[$option]^^}
    listed+=("$option")
done
for command in test arm windows web; do
    run 0 "$command" --help
    cp "$work/out" "$work/help"
    run 2 "$command" --no-such-option
    for said in help err; do
        words=$(tr ' ' '\n' <"$work/$said")
        for option in "${listed[@]}"; do
            grep -qxF -- "$option" <<<"$words" ||
                fail "scripts/$command's $said: Expected: $option among the options; Observed: $(cat "$work/$said")"
        done
    done
    echo "scripts/$command: --help and an unknown option's error list its ${#listed[@]} ctest options"
done

# The program's own bad arguments, through scripts/run with no display: cmake
# is a stand-in that builds nothing, the program is scripts/test's build.
if [ -x "$scripts/../build/default/orvandel" ]; then
    mkdir "$work/built"
    printf '#!/bin/sh\nexit 0\n' >"$work/built/cmake"
    chmod +x "$work/built/cmake"
    for arguments in "-display" "-display :65000"; do
        status=0
        # shellcheck disable=SC2086 # the words of the case
        PATH=$work/built:$work/bin:$PATH DISPLAY='' timeout 30 "$scripts/run" $arguments >"$work/out" 2>"$work/err" \
            </dev/null || status=$?
        ((status == 1)) && grep -Eq "^the program ended \(status [1-9][0-9]*\) before its window appeared; the end of its stderr: .*display" "$work/err" ||
            fail "scripts/run $arguments: Expected: status 1, the program's status and stderr; Observed: $status: $(cat "$work/err")"
        echo "scripts/run $arguments: $(head -n 1 "$work/err")"
    done
else
    echo "no build/default/orvandel: scripts/run's cases are not run"
fi
