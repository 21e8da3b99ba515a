"""Every relative link in README.md, docs/*.md and docs/notes/ leads
somewhere: the file it names exists, and its #anchor, where it has one, is a
heading of that page as the forge renders it (lowercased, punctuation
dropped, spaces as hyphens). Links to other sites are not followed (no
network here); links inside code are not links.

    python3 tests/docs/links.py [ROOT]   (the repo's root by default)
"""

import os
import re
import sys
from pathlib import Path

root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent.parent).resolve()
link = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def prose(text):
    """The page without its fenced code blocks and inline code."""
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    return re.sub(r"`[^`\n]*`", "", text)


def anchors(page):
    """The anchors of a Markdown page's headings."""
    found = set()
    for line in prose(page.read_text(encoding="utf-8")).splitlines():
        heading = re.match(r"#+\s+(.*?)\s*#*$", line)
        if heading:
            slug = re.sub(r"[^\w\- ]", "", heading.group(1).lower())
            found.add(slug.replace(" ", "-"))
    return found


def broken(page):
    """(link, what is wrong) for each broken link of PAGE."""
    for target in link.findall(prose(page.read_text(encoding="utf-8"))):
        if re.match(r"[a-z]+:", target):
            continue
        path, _, anchor = target.partition("#")
        linked = (page.parent / path).resolve() if path else page
        if not linked.exists():
            yield target, f"{os.path.relpath(linked, root)} does not exist"
        elif anchor and linked.suffix == ".md" and anchor not in anchors(linked):
            yield target, f"{linked.name} has no heading #{anchor}"


pages = [root / "README.md"] + sorted((root / "docs").rglob("*.md"))
count = failures = 0
for page in pages:
    for target in link.findall(prose(page.read_text(encoding="utf-8"))):
        count += not re.match(r"[a-z]+:", target)
    for target, wrong in broken(page):
        failures += 1
        print(f"FAIL: {page.relative_to(root)}: link ({target}): "
              f"Expected: what it names to exist; Observed: {wrong}")
if count == 0:
    print(f"FAIL: Expected: links in {len(pages)} pages; Observed: none")
    sys.exit(1)
print(f"{count - failures} of {count} relative links in {len(pages)} pages lead somewhere")
sys.exit(1 if failures else 0)
