"""scripts/bench-report on saved results: results/ holds those of a short
scripts/bench run (3 rounds of 2 s, with the 32-bit and Wine variants, the
drivers and two browsers); the figures expected from them are worked out by
hand from those files below. performance.md is the page expected from them,
a smoke test of the whole: where the page's text changes on purpose, write
it again with scripts/bench-report --output DIR and look at the difference.
profile.callgrind is a cut-down callgrind output whose sums are worked out
by hand below.

    REPORT=scripts/bench-report python3 tests/bench/report_test.py
"""

import importlib.machinery
import importlib.util
import os
import string
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

here = Path(__file__).resolve().parent
# Loaded as a module for its figures, without leaving its bytecode in scripts/.
sys.dont_write_bytecode = True
report = os.environ.get("REPORT", str(here.parent.parent / "scripts" / "bench-report"))
loader = importlib.machinery.SourceFileLoader("bench_report", report)
bench_report = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
loader.exec_module(bench_report)


def png_size(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError(f"{path.name} is not a PNG")
    return struct.unpack(">II", data[16:24])


def copy(source, target, drop=(), columns=(), scale=None):
    """A copy of the results without the files DROP and the rounds' COLUMNS
    (as a run on another architecture saves them), a column of the rounds
    scaled by SCALE = (name, factor)."""
    target.mkdir()
    for path in source.iterdir():
        if path.name not in drop:
            (target / path.name).write_bytes(path.read_bytes())
    header, *rows = [line.split() for line in (source / "rounds").read_text().splitlines()]
    keep = [i for i, name in enumerate(header) if name not in columns]
    if scale:
        column = header.index(scale[0])
        for row in rows:
            row[column] = str(float(row[column]) * scale[1])
    (target / "rounds").write_text(
        "".join(" ".join(row[i] for i in keep) + "\n" for row in [header] + rows))
    return target


def fields(text):
    """The names of the placeholders in a part."""
    return {name for _, name, _, _ in string.Formatter().parse(text) if name}


def names(value):
    """The names in a table of figures, its sections' and its rows'."""
    if isinstance(value, dict):
        return set(value).union(*map(names, value.values()))
    if isinstance(value, list):
        return set().union(*map(names, value))
    return set()


class Report(unittest.TestCase):
    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="bench-report."))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.work)])
        self.native = copy(here / "results", self.work / "native", drop=["web"],
                           columns=["orvandel32", "wine"])

    def run_report(self, *arguments):
        return subprocess.run([report, *map(str, arguments)], capture_output=True, text=True)

    def figures(self, results):
        return bench_report.figures(bench_report.Results(results))

    def assert_figures(self, observed, expected):
        for key, want in expected.items():
            got = observed[key]
            if isinstance(want, float):
                ok = abs(got - want) <= 5e-5 * max(1, abs(want))
            else:
                ok = got == want
            self.assertTrue(ok, f"{key}: Expected {want!r} Observed {got!r}")

    def test_figures(self):
        figures = self.figures(here / "results")
        # The rounds' medians, orvandel ÷ floor round by round (633.865 /
        # 734.895, 707.795 / 702.995, 741.385 / 597.88), and the frame times.
        self.assert_figures(figures, {
            "rounds": 3, "seconds": 2, "rates_printed": 3, "variant_count": "six",
            "demo_percent": 100.6828, "demo_ratio_low": 0.862525, "demo_ratio_high": 1.240023,
            "demo_ms": 1000 / 707.795, "clear_ms": 1000 / 3558.44,
            "vbo_percent": 100 * 735.03 / 707.795, "spread_percent": 100 * (741.385 / 633.865 - 1),
            # Each .objects file's first column summed over 20 frames; the
            # program's own code is 1,701,006 of the demo's 246,164,108.
            "demo_instructions": 12308205, "floor_instructions": 12234518,
            "instruction_ratio": 246164108 / 244690368, "instruction_verdict": "is",
            "own_share": 100 * 1701006 / 246164108,
            # 200,000 glVertex3f calls in 20 frames, six other GL functions
            # and glutSwapBuffers once a frame; the event drain left out.
            "points": 10000, "gl_calls": 10007, "most_points": 100000,
            "point_cost": 1000 * (1000 / 72.085 - 1000 / 615.47) / 90000,
        })
        self.assertEqual([(row["called"], row["functions"], row["each"]) for row in figures["call"]],
                         [("GL", 1, 10000), ("GL", 6, 1),
                          ("the event drain (glXGetCurrentDisplay, XPending)", 2, 1),
                          ("freeglut (glutSwapBuffers)", 1, 1)])
        self.assertEqual(figures["share"][0]["code"], "Mesa and its GL dispatch")
        self.assertEqual([row["rate"] for row in figures["variant"]],
                         [707.795, 702.995, 735.03, 3558.44, 459.085, 438.34])
        # Wine: 414.59 / 633.865 is the median of its ratios; a call's cost
        # against 32-bit Linux, (1000 / wine - 1000 / orvandel32) / 10,007
        # calls, is 0.02336, -0.00947 and 0.01303 µs: a range that holds 0.
        self.assert_figures(figures["wine"], {
            "wine_to_native": 414.59 / 633.865, "wine_to_native_low": 438.34 / 707.795,
            "wine_to_native_high": 505.745 / 741.385, "other_gl_calls": "six",
            "call_cost_32": 1000 * (1000 / 505.745 - 1000 / 541.46) / 10007,
            "call_cost_32_low": 1000 * (1000 / 438.34 - 1000 / 420.86) / 10007,
            "wine_gap_ms": 1000 / 414.59 - 1000 / 633.865,
            "linux_32_gap_ms": 1000 / 459.085 - 1000 / 633.865,
            "gap_from_32_bit": {}, "gap_from_wine": None, "cost_holds_zero": {},
        })
        # softpipe over llvmpipe round by round: 138.58 / 819.68 the lowest.
        softpipe = figures["drivers"]["display"][1]
        self.assert_figures(softpipe, {"title": "softpipe on Xvfb", "rate": 149.27,
                                       "ratio": 149.27 / 600.3, "low": 138.58 / 819.68,
                                       "high": 151.625 / 606.59})
        # The page's work over the plain page's, paired by round: Chromium
        # 0.360 / 0.105, 0.345 / 0.105, 0.320 / 0.100, both browsers beyond
        # 1.25; its first frame later by 32.785, 195.96 and 263.295 ms.
        web = figures["web"]
        self.assert_figures(web["web_ratio"][0], {"browser": "Chromium", "ratio": 0.345 / 0.105,
                                                  "low": 3.2, "high": 0.360 / 0.105,
                                                  "later": 769.655 - 573.695})
        self.assertEqual([(row["browser"], row["verdict"]) for row in web["web_verdict"]],
                         [("Chromium", "beyond"), ("Firefox ESR", "beyond")])
        self.assertEqual(web["web_goal"], 1.25)

    def test_other_outcomes(self):
        # Wine at half its rate: the gap is mostly Wine's and a call's cost
        # clear of zero; the plain page in Firefox at twice its work: the
        # page within the goal.
        slow = copy(here / "results", self.work / "slow", scale=("wine", 0.5))
        lines = (slow / "web").read_text().splitlines()
        (slow / "web").write_text("".join(
            line.replace("\t0.460\t", "\t0.920\t").replace("\t0.440\t", "\t0.880\t") + "\n"
            if line.startswith("firefox") and "\tplain\t" in line else line + "\n"
            for line in lines))
        figures = self.figures(slow)
        self.assert_figures(figures["wine"], {"gap_from_32_bit": None, "gap_from_wine": {},
                                              "cost_holds_zero": None})
        self.assertEqual([row["verdict"] for row in figures["web"]["web_verdict"]],
                         ["beyond", "within"])
        page = bench_report.report(bench_report.Results(slow))
        for line in ["  the rest is Wine's. Against that build", "- Firefox ESR: 0.80, within it"]:
            self.assertTrue(line in page, f"Expected {line!r} in the page")

    def test_template_renders(self):
        # Every placeholder in the template names a figure of some result
        # set, every part is used, and each page comes out with all filled.
        older = copy(self.native, self.work / "older", drop=["drivers"])
        parts = bench_report.parts(bench_report.template.read_text())
        known = set()
        for results, sections in [(here / "results", {"## The Windows build", "## On each GL",
                                                      "## In a web page", "- Under Wine"}),
                                  (self.native, {"## On each GL"}), (older, set())]:
            with self.subTest(results=results.name):
                known |= names(self.figures(results))
                page = bench_report.report(bench_report.Results(results))
                for brace in "{}":
                    self.assertNotIn(brace, page, f"a placeholder left in {results.name}'s page")
                for heading in {"## The Windows build", "## On each GL", "## In a web page",
                                "- Under Wine"}:
                    self.assertEqual(heading in page, heading in sections, heading)
        for name, text in parts.items():
            for field in fields(text):
                self.assertTrue(field in known, f"part {name}: no figure {field}")
        used = set().union(*(fields(text) for text in parts.values()))
        self.assertEqual(set(parts) - used, {"page"}, "parts that no placeholder names")
        # A figure missing is an error, not a gap in the page.
        figures = self.figures(here / "results")
        del figures["gl_calls"]
        with self.assertRaises(KeyError):
            bench_report.render(parts, "page", figures)

    def test_no_driver_figures(self):
        # Results saved before the drivers were measured: the same page
        # without their section.
        older = copy(self.native, self.work / "older", drop=["drivers"])
        page = bench_report.report(bench_report.Results(self.native))
        start = page.index("## On each GL driver")
        expected = page[:start] + page[page.index("\n## ", start) + 1:]
        self.assertEqual(bench_report.report(bench_report.Results(older)), expected)

    def test_page(self):
        # results, plot width (wider for six variants)
        for results, width in [(here / "results", 760), (self.native, 640)]:
            with self.subTest(results=results.name):
                output = self.work / f"{results.name}.out"
                output.mkdir()
                run = self.run_report("--output", output, results)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(png_size(output / "fps.png"), (width, 360))
                self.assertEqual(png_size(output / "points.png"), (640, 360))
        expected = (here / "performance.md").read_text().splitlines()
        observed = (self.work / "results.out" / "performance.md").read_text().splitlines()
        for number, (want, got) in enumerate(zip(expected, observed), 1):
            if want != got:
                self.fail(f"line {number}: Expected {want!r} Observed {got!r}")
        self.assertEqual(len(expected), len(observed),
                         f"Expected {len(expected)} lines Observed {len(observed)}")

    def test_no_results(self):
        empty = self.work / "empty"
        empty.mkdir()
        run = self.run_report("--output", empty, self.work / "none")
        self.assertEqual(run.returncode, 1)
        self.assertIn("No saved figures", run.stderr)
        self.assertEqual(list(empty.iterdir()), [])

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
