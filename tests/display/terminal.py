#!/usr/bin/env python3
"""Runs the program as a user does in a terminal: in a session of its own
whose controlling terminal, stdin, stdout and stderr are a new
pseudo-terminal. Once its window is up it ends the program by SIGNAL: INT is
typed on the terminal as its interrupt character (Ctrl+C), TERM is sent to
it. Passes when nothing appeared on the terminal and the program was killed
by that signal, as a shell would report with 128 + its number.

Usage: terminal.py INT|TERM SECONDS TITLE PROGRAM [ARGUMENT...]
SECONDS: how long it runs with its window up before the signal."""
import os
import pty
import select
import signal
import subprocess
import sys
import termios
import time


def fail(expected, observed):
    print(f"FAIL\n  Expected: {expected}\n  Observed: {observed}", file=sys.stderr)
    sys.exit(1)


def window_up(title):
    info = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True)
    return "Map State: IsViewable" in info.stdout


def main():
    usage = __doc__.rsplit("\n\n", 1)[-1]
    if len(sys.argv) < 5 or sys.argv[1] not in ("INT", "TERM"):
        sys.exit(usage)
    ending_signal = signal.Signals["SIG" + sys.argv[1]]
    try:
        seconds = float(sys.argv[2])
    except ValueError:
        sys.exit(usage)
    title, command = sys.argv[3], sys.argv[4:]

    pid, terminal = pty.fork()
    if pid == 0:
        try:
            os.execv(command[0], command)
        finally:
            os._exit(127)

    shown = bytearray()
    status = None

    def watch(duration):
        """Reads what the terminal shows for that long or until the
        program ends; sets status once it has ended."""
        nonlocal status
        end = time.monotonic() + duration
        while status is None and time.monotonic() < end:
            if select.select([terminal], [], [], 0.1)[0]:
                try:
                    shown.extend(os.read(terminal, 4096))
                except OSError:  # EIO: no process has the terminal open
                    pass
            done, code = os.waitpid(pid, os.WNOHANG)
            if done:
                status = code

    try:
        start = time.monotonic()
        while status is None and not window_up(title):
            if time.monotonic() - start > 60:
                fail(f'a window titled "{title}"', "none after 60 s")
            watch(0.1)
        if status is not None:
            fail(f'a window titled "{title}"', f"none; the program ended, status {status:#x}, "
                 f"having shown {bytes(shown)!r}")
        watch(seconds)
        if status is not None:
            fail(f"still running {seconds} s after its window came up",
                 f"ended, status {status:#x}")
        # What is typed is not echoed back, so that all the terminal shows
        # is the program's own output.
        mode = termios.tcgetattr(terminal)
        mode[3] &= ~termios.ECHO
        termios.tcsetattr(terminal, termios.TCSANOW, mode)
        if ending_signal == signal.SIGINT:
            os.write(terminal, mode[6][termios.VINTR])
        else:
            os.kill(pid, ending_signal)
        watch(20)
        # Whatever the program wrote before it ended is still to be read.
        while select.select([terminal], [], [], 0.1)[0]:
            try:
                data = os.read(terminal, 4096)
            except OSError:
                break
            if not data:
                break
            shown.extend(data)
    finally:
        if status is None:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)

    if status is None:
        fail(f"ended by {ending_signal.name}", "still running 20 s later")
    if os.WIFEXITED(status):
        fail(f"killed by {ending_signal.name}", f"exit status {os.WEXITSTATUS(status)}")
    if os.WTERMSIG(status) != ending_signal:
        fail(f"killed by {ending_signal.name}",
             f"killed by {signal.Signals(os.WTERMSIG(status)).name}")
    if shown:
        fail("nothing on the terminal", repr(bytes(shown)))
    print(f"killed by {ending_signal.name}, as a shell reports it with {128 + ending_signal};"
          " nothing on the terminal")


main()
