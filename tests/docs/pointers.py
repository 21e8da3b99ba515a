"""Every pointer from the code into the docs leads somewhere. A comment
gives the reason for a figure or a choice by naming a page and a heading of
it, such as

    # ... (docs/testing.md, "Times and sizes")

or a page and several headings, `docs/PAGE.md ("One", "Another")`. The
page must exist and hold each heading named, as a heading (`#` ... `######`,
outside a fenced code block), word for word; a heading's text may run on
into the next comment line, whose comment mark (`#`, `//`, `*`, `;`) is
then left out. A page named with no heading must exist. A path is taken from
the repo's root (`docs/...`, not `$root/docs/...`).

Read: every text file of the tree but README.md and docs/ (whose pages
link with Markdown, which links.py checks), build trees, `dist/`, `.git` and npm's
`node_modules`; tests/docs/pointer_cases.py, whose cases hold pointers that
must fail, and this file.

    python3 tests/docs/pointers.py [ROOT]   (the repo's root by default)
"""

import bisect
import difflib
import re
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
root = Path(sys.argv[1] if len(sys.argv) > 1 else here.parent.parent).resolve()
skipped = {"build", "dist", "docs", ".git", "README.md"}
own = {here / "pointers.py", here / "pointer_cases.py"}

# A comment line's start: indentation and a comment mark.
leader = re.compile(r"^[ \t]*(?:#+|//+|/?\*+|;+)?[ \t]*")
page = r"(?<![\w./-])(docs/(?:[\w-]+/)*[\w.-]+?\.md)(?![\w-]|\.\w)"
quoted = r'"[^"]{1,200}"'
pointer = re.compile(rf"{page}(?:(?:,[ \t]*|[ \t]+\([ \t]*)({quoted}(?:,[ \t]*{quoted})*))?")


def files(folder):
    """The files under FOLDER that are read, in a stable order."""
    for path in sorted(folder.iterdir()):
        if path.is_symlink() or path in own:
            continue
        if folder == root and path.name in skipped:
            continue
        if path.is_dir():
            if path.name != "node_modules":
                yield from files(path)
        elif path.is_file():
            yield path


def joined(text):
    """TEXT as one line, each line after the first without its comment mark:
    (that line, the offset at which each of TEXT's lines starts in it)."""
    parts, starts, at = [], [], 0
    for number, line in enumerate(text.split("\n")):
        if number:
            line = " " + leader.sub("", line, count=1)
        starts.append(at)
        parts.append(line)
        at += len(line)
    return "".join(parts), starts


def pointers(path):
    """(line number, page, [headings]) for each pointer in the file PATH."""
    data = path.read_bytes()
    if b"\0" in data:
        return
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return
    if "docs/" not in text:
        return
    line, starts = joined(text)
    for found in pointer.finditer(line):
        headings = re.findall(r'"([^"]*)"', found.group(2) or "")
        number = bisect.bisect_right(starts, found.start())
        yield number, found.group(1), [" ".join(heading.split()) for heading in headings]


def headings(path):
    """The text of each heading of the Markdown page PATH, outside fenced code."""
    text = re.sub(r"^```.*?^```", "", path.read_text(encoding="utf-8"), flags=re.S | re.M)
    found = set()
    for heading in re.findall(r"^#{1,6}[ \t]+(.*?)[ \t]*#*[ \t]*$", text, flags=re.M):
        found.add(heading)
        found.add(heading.replace("`", ""))
    return found


count, bad, failures, pages = 0, 0, [], {}
for path in files(root):
    for number, target, named in pointers(path):
        count += 1
        before = len(failures)
        where = f"{path.relative_to(root)}:{number}"
        linked = root / target
        if not linked.is_file():
            failures.append(f"{where}: {target}: Expected: {target} to exist; Observed: no such file")
            bad += 1
            continue
        if target not in pages:
            pages[target] = headings(linked)
        for heading in named:
            if heading not in pages[target]:
                nearest = difflib.get_close_matches(heading, sorted(pages[target]), n=1)
                seen = f'no such heading; the nearest is "{nearest[0]}"' if nearest else "no such heading"
                failures.append(f'{where}: {target}, "{heading}": Expected: a heading "{heading}" '
                                f"in {target}; Observed: {seen}")
        bad += len(failures) > before

for failure in failures:
    print(f"FAIL: {failure}")
if count == 0:
    print(f"FAIL: Expected: pointers into docs/ in the files under {root}; Observed: none")
    sys.exit(1)
print(f"{count - bad} of {count} pointers into docs/ lead to a page and its headings")
sys.exit(1 if failures else 0)
