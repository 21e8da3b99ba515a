"""lookup_icon.py PREFIX NAME: GTK's icon lookup, searching PREFIX/share/icons
before the system's themes, finds the icon NAME in hicolor: for each size
a desktop asks for, the PNG of that size installed under PREFIX; for a size
in between, the installed SVG, which draws the same picture as the PNG
of 48 pixels when gdk-pixbuf renders it at that size."""

import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gtk  # noqa: E402

prefix, name = sys.argv[1:]
icons = os.path.join(prefix, "share", "icons")
theme = Gtk.IconTheme.new()
theme.set_search_path([icons, "/usr/share/icons"])
failed = False


def check(what, expected, observed):
    global failed
    if expected != observed:
        print("%s: Expected %s Observed %s" % (what, expected, observed))
        failed = True


def lookup(size):
    info = theme.lookup_icon(name, size, 0)
    return info.get_filename() if info else None


for size in (16, 24, 32, 48, 64, 128, 256):
    png = os.path.join(icons, "hicolor", "%dx%d" % (size, size), "apps", name + ".png")
    check("lookup at %d" % size, png, lookup(size))
    if os.path.exists(png):
        pixbuf = GdkPixbuf.Pixbuf.new_from_file(png)
        check(png, "%dx%d" % (size, size), "%dx%d" % (pixbuf.get_width(), pixbuf.get_height()))
svg = os.path.join(icons, "hicolor", "scalable", "apps", name + ".svg")
check("lookup at 96", svg, lookup(96))


def greys(pixbuf):
    """The pixbuf's red channel, row by row (the icon is grey)."""
    data, step = pixbuf.get_pixels(), pixbuf.get_n_channels()
    return [data[y * pixbuf.get_rowstride() + x * step]
            for y in range(pixbuf.get_height()) for x in range(pixbuf.get_width())]


if not failed:
    drawn = greys(GdkPixbuf.Pixbuf.new_from_file_at_size(svg, 48, 48))
    png = greys(GdkPixbuf.Pixbuf.new_from_file(os.path.join(
        icons, "hicolor", "48x48", "apps", name + ".png")))
    # The SVG is drawn with the renderer's antialiasing, the PNG with a box
    # filter: they differ a little, point by point.
    difference = sum(abs(a - b) for a, b in zip(drawn, png)) / len(png)
    if difference > 8:
        first = next(i for i, (a, b) in enumerate(zip(drawn, png)) if abs(a - b) > 8)
        print("SVG at 48 pixels against the PNG: mean difference %.1f of 255; "
              "at (%d, %d): Expected %d Observed %d"
              % (difference, first % 48, first // 48, png[first], drawn[first]))
        failed = True
    else:
        print("SVG at 48 pixels: mean difference %.1f of 255 from the PNG" % difference)
if failed:
    sys.exit(1)
print("%s: found in hicolor at 16 to 256 pixels and as SVG" % name)
