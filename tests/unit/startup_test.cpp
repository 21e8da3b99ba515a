// Start-up: the window asked for and the view state left for the scene.
#include "program.h"
#include "standin.h"

#include <GL/glut.h>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using names = std::vector<std::string>;
using args = std::vector<double>;

class Startup : public ::testing::Test {
protected:
    void SetUp() override { standin::reset(); }
};

// Arguments that are not GLUT's own change nothing the program does.
TEST_F(Startup, SetsUpTheSameViewWhateverTheArguments) {
    const std::vector<std::vector<std::string>> command_lines = {
        {"orvandel"},
        {"orvandel", "--help", "-v", "some words", ""},
        {"orvandel", "-geometry", "640x480+0+0", "-display", ":0"},
    };
    for (const auto &line : command_lines) {
        standin::reset();
        standin::main_loop_displays = false;
        std::vector<char *> argv;
        for (const std::string &word : line)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        const int argc = static_cast<int>(line.size());

        EXPECT_EQ(orvandel_main(argc, argv.data()), 0) << "when the main loop returns";

        names expected = {"glutInit",           "glutInitDisplayMode",
                          "glutInitWindowSize", "glutCreateWindow",
                          "glEnable",           "glViewport",
                          "glMatrixMode",       "glLoadIdentity",
                          "gluPerspective",     "glMatrixMode",
                          "glutDisplayFunc",    "glutMainLoop"};
#ifdef ORVANDEL_X11
        // The frame loop's error handler, in place before GLUT opens the display.
        expected.insert(expected.begin(), "XSetErrorHandler");
#endif
        ASSERT_EQ(standin::names(), expected);
        const std::vector<standin::call> c(standin::calls.end() - 12,
                                           standin::calls.end());
        EXPECT_EQ(c[1].args, args{18}); // GLUT_DOUBLE | GLUT_DEPTH, RGBA
        EXPECT_EQ(c[2].args, (args{640, 480}));
        EXPECT_EQ(c[4].args, args{GL_DEPTH_TEST});
        EXPECT_EQ(c[5].args, (args{0, 0, 640, 480}));
        EXPECT_EQ(c[6].args, args{GL_PROJECTION});
        EXPECT_EQ(c[8].args, (args{45.0, 1.33, 0.1, 100.0}));
        EXPECT_EQ(c[9].args, args{GL_MODELVIEW});
        EXPECT_EQ(standin::window_title, "C++ & OpenGL Demo");
        EXPECT_EQ(standin::display_callback, &scene);

        EXPECT_EQ(standin::init_argc, argc);
        EXPECT_EQ(standin::init_argv, argv.data());
    }
}

// glutInit takes its own options out of argc and argv, so main lends it an
// argc of that call's own: a second call of main, made while the first is
// still in glutInit, lends another int, and changing one leaves the other.
TEST_F(Startup, LendsGlutInitAnArgcOfEachCallsOwn) {
    char name[] = "orvandel", option[] = "-iconic", word[] = "word";
    char *outer_argv[] = {name, option, word, nullptr};
    char *inner_argv[] = {name, nullptr};
    standin::main_loop_displays = false;
    std::vector<int *> lent;
    std::vector<int> counts;
    std::vector<char **> vectors;
    standin::on_init = [&](int *argcp, char **argv) {
        lent.push_back(argcp);
        counts.push_back(*argcp);
        vectors.push_back(argv);
        if (lent.size() == 1) {
            *argcp = 2; // as glutInit does when it takes "-iconic" out
            EXPECT_EQ(orvandel_main(1, inner_argv), 0);
            EXPECT_EQ(*argcp, 2) << "the second call of main changed the first's argc";
        }
    };

    EXPECT_EQ(orvandel_main(3, outer_argv), 0);

    ASSERT_EQ(lent.size(), 2u);
    EXPECT_NE(lent[0], lent[1]) << "both calls of main lent glutInit the same int";
    EXPECT_EQ(counts, (std::vector<int>{3, 1}));
    EXPECT_EQ(vectors, (std::vector<char **>{outer_argv, inner_argv}));
}

TEST_F(Startup, HandsTheThreadToTheSceneFromTheMainLoop) {
    char name[] = "orvandel";
    char *argv[] = {name, nullptr};
    standin::swap_limit = 1;
    EXPECT_THROW(orvandel_main(1, argv), standin::stop);

    const names seen = standin::names();
    const auto loop = std::find(seen.begin(), seen.end(), "glutMainLoop");
    ASSERT_NE(loop, seen.end());
    EXPECT_EQ(std::count(seen.begin(), loop, "rand"), 0)
        << "rand before the first display";
    EXPECT_EQ(std::count(loop, seen.end(), "rand"), 30000);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "glMatrixMode"), 2)
        << "the scene selects no matrix of its own";
}

} // namespace
