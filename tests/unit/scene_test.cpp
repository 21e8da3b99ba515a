// The frame loop: what each frame sends, and how the angle grows.
#include "observers/floats.h"
#include "program.h"
#include "standin.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

using names = std::vector<std::string>;

// scene() loops without returning, so each test bounds it by a number of swaps and then reads
// standin::calls to see what the frames sent.
class Scene : public ::testing::Test {
protected:
    void SetUp() override { standin::reset(); }

    // Runs the scene until the given buffer swap.
    static void run_frames(long frames) {
        // The limit has to stand before scene() is entered, as the exception thrown at that swap
        // is the way out. Nothing is recorded after the last swap, not even its drain.
        standin::swap_limit = frames;
        EXPECT_THROW(scene(), standin::stop);
    }

    static std::vector<float> angles() {
        // The recorded arguments are doubles; a float widened to double comes back unchanged, so
        // these angles can be compared exactly.
        std::vector<float> result;
        for (const standin::call &c : standin::calls)
            if (c.name == "glRotatef")
                result.push_back(static_cast<float>(c.args[0]));
        return result;
    }
};

// With rand yielding 0, 1, 2, ... element i holds the hundredths of
// (3i) % 200 - 100, (3i + 1) % 200 - 100 and (3i + 2) % 200 - 100.
TEST_F(Scene, BuildsTheCloudThenSendsTheSameFrameEachTime) {
#ifdef ORVANDEL_X11
    const names drain = {"glXGetCurrentDisplay", "XPending"};
#else
    const names drain;
#endif
    run_frames(2);

    // Three results for each of 10,000 points, all taken before the first frame; a rand call
    // inside a frame would break the match.
    names expected(30000, "rand");
    for (int frame = 0; frame < 2; frame++) {
        // The translation comes before the rotation, so GL turns the points about their own origin
        // first and then moves them away.
        const names head = {"glLoadIdentity", "glClear", "glTranslatef", "glRotatef",
                            "glBegin"};
        expected.insert(expected.end(), head.begin(), head.end());
        expected.insert(expected.end(), 10000, "glVertex3f");
        expected.insert(expected.end(), {"glEnd", "glutSwapBuffers"});
        if (frame == 0)
            expected.insert(expected.end(), drain.begin(), drain.end());
    }
    ASSERT_EQ(standin::names(), expected);

    for (int frame = 0; frame < 2; frame++) {
        // A frame is 5 calls up to glBegin, 10,000 vertices, glEnd and the swap, 10,007 in all,
        // plus the drain: with X11's two calls the second frame starts at 40,009.
        const size_t start = 30000 + frame * (10007 + drain.size());
        const auto &c = standin::calls;
        EXPECT_EQ(c[start + 1].args, std::vector<double>{0x4100});
        EXPECT_EQ(c[start + 2].args, (std::vector<double>{0.0, 0.0, -5.0}));
        EXPECT_EQ(c[start + 3].args, (std::vector<double>{frame * 0.25, 1.0, 1.0, 0.0}));
        EXPECT_EQ(c[start + 4].args, std::vector<double>{GL_POINTS});
        for (int i = 0; i < 10000; i++) {
            const std::vector<double> &v = c[start + 5 + i].args;
            // Element 33 on axis 1 has result 100, so 0.00; comparing bits also tells +0.0 from
            // -0.0, which == would not.
            for (int axis = 0; axis < 3; axis++)
                ASSERT_EQ(bits(static_cast<float>(v[axis])),
                          bits(nearest_hundredth((3 * i + axis) % 200 - 100)))
                    << "frame " << frame + 1 << ", element " << i << ", axis " << axis;
        }
    }
}

TEST_F(Scene, TurnsAQuarterDegreeAFrameWithoutWrapping) {
    standin::record_vertices = false;
    // Frame 1,442 is drawn with 360.25, one step past the full turn.
    run_frames(1442);

    const std::vector<float> drawn = angles();
    ASSERT_EQ(drawn.size(), 1442u);
    // Frame 1,441 is drawn with 360, not 0.
    for (size_t k = 1; k <= drawn.size(); k++)
        ASSERT_EQ(drawn[k - 1], (k - 1) * 0.25f) << "frame " << k;

    long sent = 0;
    for (const standin::call &c : standin::calls)
        if (c.name == "glEnd") {
            // The argument recorded with glEnd is a running total of vertices, so the difference
            // from the last one is this frame's count.
            EXPECT_EQ(static_cast<long>(c.args[0]) - sent, 10000);
            sent = static_cast<long>(c.args[0]);
        }
    EXPECT_EQ(sent, 1442L * 10000);
}

// From 2^22 on, floats lie 0.5 apart: 4,194,304 + 0.25 is a tie that rounds back to 4,194,304, and
// plain addition would stop the turning there.
TEST_F(Scene, AdvanceStaysExactAndKeepsTurningPastTwoToTheTwentySecond) {
    const struct {
        float from, to;
    } steps[] = {
        {0.0f, 0.25f},
        {359.75f, 360.0f},
        {4194303.5f, 4194303.75f},
        {4194303.75f, 4194304.0f},
        {4194304.0f, 304.25f},
        {304.25f, 304.5f},
    };
    // 4,194,304 goes on to 304.25: 11,650 whole turns taken off, the same
    // picture as 4,194,304.25 degrees.
    for (const auto &s : steps)
        EXPECT_EQ(advance(s.from), s.to) << "after " << s.from;

    // Frame k is drawn with (k - 1) / 4 degrees up to frame 2^24 + 1, and the
    // angle goes on growing after it.
    float angle = 0.0f;
    for (long k = 1; k <= (1L << 24) + 1; k++) {
        // The right side is an exact double; stopping at the first mismatch avoids millions of
        // repeated failures.
        if (angle != (k - 1) * 0.25) {
            ADD_FAILURE() << "frame " << k << " drawn with " << angle;
            break;
        }
        angle = advance(angle);
    }
    EXPECT_EQ(angle, 304.25f);
}

TEST_F(Scene, DiscardsEveryPendingEventAfterEachSwap) {
#ifndef ORVANDEL_X11
    GTEST_SKIP() << "built without X11";
#else
    standin::record_vertices = false;
    standin::events_per_swap = 3;
    standin::have_display = true;
    run_frames(3);

    // Three events take four XPending calls, the last finding none, and only then does the next
    // frame begin.
    const names per_swap = {
        "glutSwapBuffers", "glXGetCurrentDisplay", "XPending", "XNextEvent",
        "XPending",        "XNextEvent",           "XPending", "XNextEvent",
        "XPending",        "glLoadIdentity"};
    names seen = standin::names();
    names after_swaps;
    // The final swap has no full sequence after it and is left out, so three frames give two
    // sequences.
    for (size_t i = 0; i < seen.size(); i++)
        if (seen[i] == "glutSwapBuffers" && i + per_swap.size() <= seen.size())
            after_swaps.insert(after_swaps.end(), seen.begin() + i,
                               seen.begin() + i + per_swap.size());
    names expected = per_swap;
    expected.insert(expected.end(), per_swap.begin(), per_swap.end());
    EXPECT_EQ(after_swaps, expected);

    standin::reset();
    standin::record_vertices = false;
    standin::events_per_swap = 3;
    standin::have_display = false;
    run_frames(2);
    seen = standin::names();
    // Without a display the drain ends at the lookup; two frames make one lookup, since the second
    // swap throws.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "XPending"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "glXGetCurrentDisplay"), 1);
#endif
}

} // namespace
