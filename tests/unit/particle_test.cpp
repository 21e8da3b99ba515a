// Placement and drawing of one point of the cloud. This file compiles the
// program's own source, with main renamed, into the unit tests.
#include <gtest/gtest.h> // before Xlib.h, whose None and Bool are macros

#define main orvandel_main
#include "Orvandel.cpp"
#undef main

#include "observers/floats.h"
#include "standin.h"

#include <cmath>

namespace {

class Particle : public ::testing::Test {
protected:
    void SetUp() override { standin::reset(); }
};

struct placement {
    int r[3];
    uint32_t expected[3];
};

TEST_F(Particle, PlacesEachResultOnTheGrid) {
    const placement cases[] = {
        {{0, 1, 2},
         {bits(-1.0f), bits(nearest_hundredth(-99)), bits(nearest_hundredth(-98))}},
        {{200, 400, 600}, {bits(-1.0f), bits(-1.0f), bits(-1.0f)}},
        {{100, 300, 500}, {0x00000000, 0x00000000, 0x00000000}},
        {{199, 399, 32767}, {0x3F7D70A4, 0x3F7D70A4, bits(nearest_hundredth(67))}},
        {{150, 50, 25}, {bits(0.5f), bits(-0.5f), bits(-0.75f)}},
        {{105, 0, 0}, {0x3D4CCCCD, bits(-1.0f), bits(-1.0f)}},
    };
    for (const placement &c : cases) {
        standin::script_rand({c.r[0], c.r[1], c.r[2]});
        particle p;
        const float got[3] = {p.x, p.y, p.z};
        for (int axis = 0; axis < 3; axis++)
            EXPECT_EQ(bits(got[axis]), c.expected[axis])
                << "rand result " << c.r[axis] << " on axis " << axis;
    }
}

// Every remainder, from a small result and from one near the top of the
// generator's range, lands on the float nearest its hundredth, which is
// +0.0 for remainder 100 and lies from -1 to 0.99.
TEST_F(Particle, EveryRemainderGivesTheFloatNearestItsHundredth) {
    const int high = RAND_MAX / 200 * 200 - 200;
    for (int m = 0; m < 200; m++) {
        standin::script_rand({m, high + m, m + 200});
        particle p;
        const float expected = nearest_hundredth(m - 100);
        EXPECT_EQ(bits(p.x), bits(expected)) << "remainder " << m;
        EXPECT_EQ(bits(p.y), bits(expected)) << "result " << high + m;
        EXPECT_EQ(bits(p.z), bits(expected)) << "result " << m + 200;
    }
}

TEST_F(Particle, TakesThreeResultsInTurnForXYZ) {
    standin::script_rand({0, 25, 50, 150, 175, 199});
    particle pair[2];
    EXPECT_EQ(bits(pair[0].x), bits(-1.0f));
    EXPECT_EQ(bits(pair[0].y), bits(-0.75f));
    EXPECT_EQ(bits(pair[0].z), bits(-0.5f));
    EXPECT_EQ(bits(pair[1].x), bits(0.5f));
    EXPECT_EQ(bits(pair[1].y), bits(0.75f));
    EXPECT_EQ(bits(pair[1].z), bits(nearest_hundredth(99)));
    EXPECT_EQ(standin::names(), std::vector<std::string>(6, "rand"));
}

TEST_F(Particle, DrawEmitsTheStoredValuesBitForBit) {
    particle p;
    standin::calls.clear();
    // Values placement never makes, to show that draw passes them untouched.
    const float values[3] = {1e-40f, std::nextafter(0.05f, 0.0f), -0.0f};
    p.x = values[0];
    p.y = values[1];
    p.z = values[2];
    p.draw();
    p.draw();
    ASSERT_EQ(standin::names(), (std::vector<std::string>{"glVertex3f", "glVertex3f"}));
    for (const standin::call &c : standin::calls)
        for (int axis = 0; axis < 3; axis++)
            EXPECT_EQ(bits(static_cast<float>(c.args[axis])), bits(values[axis]));
    EXPECT_EQ(bits(p.x), bits(values[0]));
    EXPECT_EQ(bits(p.y), bits(values[1]));
    EXPECT_EQ(bits(p.z), bits(values[2]));
}

} // namespace
