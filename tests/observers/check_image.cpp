// Compares images of the demo's window, binary PPMs on stdin, with the
// pixels that the projection of the cloud lights.
//
//   check_image [OPTIONS] FRAME...       one image per frame, frame k drawn
//                                        (k - 1) / 4 degrees after frame 1
//   check_image [OPTIONS] --find FRAMES  one image, of some frame from 1 to FRAMES
//   check_image [OPTIONS] --live FRAMES  two captures of the running window, a
//                                        moment apart: each of some frame from 1
//                                        to FRAMES, the second a later one
//
// Options:
//   --rand R    the C runtime whose rand made the cloud: host (this machine's
//               C library, the default), msvcrt (Microsoft's, for the Windows
//               build) or musl (Emscripten's, for the web page)
//   --raster P  how the renderer turns a point into a pixel, by the rule
//               of its driver: llvmpipe (the default) snaps window
//               coordinates to 1/256 pixel and lights the pixel that holds
//               the snapped point; zink (on lavapipe) and virgl snap the
//               same way, but a point exactly on a column edge lights the
//               column left of it; softpipe does not snap, and a point
//               exactly on a row edge lights the row below it;
//               llvmpipe-webgl, as Firefox's WebGL shows it on llvmpipe,
//               snaps as llvmpipe does, and a point exactly on either edge
//               lights the pixel left of or below it; swiftshader
//               (Chromium's WebGL) snaps to 1/16 pixel, with edges as
//               llvmpipe-webgl; it snaps the corners of the point's square,
//               so a point on the fence between two snapped places may
//               light neither pixel.
//   --angle A   frame 1's angle in degrees (0 by default), a multiple of
//               0.25 up to 2^22; past 2^22 the angle is folded back by
//               4,194,000 degrees as the program does
//
// The image may be larger than the 640 x 480 viewport, which then sits in
// its lower-left corner. A point within a sixteenth of a snapping step (of
// 1/256 pixel where there is none) of where the pixel changes may land on
// either side. Every lit pixel must be
// white and come from a point, and every point must light a pixel.
#include "model.h"
#include "options.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char *at(int x, int y) const { // y counted from the bottom
        return &rgb[3 * (static_cast<size_t>(height - 1 - y) * width + x)];
    }
};

const char *ppm_wanted = "a binary PPM (P6) of at least 640 x 480 pixels, 255 levels";

// Reads one image; where there is none, says what was found instead.
bool read_ppm(std::istream &in, image &img, std::string &found) {
    auto field = [&in]() {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        long value = -1;
        in >> value;
        return value;
    };
    std::string magic;
    if (!(in >> magic)) {
        found = "the end of the input";
        return false;
    }
    if (magic != "P6") {
        found = "\"" + magic.substr(0, 16) + "\" where P6 begins one";
        return false;
    }
    const long width = field(), height = field(), levels = field();
    if (width < 0 || height < 0 || levels < 0) {
        found = "a P6 header cut short";
        return false;
    }
    if (width < 640 || height < 480 || width > 100000 || height > 100000 ||
        levels != 255) {
        found = "a " + std::to_string(width) + " x " + std::to_string(height) +
                " image of " + std::to_string(levels) + " levels";
        return false;
    }
    img.width = static_cast<int>(width);
    img.height = static_cast<int>(height);
    in.get();
    img.rgb.resize(3 * static_cast<size_t>(img.width) * img.height);
    if (!in.read(reinterpret_cast<char *>(img.rgb.data()), img.rgb.size())) {
        found = "a " + std::to_string(width) + " x " + std::to_string(height) +
                " image cut short: " + std::to_string(in.gcount()) + " of its " +
                std::to_string(img.rgb.size()) + " bytes of pixels";
        return false;
    }
    return true;
}

// A missing image: what it is for, what was wanted and what was found.
int no_image(const std::string &what, const std::string &found) {
    std::cerr << "FAIL: no " << what << "\n  Expected: " << ppm_wanted
              << "\n  Observed: " << found << "\n";
    return 1;
}

// A renderer's rule for a point (the header says each one's): window
// coordinates are snapped to 1/steps of a pixel, not at all where steps is
// 0; on each axis, a snapped point exactly on a pixel edge lights the pixel
// on the edge's higher side (right of or above it) or its lower side (left
// of or below it); the point is snapped as a point, or its square corner by
// corner, so that a point on the fence between two snapped places may light
// both pixels or neither.
enum class edge { higher, lower };
enum class snap { point, corners };

struct raster {
    const char *name;
    double steps;
    edge x, y;
    snap by;
};

const raster rasters[] = {
    {"llvmpipe", 256, edge::higher, edge::higher, snap::point},
    {"softpipe", 0, edge::higher, edge::lower, snap::point},
    {"zink", 256, edge::lower, edge::higher, snap::point},
    {"virgl", 256, edge::lower, edge::higher, snap::point},
    {"llvmpipe-webgl", 256, edge::lower, edge::lower, snap::point},
    {"swiftshader", 16, edge::lower, edge::lower, snap::corners},
};

// The C runtimes whose rand may have made the cloud.
struct generator {
    const char *name;
    std::vector<point> (*cloud)();
};

const generator generators[] = {
    {"host", [] { return cloud(); }},
    {"msvcrt", [] { return cloud(msvcrt_rand()); }},
    {"musl", [] { return cloud(musl_rand()); }},
};

// The names in a table, as the usage gives them: "a|b|c".
template <class Table> std::string names(const Table &table) {
    std::string text;
    for (const auto &entry : table)
        text += (text.empty() ? "" : "|") + std::string(entry.name);
    return text;
}

// The entry of that name, or nullptr.
template <class Entry, size_t n>
const Entry *named(const Entry (&table)[n], const std::string &name) {
    for (const Entry &entry : table)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

const raster *rule = &rasters[0];
double first_angle = 0;

// The angle frame k is drawn at.
float angle_of(long k) {
    double angle = first_angle + (k - 1) * 0.25;
    while (angle > 4194304)
        angle -= 4194000;
    return static_cast<float>(angle);
}

long pixel_of(double w, edge on_edge) {
    const double steps = rule->steps;
    const double snapped = steps ? std::nearbyint(w * steps) / steps : w;
    return static_cast<long>(on_edge == edge::lower ? std::ceil(snapped) - 1
                                                    : std::floor(snapped));
}

struct candidates {
    long x[2], y[2]; // the same twice unless the point may land either way
};

candidates place(const window_point &w) {
    const double slack = 1.0 / 16 / (rule->steps ? rule->steps : 256);
    return {{pixel_of(w.x - slack, rule->x), pixel_of(w.x + slack, rule->x)},
            {pixel_of(w.y - slack, rule->y), pixel_of(w.y + slack, rule->y)}};
}

long key(long x, long y) {
    return y * 100000 + x;
}

struct verdict {
    long off = 0; // pixels that differ, and points that lit none
    std::string first;
};

verdict compare(const image &img, const std::vector<point> &points, float angle) {
    const turn t(angle);
    std::set<long> allowed;
    std::vector<candidates> placed;
    for (const point &p : points) {
        placed.push_back(place(project(p, t)));
        for (long x : placed.back().x)
            for (long y : placed.back().y)
                allowed.insert(key(x, y));
    }
    verdict v;
    auto report = [&v](const std::string &what) {
        if (v.off++ == 0)
            v.first = what;
    };
    for (int y = img.height - 1; y >= 0; y--) // top row first, as the image is read
        for (int x = 0; x < img.width; x++) {
            const unsigned char *c = img.at(x, y);
            const bool lit = c[0] || c[1] || c[2];
            const bool white = c[0] == 255 && c[1] == 255 && c[2] == 255;
            if (!lit || (white && allowed.count(key(x, y))))
                continue;
            report("Probe at (" + std::to_string(x) + ", " + std::to_string(y) +
                   ")\n  Expected: " + (white ? "0 0 0" : "255 255 255 or 0 0 0") +
                   "\n  Observed: " + std::to_string(c[0]) + " " + std::to_string(c[1]) +
                   " " + std::to_string(c[2]));
        }
    for (size_t i = 0; i < placed.size(); i++) {
        const candidates &p = placed[i];
        bool found = false;
        for (long x : p.x)
            for (long y : p.y)
                found = found || (x >= 0 && y >= 0 && x < img.width && y < img.height &&
                                  img.at(x, y)[0] == 255);
        const bool fence = p.x[0] != p.x[1] || p.y[0] != p.y[1];
        if (!found && !(fence && rule->by == snap::corners))
            report("Probe at (" + std::to_string(p.x[0]) + ", " + std::to_string(p.y[0]) +
                   "), element " + std::to_string(i) +
                   "\n  Expected: 255 255 255\n  Observed: 0 0 0");
    }
    return v;
}

// Whether a sample of the points all light their pixels: a quick filter
// for the frame search.
bool plausible(const image &img, const std::vector<point> &points, float angle) {
    const turn t(angle);
    for (size_t i = 0; i < points.size(); i += 50) {
        const candidates p = place(project(points[i], t));
        if (p.x[0] == p.x[1] && p.y[0] == p.y[1] &&
            (p.x[0] < 0 || p.y[0] < 0 || p.x[0] >= img.width || p.y[0] >= img.height ||
             img.at(p.x[0], p.y[0])[0] != 255))
            return false;
    }
    return true;
}

// The frame from first to last that the image is nearest to, and how.
std::pair<long, verdict> nearest_frame(const image &img, const std::vector<point> &points,
                                       long first, long last) {
    std::pair<long, verdict> best = {0, verdict()};
    for (long k = first; k <= last; k++) {
        const verdict v = compare(img, points, angle_of(k));
        if (best.first == 0 || v.off < best.second.off)
            best = {k, v};
    }
    return best;
}

// The failure of an image to match any frame from first to last, with the
// frame it is nearest to (the picture comes round every 1,440 frames).
int no_frame(const std::string &what, const image &img, const std::vector<point> &points,
             long first, long last) {
    const auto near = nearest_frame(img, points, first, std::min(last, first + 1439));
    std::cerr << "FAIL: the " << img.width << " x " << img.height << " " << what
              << " matches no frame from " << first << " to " << last
              << "; nearest is frame " << near.first << ", " << near.second.off
              << " pixels off\n"
              << near.second.first << "\n";
    return 1;
}

// The first frame from first to last that the image shows exactly, or 0.
long find_frame(const image &img, const std::vector<point> &points, long first,
                long last) {
    for (long k = first; k <= last; k++) {
        const float angle = angle_of(k);
        if (plausible(img, points, angle) && compare(img, points, angle).off == 0)
            return k;
    }
    return 0;
}

// Frame 1's angle from its text; false for what is not a multiple of 0.25
// from 0 to 2^22.
bool read_angle(const std::string &text) {
    char *end = nullptr;
    first_angle = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == 0 && first_angle >= 0 &&
           first_angle <= 4194304 && first_angle * 4 == std::floor(first_angle * 4);
}

// One image for each of the frames, each as projected.
int check_frames(const std::vector<long> &frames, const std::vector<point> &points) {
    int failures = 0;
    std::string found;
    for (const long k : frames) {
        image img;
        if (!read_ppm(std::cin, img, found))
            return no_image("image for frame " + std::to_string(k), found);
        const verdict v = compare(img, points, angle_of(k));
        if (v.off == 0) {
            std::cout << "frame " << k << ": every pixel as projected\n";
        } else {
            std::cerr << "FAIL: frame " << k << ", " << v.off << " pixels off\n"
                      << v.first << "\n";
            failures++;
        }
    }
    return failures ? 1 : 0;
}

// The frame from 1 to last that the image read shows, or 0 where there is
// none (and the failure said).
long frame_shown(const std::vector<point> &points, long last, image &first) {
    std::string found;
    if (!read_ppm(std::cin, first, found)) {
        no_image("image to read", found);
        return 0;
    }
    const long k = find_frame(first, points, 1, last);
    if (k == 0)
        no_frame("image", first, points, 1, last);
    return k;
}

// One image, of some frame from 1 to last.
int check_find(const std::vector<point> &points, long last) {
    image img;
    const long k = frame_shown(points, last, img);
    if (k == 0)
        return 1;
    std::cout << "a " << img.width << " x " << img.height << " window showing frame " << k
              << " exactly\n";
    return 0;
}

// Two captures of the running window: each of some frame from 1 to last,
// the second a later one.
int check_live(const std::vector<point> &points, long last) {
    image first;
    const long k = frame_shown(points, last, first);
    if (k == 0)
        return 1;
    image second;
    std::string found;
    if (!read_ppm(std::cin, second, found))
        return no_image("second capture to read", found);
    if (second.width == first.width && second.height == first.height &&
        second.rgb == first.rgb) {
        std::cerr << "FAIL: no new frame reached the window\n  Expected: a frame after "
                  << k << "\n  Observed: the first capture, frame " << k << ", again\n";
        return 1;
    }
    // The picture comes round again every 1,440 frames, so the second
    // capture is taken to show the first frame after k that it matches.
    const long later = find_frame(second, points, k + 1, last + 1440);
    if (later == 0)
        return no_frame("second capture", second, points, k + 1, last + 1440);
    std::cout << "a " << first.width << " x " << first.height << " window showing frame "
              << k << ", then frame " << later << ", exactly\n";
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string generator_name = "host", raster_name = "llvmpipe", angle = "0";
    const std::vector<option> options = {
        {"--rand", names(generators), &generator_name},
        {"--raster", names(rasters), &raster_name},
        {"--angle", "DEGREES", &angle},
    };
    auto bad = [&options] {
        return usage("check_image", options,
                     "FRAME... | --find FRAMES | --live FRAMES  < ppm");
    };
    if (!read_options(options, args))
        return bad();
    if (!read_angle(angle))
        return bad();
    const generator *made_by = named(generators, generator_name);
    rule = named(rasters, raster_name);
    if (!made_by || !rule)
        return bad();
    const std::string mode = args.empty() ? "" : args[0];
    const bool search = mode == "--find" || mode == "--live";
    if (args.empty() || (search && args.size() != 2))
        return bad();
    std::vector<long> frames;
    for (size_t i = search ? 1 : 0; i < args.size(); i++) {
        frames.push_back(count(args[i]));
        if (frames.back() < 0)
            return bad();
    }
    const std::vector<point> points = made_by->cloud();

    if (mode == "--find")
        return check_find(points, frames[0]);
    if (mode == "--live")
        return check_live(points, frames[0]);
    return check_frames(frames, points);
}
