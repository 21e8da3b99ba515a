"""lookup_icon.py PREFIX NAME: pyxdg's lookup of icons by the freedesktop.org
rules, with PREFIX/share first in XDG_DATA_DIRS (the caller sets it), finds
the icon NAME in hicolor: for each size a desktop asks for, the PNG of that
size installed under PREFIX, and as SVG, the installed SVG, which draws the
same picture as the PNG of 48 pixels when gdk-pixbuf renders it at that
size."""

import os
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GLib, GdkPixbuf  # noqa: E402
from xdg.IconTheme import getIconPath  # noqa: E402

if len(sys.argv) != 3:
    sys.exit("usage: lookup_icon.py PREFIX NAME")
prefix, name = sys.argv[1:]
icons = os.path.join(prefix, "share", "icons")
failed = False


def check(what, expected, observed):
    global failed
    if expected != observed:
        print("%s: Expected %s Observed %s" % (what, expected, observed))
        failed = True


def load(path, size=None):
    """The image at path, drawn at size where one is given; None, reported
    as a failure, where it cannot be read."""
    try:
        if size is None:
            return GdkPixbuf.Pixbuf.new_from_file(path)
        return GdkPixbuf.Pixbuf.new_from_file_at_size(path, size, size)
    except GLib.Error as error:
        check(path, "an image gdk-pixbuf reads", "unreadable (%s)" % error.message)
        return None


pngs = {}
for size in (16, 24, 32, 48, 64, 128, 256):
    png = os.path.join(icons, "hicolor", "%dx%d" % (size, size), "apps", name + ".png")
    check("lookup at %d" % size, png, getIconPath(name, size, "hicolor"))
    pixbuf = load(png) if os.path.exists(png) else None
    pngs[size] = pixbuf
    if pixbuf:
        check(png, "%dx%d" % (size, size), "%dx%d" % (pixbuf.get_width(), pixbuf.get_height()))
svg = os.path.join(icons, "hicolor", "scalable", "apps", name + ".svg")
check("lookup as SVG", svg, getIconPath(name, 128, "hicolor", ["svg"]))


def greys(pixbuf):
    """The pixbuf's red channel, row by row (the icon is grey)."""
    data, step = pixbuf.get_pixels(), pixbuf.get_n_channels()
    return [data[y * pixbuf.get_rowstride() + x * step]
            for y in range(pixbuf.get_height()) for x in range(pixbuf.get_width())]


svg_at_48 = None if failed else load(svg, 48)
if svg_at_48:
    svg_greys = greys(svg_at_48)
    png_greys = greys(pngs[48])
    # The SVG is drawn with the renderer's antialiasing, the PNG with a box
    # filter: they differ a little, point by point.
    differences = [abs(svg_grey - png_grey) for svg_grey, png_grey in zip(svg_greys, png_greys)]
    mean_difference = sum(differences) / len(differences)
    if mean_difference > 8:
        first_bad = next(i for i, difference in enumerate(differences) if difference > 8)
        print("SVG at 48 pixels against the PNG: mean difference %.1f of 255; "
              "at (%d, %d): Expected %d Observed %d"
              % (mean_difference, first_bad % 48, first_bad // 48,
                 png_greys[first_bad], svg_greys[first_bad]))
        failed = True
    else:
        print("SVG at 48 pixels: mean difference %.1f of 255 from the PNG" % mean_difference)
if failed:
    sys.exit(1)
print("%s: found in hicolor at 16 to 256 pixels and as SVG" % name)
