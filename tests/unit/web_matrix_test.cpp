// The web page's GL matrices (web/matrix.h) against real Mesa's, bit for bit:
// the same calls made in an OSMesa context and in the page's GL, and each
// matrix read back with glGetFloatv, at angles across a whole run of the
// program, from 0 to either side of the fold at 2^22 degrees.
#include "matrix.h"
#include "observers/floats.h"

#include <GL/osmesa.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class mesa_matrices : public ::testing::Test {
protected:
    static OSMesaContext context;
    static std::vector<unsigned char> pixels;

    static void SetUpTestSuite() {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
        pixels.resize(4 * 4 * 4);
        ASSERT_TRUE(context != nullptr &&
                    OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, 4, 4))
            << "Expected an OSMesa context Observed none";
    }
    static void TearDownTestSuite() { OSMesaDestroyContext(context); }
};
OSMesaContext mesa_matrices::context;
std::vector<unsigned char> mesa_matrices::pixels;

// Empty where the two agree bit for bit, else the first element that does not.
std::string first_difference(const float *mesa, const float *page) {
    for (int i = 0; i < 16; i++)
        if (bits(mesa[i]) != bits(page[i])) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "element %d (row %d, column %d): Expected Mesa's %.9g (0x%08x) "
                          "Observed %.9g (0x%08x)",
                          i, i % 4, i / 4, mesa[i], bits(mesa[i]), page[i],
                          bits(page[i]));
            return text;
        }
    return "";
}

std::string modelview_difference(float angle) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    glRotatef(angle, 1.0f, 1.0f, 0.0f);
    float mesa[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mesa);
    page_gl::matrix page;
    page_gl::load_identity(page);
    page_gl::translate(page, 0.0f, 0.0f, -5.0f);
    page_gl::rotate(page, angle, 1.0f, 1.0f, 0.0f);
    return first_difference(mesa, page.m);
}

// The program's projection, and others of other shapes.
TEST_F(mesa_matrices, projection) {
    const double views[][4] = {{45.0, 1.33, 0.1, 100.0},
                               {60.0, 640.0 / 480.0, 1.0, 10.0},
                               {90.0, 0.5, 0.01, 1000.0},
                               {30.0, 2.0, 5.0, 5.0}};
    for (const auto &v : views) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(v[0], v[1], v[2], v[3]);
        float mesa[16];
        glGetFloatv(GL_PROJECTION_MATRIX, mesa);
        page_gl::matrix page;
        page_gl::load_identity(page);
        page_gl::perspective(page, v[0], v[1], v[2], v[3]);
        EXPECT_EQ(first_difference(mesa, page.m), "")
            << "gluPerspective(" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3]
            << ")";
    }
}

// The frame's modelview at angles of note: the start, the first frames, far
// into the run (where the radians in float are 2^-8 apart from 2^21 degrees
// on), the last frames before the fold and the first after it.
TEST_F(mesa_matrices, modelview_at_angles_of_a_run) {
    const float angles[] = {0.0f,        0.25f,      0.5f,        0.75f,      1.0f,
                            30.0f,       45.0f,      90.0f,       180.0f,     359.75f,
                            100000.0f,   2097152.0f, 2097152.25f, 3000000.5f, 4194303.5f,
                            4194303.75f, 4194304.0f, 304.25f,     304.5f};
    for (float angle : angles)
        EXPECT_EQ(modelview_difference(angle), "") << "at " << angle << " degrees";
}

// Every frame's angle of the first 10 turns, and every 997th frame's of the
// whole run up to the fold.
TEST_F(mesa_matrices, modelview_across_a_run) {
    std::vector<float> angles;
    for (long frame = 0; frame < 14400; frame++)
        angles.push_back(0.25f * frame);
    for (long frame = 0; frame <= 16777216; frame += 997)
        angles.push_back(0.25f * frame);
    int failures = 0;
    for (float angle : angles) {
        const std::string difference = modelview_difference(angle);
        if (!difference.empty() && failures++ < 5)
            ADD_FAILURE() << "at " << angle << " degrees: " << difference;
    }
    EXPECT_EQ(failures, 0) << "angles whose modelview differs, of " << angles.size();
}

} // namespace
