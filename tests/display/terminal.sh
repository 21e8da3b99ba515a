#!/usr/bin/env bash
# Run in a terminal, the program prints nothing there, on stdout or stderr
# (a file would keep unflushed text in its buffer, a terminal shows each
# line), and Ctrl+C typed there or SIGTERM ends it as that signal does: a
# shell reports 130 or 143, never a status of its own.
. "$(dirname "$0")/lib.sh"

start_server
for signal in INT TERM; do
    python3 "$(dirname "$0")/terminal.py" "$signal" 2 "$title" "$ORVANDEL" ||
        fail "on a terminal, ended by SIG$signal"
done
