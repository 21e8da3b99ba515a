// The benchmark's copy of the demo (bench/common.h) against the demo itself:
// the same cloud, window, view and frame, or the benchmark measures
// something else.
#include "program.h"
#include "standin.h"

#include <gtest/gtest.h> // before Xlib.h, whose None and Bool are macros

#include <GL/glu.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <vector>

// In a namespace of its own: its discard_events would clash with the demo's.
namespace bench {
#include "../../bench/common.h"
}

namespace {

class Bench : public ::testing::Test {
protected:
    void SetUp() override { standin::reset(); }

    // The C library's own rand, which the stand-in's hides, from its
    // unseeded state.
    static void use_c_library_rand() {
        using rand_function = int (*)();
        static const auto c_rand =
            reinterpret_cast<rand_function>(dlsym(RTLD_NEXT, "rand"));
        ASSERT_NE(c_rand, nullptr) << dlerror();
        srand(1);
        standin::rand_source = c_rand;
    }

    // The demo's first frames.
    static void run_demo(long frames) {
        standin::swap_limit = frames;
        EXPECT_THROW(scene(), standin::stop);
    }
};

// The calls that draw, from glLoadIdentity to glEnd: not rand, GLUT or GLX.
std::vector<standin::call> drawing(const std::vector<standin::call> &calls) {
    std::vector<standin::call> result;
    for (const standin::call &c : calls)
        if (c.name.rfind("gl", 0) == 0 && c.name.rfind("glut", 0) != 0 &&
            c.name.rfind("glX", 0) != 0)
            result.push_back(c);
    return result;
}

void expect_same_calls(const std::vector<standin::call> &expected,
                       const std::vector<standin::call> &observed) {
    for (size_t i = 0; i < expected.size() && i < observed.size(); i++) {
        ASSERT_EQ(expected[i].name, observed[i].name) << "call " << i;
        ASSERT_EQ(expected[i].args, observed[i].args)
            << "call " << i << ", " << expected[i].name;
    }
    ASSERT_EQ(expected.size(), observed.size()) << "calls";
}

TEST_F(Bench, DrawsTheDemosFramesFromTheDemosCloud) {
    use_c_library_rand();
    run_demo(2);
    const std::vector<standin::call> demo = drawing(standin::calls);

    standin::reset();
    use_c_library_rand();
    const std::vector<bench::vertex> cloud = bench::make_cloud(bench::demo_points);
    float angle = 0.0f;
    for (int frame = 0; frame < 2; frame++, angle += bench::degrees_a_frame) {
        bench::place_cloud(angle);
        bench::draw_points(cloud);
    }
    expect_same_calls(demo, drawing(standin::calls));
}

TEST_F(Bench, OpensTheDemosWindowAndView) {
    standin::main_loop_displays = false;
    char name[] = "orvandel";
    char *argv[] = {name, nullptr};
    orvandel_main(1, argv);
    // All but the demo's X error handler, which is the frame loop's.
    std::vector<standin::call> demo;
    for (const standin::call &c : standin::calls)
        if (c.name != "XSetErrorHandler")
            demo.push_back(c);

    standin::reset();
    standin::main_loop_displays = false;
    bench::run_in_window(1, argv, "bench", [] {});
    expect_same_calls(demo, standin::calls);
}

} // namespace
