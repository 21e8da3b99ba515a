// The web page's GL (web/gl.cpp) on a recording stand-in for Emscripten's
// WebGL bindings: which points reach WebGL's buffer frame after frame, a
// lost context, and the calls it does not have.
#include "webgl_standin.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using webgl_standin::call;
using webgl_standin::calls;
using webgl_standin::named;

struct point {
    float x, y, z;
};

void frame(const std::vector<point> &points, float angle = 30.0f) {
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    glRotatef(angle, 1.0f, 1.0f, 0.0f);
    glBegin(GL_POINTS);
    for (const point &p : points)
        glVertex3f(p.x, p.y, p.z);
    glEnd();
}

std::vector<point> cloud(int count, float seed) {
    std::vector<point> points;
    for (int i = 0; i < count; i++)
        points.push_back({seed + 0.01f * (i % 200), 0.02f * (i % 50), -0.03f * (i % 30)});
    return points;
}

std::vector<float> floats_of(const std::vector<point> &points, int first, int count) {
    std::vector<float> f;
    for (int i = first; i < first + count; i++)
        f.insert(f.end(), {points[i].x, points[i].y, points[i].z});
    return f;
}

// The program's start, then a lost context, so that each test begins with
// the page's GL making its WebGL objects anew at its first draw.
class page_gl_test : public ::testing::Test {
protected:
    void SetUp() override {
        glEnable(GL_DEPTH_TEST);
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.33, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        frame(cloud(1, 0.5f));
        ASSERT_NE(webgl_standin::lost_callback, nullptr)
            << "Expected the page's GL to watch for a lost context Observed no callback";
        webgl_standin::lost_callback(0, nullptr, nullptr);
        calls.clear();
    }
};

// An upload a frame must make: bufferData (offset -1) or bufferSubData, of
// count points from first.
struct upload {
    int first, count;
    bool whole;
};

struct frame_case {
    const char *what;
    std::vector<point> points;
    float angle;
    std::vector<upload> uploads;
    bool matrix_given;
    std::vector<int> draws;
};

TEST_F(page_gl_test, points_reach_the_buffer_only_where_they_differ) {
    const std::vector<point> start = cloud(4, 0.0f);
    std::vector<point> one = start, ends = start;
    one[2].y = 0.75f;
    ends[0].x = -0.5f;
    ends[3].z = 0.25f;
    const std::vector<point> three(ends.begin(), ends.begin() + 3), six = cloud(6, 0.1f);
    const std::vector<point> many = cloud(16384 + 2, 0.2f);
    const frame_case frames[] = {
        {"the first frame: the whole cloud", start, 30.0f, {{0, 4, true}}, true, {4}},
        {"the same frame again: nothing", start, 30.0f, {}, false, {4}},
        {"the next angle: the matrix alone", start, 30.25f, {}, true, {4}},
        {"one point changed: that point alone", one, 30.25f, {{2, 1, false}}, false, {4}},
        {"the first and the last changed: from the one to the other",
         ends,
         30.25f,
         {{0, 4, false}},
         false,
         {4}},
        {"fewer points, the same first ones: nothing", three, 30.25f, {}, false, {3}},
        {"more points than the buffer holds: the whole, anew",
         six,
         30.25f,
         {{0, 6, true}},
         false,
         {6}},
        {"more points than a batch: each batch in its turn",
         many,
         30.25f,
         {{0, 16384, true}, {16384, 2, false}},
         false,
         {16384, 2}},
    };
    for (const frame_case &f : frames) {
        SCOPED_TRACE(f.what);
        calls.clear();
        frame(f.points, f.angle);
        std::vector<call> uploads;
        for (const call &c : calls)
            if (c.name == "bufferData" || c.name == "bufferSubData")
                uploads.push_back(c);
        ASSERT_EQ(uploads.size(), f.uploads.size()) << "uploads";
        for (size_t i = 0; i < uploads.size(); i++) {
            const upload &u = f.uploads[i];
            // A batch after the first goes to the buffer's start.
            const int at = i == 0 ? u.first : 0;
            EXPECT_EQ(uploads[i].name, u.whole ? "bufferData" : "bufferSubData");
            if (!u.whole) {
                EXPECT_EQ(uploads[i].args[0], 12.0 * at) << "offset of upload " << i;
            }
            EXPECT_EQ(uploads[i].data, floats_of(f.points, u.first, u.count))
                << "points of upload " << i;
        }
        EXPECT_EQ(named("uniformMatrix4fv").size(), f.matrix_given ? 1u : 0u)
            << "matrices";
        std::vector<int> draws;
        for (const call &c : named("drawArrays")) {
            EXPECT_EQ(c.args[0], GL_POINTS);
            draws.push_back(static_cast<int>(c.args[2]));
        }
        EXPECT_EQ(draws, f.draws) << "draws";
    }
}

// While the context is lost nothing reaches WebGL; once it is back, the
// program, the buffer, the depth test and the viewport are made again and the
// points and the matrix given anew.
TEST_F(page_gl_test, a_lost_context_comes_back_whole) {
    const std::vector<point> points = cloud(5, 0.0f);
    frame(points);
    webgl_standin::lost_callback(0, nullptr, nullptr);
    webgl_standin::context_lost = true;
    calls.clear();
    frame(points, 30.25f);
    EXPECT_EQ(calls.size(), 0u) << "Expected no WebGL call while lost Observed "
                                << (calls.empty() ? "" : calls[0].name) << " and more";
    webgl_standin::context_lost = false;
    frame(points, 30.5f);
    std::vector<std::string> made;
    for (const call &c : calls)
        made.push_back(c.name);
    const std::vector<std::string> expected = {
        "createProgram", "createShader",     "createShader", "useProgram",
        "genBuffers",    "bindBuffer",       "enable",       "viewport",
        "bufferData",    "uniformMatrix4fv", "drawArrays"};
    EXPECT_EQ(made, expected);
    EXPECT_EQ(named("enable").at(0).args, std::vector<double>{GL_DEPTH_TEST});
    EXPECT_EQ(named("viewport").at(0).args, (std::vector<double>{0, 0, 640, 480}));
    EXPECT_EQ(named("bufferData").at(0).data, floats_of(points, 0, 5));
}

// A call the program does not make stops the page, saying so, rather than
// draw something else.
TEST(page_gl_missing, says_what_it_has_not) {
    struct missing_case {
        const char *what;
        void (*call)();
        const char *said;
    };
    const missing_case cases[] = {
        {"glEnable(GL_LIGHTING)", [] { glEnable(GL_LIGHTING); }, "GL_DEPTH_TEST alone"},
        {"glMatrixMode(GL_TEXTURE)", [] { glMatrixMode(GL_TEXTURE); },
         "GL_MODELVIEW and GL_PROJECTION alone"},
        {"glBegin(GL_TRIANGLES)", [] { glBegin(GL_TRIANGLES); }, "GL_POINTS alone"},
        {"glRotatef about z", [] { glRotatef(30.0f, 0.0f, 0.0f, 1.0f); },
         "no coordinate axis"},
        {"glVertex3f outside glBegin", [] { glVertex3f(0.0f, 0.0f, 0.0f); },
         "between glBegin and glEnd"},
        {"glEnd alone", [] { glEnd(); }, "no glBegin"},
    };
    for (const missing_case &c : cases)
        EXPECT_DEATH(c.call(), c.said) << c.what;
}

} // namespace
