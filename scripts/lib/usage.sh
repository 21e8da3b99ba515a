# A command's usage, its --help and its usage errors, and the check of the
# options it takes against the table of them. Sourced; it defines functions,
# ctest_options and value_kinds, and sets nothing else.
#
# A command's usage is its header comment, the comment lines after its #!
# line: first its usage lines ("usage: scripts/NAME ..."), then, after an
# empty one, what it does. --help prints it whole, a usage error the usage
# lines.

# header_comment [usage]: the header comment of the command running ($0),
# without its #s; with "usage", only its usage lines.
header_comment() {
    local script='1{/^#!/d}; /^#/!q;'
    [ "${1:-}" != usage ] || script+=' /^# *$/q;'
    sed -n "$script s/^# \{0,1\}//p" "$0"
}

# wants_help ARGUMENT...: whether --help or -h is among them.
wants_help() {
    local argument
    for argument; do
        case $argument in --help | -h) return 0 ;; esac
    done
    return 1
}

# help_or_usage ARGUMENT...: with --help or -h among them, prints the
# command's header comment and ends with 0, before anything is installed or
# built.
help_or_usage() {
    ! wants_help "$@" || { header_comment; exit 0; }
}

# usage_error MESSAGE: the message and the command's usage lines on stderr,
# and status 2.
usage_error() {
    printf '%s\n' "$1" >&2
    header_comment usage >&2
    exit 2
}

# The ctest options that the commands passing their arguments to ctest take
# (scripts/test, arm, windows and web), each with the kind of its value, the
# next argument; an option ending in * takes its value joined to it (-j4).
# ctest itself ignores a word it does not know, an option without its value
# or with its value joined (-Lunit), and runs every test: so each is refused
# here.
declare -A ctest_options=(
    [-R]=pattern [--tests-regex]=pattern [-E]=pattern [--exclude-regex]=pattern
    [-L]=pattern [--label-regex]=pattern [-LE]=pattern [--label-exclude]=pattern
    [-FA]=pattern [--fixture-exclude-any]=pattern [-FS]=pattern [--fixture-exclude-setup]=pattern
    [-FC]=pattern [--fixture-exclude-cleanup]=pattern [-I]=word [--tests-information]=word
    [-j]=count [-j*]=count [--parallel]=count [--repeat-until-fail]=count [--repeat]=repeat
    [--timeout]=seconds [-O]=word [--output-log]=word [--output-junit]=word
    [-V]="" [--verbose]="" [-VV]="" [--extra-verbose]="" [-Q]="" [--quiet]="" [-N]="" [--show-only]="" [--show-only=json-v1]=""
    [-U]="" [--union]="" [--output-on-failure]="" [--stop-on-failure]="" [--progress]=""
    [--rerun-failed]="" [--schedule-random]="" [--print-labels]="" [--no-tests=error]=""
    [--no-tests=ignore]=""
)
# What each kind of value is, as the usage error says it; is_KIND VALUE
# tells whether the value is one. A command adds kinds of its own beside.
declare -A value_kinds=([pattern]="a regular expression" [word]="a word" [count]="a count from 1"
                  [seconds]="a number of seconds" [repeat]="until-fail:N, until-pass:N or after-timeout:N")
is_pattern() { [[ -n $1 && $1 != -* ]]; }
is_word() { is_pattern "$1"; }
is_count() { [[ $1 =~ ^[1-9][0-9]*$ ]]; }
is_seconds() { [[ $1 =~ ^[0-9]+(\.[0-9]+)?$ ]]; }
is_repeat() { [[ $1 =~ ^(until-fail|until-pass|after-timeout):[1-9][0-9]*$ ]]; }

# option_names TOOL [KIND]: the options in TOOL_options (of that kind of
# value, "" for none), sorted, on one line; one that takes its value joined
# shown as -jCOUNT. printf, not echo, which takes -E for an option of its
# own and prints nothing.
option_names() {
    local -n table=${1}_options
    local option
    for option in "${!table[@]}"; do
        [ $# -eq 1 ] || [ "${table[$option]}" = "$2" ] || continue
        [[ $option != *'*' ]] || option=${option%\*}${table[$option]^^}
        printf '%s\n' "$option"
    done | sort | paste -s -d ' ' -
}

# check_options TOOL ARGUMENT...: with --help or -h among the arguments, the
# header comment and the options in TOOL_options (ctest's, or the command's
# own table) by the kind of value each takes, and status 0. Otherwise
# usage_error at the first argument that is not one of those options or not
# followed by the value its kind wants, or that is a word of its own; before
# anything is installed or built.
check_options() {
    local -n options=${1}_options
    local tool=$1 argument kind key
    shift
    if wants_help "$@"; then
        header_comment
        echo
        echo "The $tool options taken, by the value each takes:"
        for kind in $(printf '%s\n' "${options[@]}" | sort -u); do
            echo "  ${value_kinds[$kind]}: $(option_names "$tool" "$kind")"
        done
        echo "  no value: $(option_names "$tool" "")"
        exit 0
    fi
    while (($#)); do
        argument=$1
        shift
        [[ $argument == -* ]] || usage_error "\"$argument\" is neither an option nor an option's value"
        if [ -z "${options[$argument]+set}" ]; then
            for key in "${!options[@]}"; do
                [[ $key == *'*' && $argument == "${key%\*}"?* ]] || continue
                kind=${options[$key]}
                "is_$kind" "${argument#"${key%\*}"}" ||
                    usage_error "${key%\*} takes ${value_kinds[$kind]}, not ${argument#"${key%\*}"}"
                continue 2
            done
            usage_error "unknown option $argument; the $tool options taken here: $(option_names "$tool")"
        fi
        kind=${options[$argument]}
        [ -n "$kind" ] || continue
        (($#)) && "is_$kind" "$1" || usage_error "$argument takes ${value_kinds[$kind]}${1+, not \"$1\"}"
        shift
    done
}
