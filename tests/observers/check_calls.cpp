// Reads a trace of the running demo's GL calls on stdin and checks them:
// start-up's view state, then frame after frame exactly the calls the scene
// makes, with the angle of frame k (k - 1) / 4 degrees and the 10,000 points
// of the cloud bit for bit. Two readers feed the same checks:
//
//   check_calls MIN-FRAMES         `apitrace dump` of the program on Linux,
//                                  its cloud from this C library's rand
//   check_calls --wine MIN-FRAMES  Wine's trace+opengl,trace+wgl channels
//                                  (stderr) of the Windows build, its cloud
//                                  from Microsoft's C runtime
//
// Wine's trace prints floats with six decimals, which is enough to tell the
// points of the 0.01 grid apart, and a matrix only as its address.
#include "model.h"
#include "options.h"

#include <GL/gl.h>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct call {
    std::string where; // the trace's call number, or line for Wine's
    std::string name;
    std::vector<std::pair<std::string, std::string>> args; // name, value
    std::string text;

    // The value of the argument of that name, or "?" where there is none.
    std::string operator[](const std::string &arg) const {
        for (const auto &a : args)
            if (a.first == arg)
                return a.second;
        return "?";
    }
};

// "123 glViewport(x = 0, y = 0, width = 640, height = 480)" into a call;
// false for what is not a call, or a call the tracer marks as fake or as
// incomplete (the swap that the end of the X connection broke off).
bool parse_apitrace(const std::string &line, call &c) {
    const size_t open = line.find('('), space = line.find(' ');
    if (open == std::string::npos || space == std::string::npos || space > open)
        return false;
    if (line.find("// fake") != std::string::npos ||
        line.find("// incomplete") != std::string::npos)
        return false;
    c = call();
    c.text = line;
    c.where = "call " + line.substr(0, space);
    c.name = line.substr(space + 1, open - space - 1);
    int depth = 0;
    std::string arg, value;
    bool in_value = false;
    for (size_t i = open + 1; i < line.size(); i++) {
        const char ch = line[i];
        if (depth == 0 && (ch == ',' || ch == ')')) {
            if (in_value)
                c.args.emplace_back(arg, value);
            arg.clear();
            value.clear();
            in_value = false;
            if (ch == ')')
                break;
            continue;
        }
        if (ch == '{')
            depth++;
        if (ch == '}')
            depth--;
        if (!in_value && depth == 0 && line.compare(i, 3, " = ") == 0) {
            in_value = true;
            i += 2;
            continue;
        }
        if (in_value && (depth > 0 || ch != ' ' || !value.empty()))
            value += ch;
        else if (!in_value && ch != ' ')
            arg += ch;
    }
    return true;
}

// Wine prints enumerants as numbers; apitrace's names for those the demo
// passes, so that both readers give the same values.
std::string enum_name(const std::string &arg, const std::string &value) {
    const long n = std::atol(value.c_str());
    if (arg == "mask") {
        static const std::pair<long, const char *> bits[] = {
            {GL_DEPTH_BUFFER_BIT, "GL_DEPTH_BUFFER_BIT"},
            {GL_COLOR_BUFFER_BIT, "GL_COLOR_BUFFER_BIT"}};
        std::string names;
        long rest = n;
        for (const auto &bit : bits)
            if (n & bit.first) {
                names += (names.empty() ? "" : " | ") + std::string(bit.second);
                rest &= ~bit.first;
            }
        return rest == 0 && !names.empty() ? names : value;
    }
    static const std::pair<long, const char *> names[] = {
        {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
        {GL_PROJECTION, "GL_PROJECTION"},
        {GL_MODELVIEW, "GL_MODELVIEW"},
        {GL_POINTS, "GL_POINTS"}};
    if (arg == "cap" || arg == "mode")
        for (const auto &name : names)
            if (name.first == n)
                return name.second;
    return value;
}

// "0158:trace:opengl:glViewport x 0, y 0, width 640, height 480" into a
// call; the buffer swap is Wine's X11 driver's, on the wgl channel. False
// for other lines.
bool parse_wine(const std::string &line, long number, call &c) {
    static const std::string opengl = ":trace:opengl:",
                             swap = ":trace:wgl:glxdrv_wglSwapBuffers";
    c = call();
    c.text = line;
    c.where = "line " + std::to_string(number);
    if (line.find(swap) != std::string::npos) {
        c.name = "wglSwapBuffers";
        return true;
    }
    const size_t at = line.find(opengl);
    if (at == std::string::npos)
        return false;
    const size_t start = at + opengl.size(), space = line.find(' ', start);
    if (line.compare(start, 2, "gl") != 0 && line.compare(start, 3, "wgl") != 0)
        return false; // Wine's own notes, such as check_extension_support
    c.name = line.substr(start, space - start);
    if (space == std::string::npos)
        return true;
    // "x 0.500000, y -0.330000": a name and a value a pair.
    size_t i = space + 1;
    while (i < line.size()) {
        size_t end = line.find(", ", i);
        if (end == std::string::npos)
            end = line.size();
        const std::string pair = line.substr(i, end - i);
        const size_t gap = pair.find(' ');
        if (gap != std::string::npos)
            c.args.emplace_back(pair.substr(0, gap),
                                enum_name(pair.substr(0, gap), pair.substr(gap + 1)));
        i = end + 2;
    }
    return true;
}

std::vector<double> numbers_in(const std::string &list) {
    std::vector<double> result;
    const char *p = list.c_str();
    while (*p) {
        if (*p == '-' || (*p >= '0' && *p <= '9')) {
            char *end;
            result.push_back(std::strtod(p, &end));
            p = end;
        } else {
            p++;
        }
    }
    return result;
}

[[noreturn]] void fail(const call &c, const std::string &expected) {
    std::cerr << "FAIL at " << c.where << "\n  Expected: " << expected
              << "\n  Observed: " << c.text << "\n";
    std::exit(1);
}

[[noreturn]] void fail_at_end(const std::string &expected) {
    std::cerr << "FAIL: the trace ends early\n  Expected: " << expected
              << "\n  Observed: the end of the trace\n";
    std::exit(1);
}

using arguments = std::vector<std::pair<std::string, std::string>>;

// Values are the same when they are the same text or the same number
// ("-5" in apitrace's trace, "-5.000000" in Wine's).
bool same_value(const std::string &a, const std::string &b) {
    if (a == b)
        return true;
    char *end_a, *end_b;
    const double x = std::strtod(a.c_str(), &end_a), y = std::strtod(b.c_str(), &end_b);
    return end_a != a.c_str() && *end_a == 0 && end_b != b.c_str() && *end_b == 0 &&
           x == y;
}

bool is(const call &c, const char *name, const arguments &args) {
    if (c.name != name || c.args.size() != args.size())
        return false;
    for (const auto &a : args)
        if (!same_value(c[a.first], a.second))
            return false;
    return true;
}

std::string spelled(const char *name, const arguments &args) {
    std::string text = name + std::string("(");
    for (size_t i = 0; i < args.size(); i++)
        text += (i ? ", " : "") + args[i].first + " = " + args[i].second;
    return text + ")";
}

bool is_swap(const call &c) {
    return c.name == "glXSwapBuffers" || c.name == "wglSwapBuffers";
}

// GLUT's own window-system calls (GLX on Linux, WGL on Windows).
bool is_glut_own(const call &c) {
    return c.name.compare(0, 3, "glX") == 0 || c.name.compare(0, 3, "wgl") == 0;
}

// The calls read, and the place of the next one to check.
struct trace {
    std::vector<call> calls;
    size_t at = 0;

    // The next call, expected to be as described; one of GLUT's own is
    // passed over where skip_glut is set.
    const call &next(bool skip_glut, const std::string &expected) {
        while (at < calls.size() && skip_glut && is_glut_own(calls[at]))
            at++;
        if (at == calls.size())
            fail_at_end(expected);
        return calls[at++];
    }

    void expect(const char *name, const arguments &args, bool skip_glut) {
        const std::string expected = spelled(name, args);
        const call &got = next(skip_glut, expected);
        if (!is(got, name, args))
            fail(got, expected);
    }

    // GLUT sets the viewport for the window's size itself where it sees the
    // window get its size before the first display (Windows reports it while
    // the window is made), as it does when no reshape callback is registered.
    void skip_glut_viewports() {
        while (at < calls.size() &&
               (is_glut_own(calls[at]) || is(calls[at], "glViewport", viewport)))
            at++;
    }

    static const arguments viewport;
};

const arguments trace::viewport = {
    {"x", "0"}, {"y", "0"}, {"width", "640"}, {"height", "480"}};

// The calls in the trace on stdin, read by Wine's reader or apitrace's.
trace read_trace(bool wine) {
    trace t;
    std::string line;
    call c;
    for (long number = 1; std::getline(std::cin, line); number++) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (wine ? parse_wine(line, number, c) : parse_apitrace(line, c))
            t.calls.push_back(c);
    }
    return t;
}

// Start-up's view state. GLUT's own window-system calls come in between
// and are passed over.
void check_start_up(trace &t, bool wine) {
    t.skip_glut_viewports();
    t.expect("glEnable", {{"cap", "GL_DEPTH_TEST"}}, true);
    t.expect("glViewport", trace::viewport, true);
    t.expect("glMatrixMode", {{"mode", "GL_PROJECTION"}}, true);
    t.expect("glLoadIdentity", {}, true);
    const char *matrix = "glMultMatrixd(m = {1.815198, 0, 0, 0, 0, 2.414214, 0, 0, 0, "
                         "0, -1.002002, -1, 0, 0, -0.2002002, 0})";
    const call &perspective = t.next(true, matrix);
    if (perspective.name != "glMultMatrixd")
        fail(perspective, matrix);
    if (!wine) {
        const double pi = std::acos(-1.0), f = 1.0 / std::tan(22.5 * pi / 180.0);
        // Column by column, as OpenGL stores it.
        const double expected[16] = {
            f / 1.33,     0, 0, 0, 0, f, 0, 0, 0, 0, -100.1 / 99.9, -1, 0, 0,
            -20.0 / 99.9, 0};
        const std::vector<double> m = numbers_in(perspective["m"]);
        bool good = m.size() == 16;
        for (size_t i = 0; good && i < 16; i++)
            good = std::fabs(m[i] - expected[i]) <= 1e-12 * std::fabs(expected[i]);
        if (!good)
            fail(perspective, matrix);
    }
    t.expect("glMatrixMode", {{"mode", "GL_MODELVIEW"}}, true);
    t.skip_glut_viewports();
}

// Frame after frame, exactly the calls the scene makes; the whole frames'
// number. The trace may stop anywhere in its last frame.
long check_frames(trace &t, const std::vector<point> &points, bool wine) {
    long frames = 0;
    for (;;) {
        size_t end = t.at;
        while (end < t.calls.size() && !is_swap(t.calls[end]))
            end++;
        if (end == t.calls.size())
            return frames;
        const float angle = frames * 0.25f;
        const std::string frame = " in frame " + std::to_string(frames + 1);
        t.expect("glLoadIdentity", {}, false);
        t.expect("glClear", {{"mask", "GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT"}},
                 false);
        t.expect("glTranslatef", {{"x", "0"}, {"y", "0"}, {"z", "-5"}}, false);
        const std::string expected_turn = "glRotatef(angle = " + std::to_string(angle) +
                                          ", x = 1, y = 1, z = 0)" + frame;
        const call &rotate = t.next(false, expected_turn);
        if (rotate.name != "glRotatef" || rotate.args.size() != 4 ||
            std::strtof(rotate["angle"].c_str(), nullptr) != angle ||
            !same_value(rotate["x"], "1") || !same_value(rotate["y"], "1") ||
            !same_value(rotate["z"], "0"))
            fail(rotate, expected_turn);
        t.expect("glBegin", {{"mode", "GL_POINTS"}}, false);
        for (size_t i = 0; i < points.size(); i++) {
            const point &p = points[i];
            const call &v = t.calls[t.at++]; // at most the swap at end, which is none
            bool same = v.name == "glVertex3f" && v.args.size() == 3;
            const float want[3] = {p.x, p.y, p.z};
            const char *axes[3] = {"x", "y", "z"};
            for (int axis = 0; same && axis < 3; axis++)
                same =
                    bits(std::strtof(v[axes[axis]].c_str(), nullptr)) == bits(want[axis]);
            if (!same) {
                char text[160];
                std::snprintf(
                    text, sizeof text,
                    "glVertex3f(x = %.9g, y = %.9g, z = %.9g), element %zu of frame "
                    "%ld",
                    p.x, p.y, p.z, i, frames + 1);
                fail(v, text);
            }
        }
        t.expect("glEnd", {}, false);
        t.expect("glFlush", {}, false); // GLUT's, inside its buffer swap
        const std::string expected_swap =
            (wine ? "wglSwapBuffers" : "glXSwapBuffers") + frame;
        const call &swap = t.next(false, expected_swap);
        if (!is_swap(swap))
            fail(swap, expected_swap);
        frames++;
    }
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string wine_trace;
    const std::vector<option> options = {{"--wine", "", &wine_trace}};
    const long min_frames =
        read_options(options, args) && args.size() == 1 ? count(args[0]) : -1;
    if (min_frames < 1)
        return usage("check_calls", options, "MIN-FRAMES < trace");
    const bool wine = !wine_trace.empty();
    const std::vector<point> points = wine ? cloud(msvcrt_rand()) : cloud();

    trace t = read_trace(wine);
    check_start_up(t, wine);
    const long frames = check_frames(t, points, wine);
    if (frames < min_frames) {
        std::cerr << "FAIL: the trace ends early\n  Expected: at least " << min_frames
                  << " whole frames\n  Observed: " << frames << "\n";
        return 1;
    }
    std::cout << "start-up and " << frames << " frames as expected"
              << (wine ? " (the perspective's matrix is not in Wine's trace)" : "")
              << "\n";
    return 0;
}
