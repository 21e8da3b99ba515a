"""The README's cheap recipes, run as the README writes them, each where a
new user would run it: the manual page by `man -l`; the download check of
Releases on a small release folder, one file present, one missing and, in a
second folder, one whose bytes changed; and Quick start's
`scripts/bench-report` in a fresh clone, where no figures are saved yet,
which must say to run scripts/bench and write nothing. The recipes that
build or measure are run by CI and by the commands' own tests.

    python3 tests/docs/recipes.py
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

root = Path(__file__).resolve().parent.parent.parent
readme = (root / "README.md").read_text(encoding="utf-8")
code = "\n".join(re.findall(r"^```sh\n(.*?)^```", readme, flags=re.S | re.M))
failures = []


def recipe(pattern, text):
    """The first line of TEXT that starts with PATTERN (a regex), or a failure."""
    found = re.search(rf"^({pattern}.*)$", text, flags=re.M)
    if not found:
        failures.append(f"Expected: a recipe /{pattern}/ in README.md; Observed: none")
        return None
    return found.group(1)


def run(command, folder):
    """COMMAND in FOLDER, in the C locale: the README quotes what the tools
    print there ("OK", "FAILED"), which another locale translates."""
    env = dict(os.environ, LC_ALL="C")
    return subprocess.run(["sh", "-c", command], cwd=folder, capture_output=True, text=True,
                          env=env)


def check(name, expected, observed, ok):
    if not ok:
        failures.append(f"{name}: Expected: {expected}; Observed: {observed}")


# The manual page, as the README's first paragraph gives it.
man = re.search(r"`(man -l [^`]*)`", readme)
if man:
    done = run(man.group(1), root)
    check(man.group(1), "status 0 and the page's NAME", f"status {done.returncode}: "
          f"{(done.stderr or done.stdout)[:200]}",
          done.returncode == 0 and re.search(r"^NAME\s*\n\s*orvandel", done.stdout, re.M))
else:
    failures.append("Expected: `man -l ...` in README.md; Observed: none")

# The download check: its comment quotes what the user sees.
line = recipe(r"(sha256sum |awk .*\| sha256sum )", code)
if line:
    command, _, comment = line.partition("#")
    command = command.strip()
    promised = re.search(r'"([^"]*)"', comment)
    deb = promised.group(1).split(":")[0] if promised else "orvandel_1.0.0_amd64.deb"
    with tempfile.TemporaryDirectory() as work:
        good, bad = Path(work, "good"), Path(work, "bad")
        package = b"a package\n"
        for folder in good, bad:
            folder.mkdir()
            (folder / deb).write_bytes(package)
            (folder / "SHA256SUMS").write_text(
                f"{hashlib.sha256(b'another').hexdigest()}  orvandel_1.0.0_arm64.deb\n"
                f"{hashlib.sha256(package).hexdigest()}  {deb}\n")
        (bad / deb).write_bytes(b"a package, changed\n")
        done = run(command, good)
        expected = promised.group(1) if promised else f"{deb}: OK"
        check(command, f"status 0 and \"{expected}\"",
              f"status {done.returncode}: {done.stdout.strip()!r} {done.stderr.strip()!r}",
              done.returncode == 0 and done.stdout.strip() == expected)
        done = run(command, bad)
        check(f"{command} on a changed file", f"a status other than 0 and \"{deb}: FAILED\"",
              f"status {done.returncode}: {done.stdout.strip()!r}",
              done.returncode != 0 and f"{deb}: FAILED" in done.stdout)

# scripts/bench-report before any scripts/bench: a fresh clone's scripts/.
line = recipe(r"scripts/bench-report", code)
if line:
    command = line.partition("#")[0].strip()
    with tempfile.TemporaryDirectory() as clone:
        shutil.copytree(root / "scripts", Path(clone, "scripts"))
        Path(clone, "docs").mkdir()
        done = run(command, clone)
        written = sorted(path.name for path in Path(clone, "docs").iterdir())
        check(f"{command} in a fresh clone",
              "a status other than 0, a message naming scripts/bench, nothing written",
              f"status {done.returncode}, {done.stderr.strip()!r}, wrote {written}",
              done.returncode != 0 and re.search(r"scripts/bench\b(?!-)", done.stderr) and not written)

for failure in failures:
    print(f"FAIL: {failure}")
print(f"{'FAILED' if failures else 'passed'}: the README's man -l, download check and bench-report recipes")
sys.exit(1 if failures else 0)
