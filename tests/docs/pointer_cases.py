"""pointers.py on small trees, one a case: a page with a heading and a
comment that points to it, as it is, renamed, split across two comment
lines, several headings in one pointer, a page that is not there, a heading
only inside a fenced code block, and no pointer at all. Each case wants
pointers.py's status and a line of what it printed: a failure names the
file and line of the pointer and the heading it misses.

    python3 tests/docs/pointer_cases.py
"""

import subprocess
import sys
import tempfile
from pathlib import Path

checker = Path(__file__).resolve().parent / "pointers.py"
page = "# A page\n\n## Times and sizes\n\nText.\n\n### A heading of several words\n"
fenced = "# A page\n\n```sh\n## Times and sizes\n```\n"

# (case, the page docs/page.md, the file pointing into it, its text,
# pointers.py's status, a line it must print)
cases = [
    ("present", page, "src/a.cpp", 'int a;\n// as measured (docs/page.md, "Times and sizes").\n',
     0, "1 of 1 pointers into docs/ lead to a page and its headings"),
    ("renamed", page.replace("Times and sizes", "Times and their sizes"), "src/a.cpp",
     'int a;\n// as measured (docs/page.md, "Times and sizes").\n', 1,
     'FAIL: src/a.cpp:2: docs/page.md, "Times and sizes": Expected: a heading "Times and sizes" '
     'in docs/page.md; Observed: no such heading; the nearest is "Times and their sizes"'),
    ("split across lines", page, "tests/a.sh",
     '#!/bin/sh\n# why (docs/page.md, "A heading of\n#   several words"), and so on\n', 0,
     "1 of 1 pointers into docs/ lead to a page and its headings"),
    ("split across lines, renamed", page.replace("several", "many"), "tests/a.sh",
     '#!/bin/sh\n# why (docs/page.md, "A heading of\n#   several words"), and so on\n', 1,
     'FAIL: tests/a.sh:2: docs/page.md, "A heading of several words": Expected: a heading '
     '"A heading of several words" in docs/page.md; Observed: no such heading; '
     'the nearest is "A heading of many words"'),
    ("split after the page", page, "CMakeLists.txt",
     '# the reason: docs/page.md,\n# "Timez and sizes".\n', 1,
     'FAIL: CMakeLists.txt:1: docs/page.md, "Timez and sizes": Expected: a heading '
     '"Timez and sizes" in docs/page.md; Observed: no such heading; the nearest is '
     '"Times and sizes"'),
    ("several headings, one missing", page, "web/a.cpp",
     '/* docs/page.md ("Times and sizes",\n * "Figures") say why. */\n', 1,
     'FAIL: web/a.cpp:1: docs/page.md, "Figures": Expected: a heading "Figures" in '
     'docs/page.md; Observed: no such heading'),
    ("no such page", page, "scripts/a", "# docs/pages.md has the figures\n", 1,
     "FAIL: scripts/a:1: docs/pages.md: Expected: docs/pages.md to exist; Observed: no such file"),
    ("a heading only in code", fenced, "src/a.cpp", '// docs/page.md, "Times and sizes"\n', 1,
     'FAIL: src/a.cpp:1: docs/page.md, "Times and sizes": Expected: a heading "Times and sizes" '
     "in docs/page.md; Observed: no such heading"),
    ("no pointer", page, "src/a.cpp", "// docs, but no page\n", 1,
     "FAIL: Expected: pointers into docs/ in the files under"),
]

failures = 0
for case, markdown, name, text, status, line in cases:
    with tempfile.TemporaryDirectory() as work:
        tree = Path(work)
        (tree / "docs").mkdir()
        (tree / "docs" / "page.md").write_text(markdown, encoding="utf-8")
        (tree / name).parent.mkdir(parents=True, exist_ok=True)
        (tree / name).write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, str(checker), work], capture_output=True, text=True)
    printed = done.stdout.splitlines()
    if done.returncode != status or not any(seen.startswith(line) for seen in printed):
        failures += 1
        print(f"FAIL: {case}: Expected: status {status} and a line {line!r}; "
              f"Observed: status {done.returncode}, {done.stdout.strip()!r} {done.stderr.strip()!r}")
print(f"{len(cases) - failures} of {len(cases)} cases of pointers.py as expected")
sys.exit(1 if failures else 0)
