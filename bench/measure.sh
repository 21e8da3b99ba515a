# What every stage of scripts/bench measures with: a run's frame rate, the
# interleaved rounds of named commands, and the facts of the run. Sourced by
# scripts/bench after scripts/lib/numbers.sh (median); it reads $results
# (the folder the figures go to), $work (a private scratch folder), $rounds
# and $seconds.

# save_fact NAME VALUE: one line of $results/facts.
save_fact() { printf '%s\t%s\n' "$1" "$2" >>"$results/facts"; }

# fps RUN COMMAND...: runs the command until it has printed SECONDS + 1 of
# the per-second frame rates of GLUT_FPS (freeglut's own counter) and prints
# their median, the first left out. Keeps what the run printed in
# $results/runs/RUN and the GL driver it loaded in $work/RUN.driver. Fails,
# showing what the run printed, where the median is 0 or missing: the
# program drew nothing for most of its run.
fps() {
    local run=$1 pid tries rate
    shift
    GLUT_FPS=1000 "$@" 2>"$work/$run.fps" >/dev/null &
    pid=$!
    for ((tries = 0; tries < (seconds + 30) * 10; tries++)); do
        (($(grep -c ' FPS' "$work/$run.fps") > seconds)) && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -o '/[^ ]*/dri/[^ ]*\.so' "/proc/$pid/maps" 2>/dev/null | head -n 1 >"$work/$run.driver" || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # Windows' C runtime ends its lines with CR LF.
    tr -d '\r' <"$work/$run.fps" >"$results/runs/$run"
    rate=$(sed -n 's/.* = \([0-9.]*\) FPS$/\1/p' "$results/runs/$run" | sed -n "2,$((seconds + 1))p" | median)
    if [ -z "$rate" ] || awk -v rate="$rate" 'BEGIN {exit !(rate == 0)}'; then
        echo "The run $run drew no frames for most of its time (runs/$run):" >&2
        cat "$results/runs/$run" >&2
        return 1
    fi
    echo "$rate"
}

# in_rounds TABLE PREFIX COMMAND NAME...: ROUNDS rounds, in each of which the
# NAMEs run in turn, so that a change in the machine's load falls on all of
# them. COMMAND is a function, called as COMMAND RUN NAME ROUND in a
# subshell, that prints NAME's frame rate through fps RUN ..., RUN being
# PREFIX followed by ROUND.NAME. Writes $results/TABLE: "round NAME..." and
# then a line a round, its number and the rates.
in_rounds() {
    local table=$1 prefix=$2 command=$3 round name rate line
    shift 3
    echo "round $*" | tee "$results/$table" >&2
    for ((round = 1; round <= rounds; round++)); do
        line=$round
        for name; do
            rate=$("$command" "$prefix$round.$name" "$name" "$round") || return 1
            line+=" $rate"
        done
        echo "$line" | tee -a "$results/$table" >&2
    done
}

# machine_facts: the run's settings, the machine and its load, and the
# renderer that draws.
machine_facts() {
    save_fact date "$(date -u +%Y-%m-%d)"
    save_fact rounds "$rounds"
    save_fact seconds "$seconds"
    save_fact cpu "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
    save_fact cores "$(nproc)"
    # Other work on the machine: its load average over 1, 5 and 15 minutes.
    save_fact load "$(cut -d" " -f1-3 /proc/loadavg)"
    save_fact renderer "$("$bench_tree/bench/bench_floor" --info)"
}
