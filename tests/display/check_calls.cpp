// Reads `apitrace dump` of the running demo on stdin and checks its calls:
// start-up's view state, then frame after frame exactly the calls the scene
// makes, with the angle of frame k (k - 1) / 4 degrees and the 10,000 points
// of the cloud bit for bit. Usage: check_calls MIN-FRAMES
#include "model.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct call {
    long number = -1;
    std::string name;
    std::vector<std::string> values; // argument values, in order
    std::string text;
};

// "123 glViewport(x = 0, y = 0, width = 640, height = 480)" into a call;
// false for what is not a call, or a call the tracer marks as fake or as
// incomplete (the swap that the end of the X connection broke off).
bool parse(const std::string &line, call &c) {
    const size_t open = line.find('('), space = line.find(' ');
    if (open == std::string::npos || space == std::string::npos || space > open)
        return false;
    if (line.find("// fake") != std::string::npos ||
        line.find("// incomplete") != std::string::npos)
        return false;
    c = call();
    c.text = line;
    c.number = std::atol(line.c_str());
    c.name = line.substr(space + 1, open - space - 1);
    int depth = 0;
    std::string value;
    bool in_value = false;
    for (size_t i = open + 1; i < line.size(); i++) {
        const char ch = line[i];
        if (depth == 0 && (ch == ',' || ch == ')')) {
            if (in_value)
                c.values.push_back(value);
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
    }
    return true;
}

std::vector<double> numbers(const std::string &list) {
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
    std::cerr << "FAIL at call " << c.number << "\n  Expected: " << expected
              << "\n  Observed: " << c.text << "\n";
    std::exit(1);
}

bool is(const call &c, const char *name, std::vector<std::string> values) {
    return c.name == name && c.values == values;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: check_calls MIN-FRAMES < dump\n";
        return 2;
    }
    const long min_frames = std::atol(argv[1]);
    const std::vector<point> points = cloud();

    std::vector<call> calls;
    std::string line;
    call c;
    while (std::getline(std::cin, line))
        if (parse(line, c))
            calls.push_back(c);
    size_t at = 0;
    auto next = [&](bool skip_glx) -> const call * {
        while (at < calls.size() && skip_glx && calls[at].name.compare(0, 3, "glX") == 0)
            at++;
        return at < calls.size() ? &calls[at++] : nullptr;
    };
    auto expect = [&](const char *name, std::vector<std::string> values, bool skip_glx) {
        const call *got = next(skip_glx);
        if (!got) {
            std::cerr << "FAIL: the trace ends before " << name << "\n";
            std::exit(1);
        }
        if (!is(*got, name, values))
            fail(*got, name + std::string(" with ") + std::to_string(values.size()) +
                           " arguments as the program gives them");
    };

    // Start-up. GLUT's own GLX calls come in between and are passed over.
    expect("glEnable", {"GL_DEPTH_TEST"}, true);
    expect("glViewport", {"0", "0", "640", "480"}, true);
    expect("glMatrixMode", {"GL_PROJECTION"}, true);
    expect("glLoadIdentity", {}, true);
    const call *perspective = next(true);
    if (!perspective || perspective->name != "glMultMatrixd")
        fail(*perspective, "glMultMatrixd with the perspective");
    {
        const double pi = std::acos(-1.0), f = 1.0 / std::tan(22.5 * pi / 180.0);
        // Column by column, as OpenGL stores it.
        const double expected[16] = {
            f / 1.33,     0, 0, 0, 0, f, 0, 0, 0, 0, -100.1 / 99.9, -1, 0, 0,
            -20.0 / 99.9, 0};
        const std::vector<double> m = numbers(perspective->values.at(0));
        bool good = m.size() == 16;
        for (size_t i = 0; good && i < 16; i++)
            good = std::fabs(m[i] - expected[i]) <= 1e-12 * std::fabs(expected[i]);
        if (!good)
            fail(*perspective,
                 "glMultMatrixd(m = {1.815198, 0, 0, 0, 0, 2.414214, 0, 0, 0, "
                 "0, -1.002002, -1, 0, 0, -0.2002002, 0})");
    }
    expect("glMatrixMode", {"GL_MODELVIEW"}, true);

    // Until the first display GLUT may set the viewport for the window's
    // size itself, as it does when no reshape callback is registered.
    while (at < calls.size() && (calls[at].name.compare(0, 3, "glX") == 0 ||
                                 is(calls[at], "glViewport", {"0", "0", "640", "480"})))
        at++;

    long frames = 0;
    for (;;) {
        // The trace may stop anywhere in its last frame.
        size_t end = at;
        while (end < calls.size() && calls[end].name != "glXSwapBuffers")
            end++;
        if (end == calls.size())
            break;
        const float angle = frames * 0.25f;
        expect("glLoadIdentity", {}, false);
        expect("glClear", {"GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT"}, false);
        expect("glTranslatef", {"0", "0", "-5"}, false);
        const call *rotate = next(false);
        const std::vector<double> r = numbers(rotate->text.substr(rotate->name.size()));
        if (rotate->name != "glRotatef" || r.size() < 4 ||
            std::strtof(rotate->values.at(0).c_str(), nullptr) != angle || r[1] != 1 ||
            r[2] != 1 || r[3] != 0)
            fail(*rotate, "glRotatef(angle = " + std::to_string(angle) +
                              ", x = 1, y = 1, z = 0) in frame " +
                              std::to_string(frames + 1));
        expect("glBegin", {"GL_POINTS"}, false);
        for (size_t i = 0; i < points.size(); i++) {
            const call *v = next(false);
            const point &p = points[i];
            bool same = v->name == "glVertex3f" && v->values.size() == 3;
            const float want[3] = {p.x, p.y, p.z};
            for (int axis = 0; same && axis < 3; axis++)
                same = bits(std::strtof(v->values[axis].c_str(), nullptr)) ==
                       bits(want[axis]);
            if (!same) {
                char text[160];
                std::snprintf(
                    text, sizeof text,
                    "glVertex3f(x = %.9g, y = %.9g, z = %.9g), element %zu of frame "
                    "%ld",
                    p.x, p.y, p.z, i, frames + 1);
                fail(*v, text);
            }
        }
        expect("glEnd", {}, false);
        expect("glFlush", {}, false); // GLUT's, inside its buffer swap
        const call *swap = next(false);
        if (swap->name != "glXSwapBuffers")
            fail(*swap, "glXSwapBuffers");
        frames++;
    }
    if (frames < min_frames) {
        std::cerr << "FAIL: " << frames << " whole frames traced, " << min_frames
                  << " needed\n";
        return 1;
    }
    std::cout << "start-up and " << frames << " frames as expected\n";
    return 0;
}
