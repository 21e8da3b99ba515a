# Processes the commands and tests start and wait for. Sourced; it defines
# functions and sets nothing.

# alive PID: whether the process is running (not a zombie).
alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ "$state" != Z ]
}

# ended_message STATUS LOG WHEN: what is said of the program that ended
# WHEN it should still run, with exit status STATUS: that and the end of its
# stderr, LOG. program_ended PID LOG WHEN says it, of process PID (a child
# of this shell: its status as the shell gives it, 128 + N for signal N),
# and ends the command with 1.
ended_message() {
    echo "the program ended (status $1) $3; the end of its stderr: $(tail -n 20 "$2" | tr -d '\r')"
}
program_ended() {
    local status=0
    wait "$1" 2>/dev/null || status=$?
    ended_message "$status" "$2" "$3" >&2
    exit 1
}
