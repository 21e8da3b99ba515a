#!/usr/bin/env python3
"""The web page's loop of points, as built, untouched by Asyncify.

    asyncify.py ORVANDEL.WASM

Asyncify rewrites each function that may wait (the frame loop, scene(), which
waits for the browser's next frame) so that it can leave and come back, and
after each call in it that may wait (a function it rewrote, a call through a
pointer) it reads its state. A loop of points that calls such a function, as
std::vector's growth or printf would have it, reads that state 10,000 times a
frame. This reads the wasm's code with wasm-objdump (wabt): the state is the
global that asyncify_start_unwind sets first; the loops of points are scene()'s
innermost loops that store floats or call glVertex3f, and none may read it.
"""
import re
import subprocess
import sys

HEADER = re.compile(r"^([0-9a-f]+) func\[\d+\] <(.*)>:$")
LINE = re.compile(r"^ ([0-9a-f]+):[0-9a-f ]*\| (\s*)(.*)$")


def functions(wasm):
    """{name: [(address, instruction)]} of every function in the wasm."""
    listing = subprocess.run(["wasm-objdump", "-d", wasm], capture_output=True, text=True,
                             check=True).stdout
    found, body = {}, None
    for line in listing.splitlines():
        header = HEADER.match(line)
        if header:
            body = found.setdefault(header.group(2), [])
            continue
        code = LINE.match(line)
        if code and body is not None:
            body.append((int(code.group(1), 16), code.group(3).strip()))
    return found


def innermost_loops(body):
    """[(address, [instructions])] of the loops that hold no other loop, each
    with the instructions directly in it or in its blocks."""
    stack, loops = [], []
    for address, text in body:
        word = text.split(" ")[0]
        if word in ("block", "if", "try"):
            stack.append(None)
        elif word == "loop":
            for outer in stack:
                if outer is not None:
                    outer["inner"] = True
            stack.append({"at": address, "code": [], "inner": False})
        elif word == "end":
            if stack:
                closed = stack.pop()
                if closed is not None and not closed["inner"]:
                    loops.append((closed["at"], closed["code"]))
        else:
            enclosing = [s for s in stack if s is not None]
            if enclosing:
                enclosing[-1]["code"].append(text)
    return loops


def main():
    if len(sys.argv) != 2:
        print("usage: asyncify.py ORVANDEL.WASM", file=sys.stderr)
        return 2
    code = functions(sys.argv[1])
    unwind = [t for _, t in code.get("asyncify_start_unwind", []) if t.startswith("global.set")]
    if not unwind or "scene()" not in code:
        print("FAIL: Expected asyncify_start_unwind and scene() by name in the wasm "
              f"Observed {'no asyncify_start_unwind' if not unwind else 'no scene()'}: "
              "is it built with Asyncify and --profiling-funcs?")
        return 1
    state = unwind[0].replace("global.set", "global.get")
    scene = code["scene()"]
    reads = sum(1 for _, t in scene if t == state)
    if reads == 0:
        print(f"FAIL: Expected scene() rewritten by Asyncify (it waits for the next frame) "
              f"Observed no read of its state ({state})")
        return 1
    points = [(at, body) for at, body in innermost_loops(scene)
              if any(t.startswith("f32.store") or t.startswith("call ") and "<glVertex3f>" in t
                     for t in body)]
    if not points:
        print("FAIL: Expected a loop of points in scene() (storing floats or calling "
              "glVertex3f) Observed none")
        return 1
    failures = 0
    for at, body in points:
        checks = sum(1 for t in body if t == state)
        calls = sorted({re.sub(r"^call \d+ ", "", t) for t in body if t.startswith("call")})
        if checks:
            print(f"FAIL: Expected the loop of points in scene() at 0x{at:x} untouched by "
                  f"Asyncify Observed {checks} reads of its state ({state}) there; it calls "
                  f"{', '.join(calls) or 'nothing'}")
            failures += 1
        else:
            print(f"PASS: the loop of points in scene() at 0x{at:x} reads no Asyncify "
                  f"state; it calls {', '.join(calls) or 'nothing'}")
    print(f"scene() reads Asyncify's state {reads} times in all, around its waits")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
