"""scripts/bench-report on saved results: results/ holds those of a short
scripts/bench run; performance.md is the page expected from them, and
performance-native.md the page expected from the native variants alone,
without the web page's figures; drivers holds the demo's frame rates on each
GL driver and on XWayland. profile.callgrind is a cut-down callgrind
output whose sums are worked out by hand below. Where the page's text
changes on purpose, write the expected pages again with
scripts/bench-report --output DIR and look at the difference.

    REPORT=scripts/bench-report python3 tests/bench/report_test.py
"""

import os
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

here = Path(__file__).resolve().parent
report = os.environ.get("REPORT", str(here.parent.parent / "scripts" / "bench-report"))


def png_size(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError(f"{path.name} is not a PNG")
    return struct.unpack(">II", data[16:24])


def native_only(source, target):
    """A copy of the results with the 32-bit and Wine variants and the web
    page's figures taken out, as a run on another architecture saves them."""
    target.mkdir()
    for path in source.iterdir():
        if path.name != "web":
            (target / path.name).write_bytes(path.read_bytes())
    rows = [line.split() for line in (source / "rounds").read_text().splitlines()]
    keep = [i for i, name in enumerate(rows[0]) if name not in ("orvandel32", "wine")]
    (target / "rounds").write_text(
        "".join(" ".join(row[i] for i in keep) + "\n" for row in rows))


class Report(unittest.TestCase):
    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="bench-report."))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.work)])

    def run_report(self, *arguments):
        return subprocess.run([report, *map(str, arguments)], capture_output=True, text=True)

    def assert_same_page(self, expected_path, observed_path):
        expected = expected_path.read_text().splitlines()
        observed = observed_path.read_text().splitlines()
        for number, (want, got) in enumerate(zip(expected, observed), 1):
            if want != got:
                self.fail(f"line {number}: Expected {want!r} Observed {got!r}")
        self.assertEqual(len(expected), len(observed),
                         f"Expected {len(expected)} lines Observed {len(observed)}")

    def test_pages(self):
        native = self.work / "native"
        native_only(here / "results", native)
        # results, expected page, plot width (wider for six variants)
        cases = [(here / "results", here / "performance.md", 760),
                 (native, here / "performance-native.md", 640)]
        for results, expected, width in cases:
            with self.subTest(results=results.name):
                output = self.work / f"{results.name}.out"
                output.mkdir()
                run = self.run_report("--output", output, results)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assert_same_page(expected, output / "performance.md")
                self.assertEqual(png_size(output / "fps.png"), (width, 360))
                self.assertEqual(png_size(output / "points.png"), (640, 360))

    def test_no_driver_figures(self):
        # Results saved before the drivers were measured: the same page
        # without their section.
        older = self.work / "older"
        native_only(here / "results", older)
        (older / "drivers").unlink()
        output = self.work / "older.out"
        output.mkdir()
        run = self.run_report("--output", output, older)
        self.assertEqual(run.returncode, 0, run.stderr)
        page = (here / "performance-native.md").read_text()
        start = page.index("## On each GL driver")
        expected = self.work / "expected.md"
        expected.write_text(page[:start] + page[page.index("\n## ", start) + 1:])
        self.assert_same_page(expected, output / "performance.md")

    def test_no_results(self):
        run = self.run_report("--output", self.work, self.work / "none")
        self.assertEqual(run.returncode, 1)
        self.assertIn("No saved figures", run.stderr)
        self.assertEqual(list(self.work.iterdir()), [])

    def test_profile(self):
        prefix = self.work / "orvandel"
        run = self.run_report("--profile", "/usr/games/orvandel", here / "profile.callgrind",
                              prefix)
        self.assertEqual(run.returncode, 0, run.stderr)
        # Self cost: 100 + 50 + 7 in the program (5000, 300 and 5457 are
        # inclusive costs of calls), 5000 + 1 in libGL, 320 in libX11. Calls:
        # the program's into other objects; its call to itself and libGL's
        # to libX11 are not among them.
        expected = {
            "objects": {"157 /usr/games/orvandel", "5001 /usr/lib/x86_64-linux-gnu/libGL.so.1",
                        "320 /usr/lib/x86_64-linux-gnu/libX11.so.6"},
            "calls": {"20 libGL.so.1 glClear", "20 libX11.so.6 XPending"},
        }
        for table, lines in expected.items():
            observed = Path(f"{prefix}.{table}").read_text().splitlines()
            self.assertEqual(sorted(observed), sorted(lines), table)


if __name__ == "__main__":
    unittest.main()
